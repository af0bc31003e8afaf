#include "TextGen.h"
#include <cstdio>
namespace lumi::textgen {
int GenerateEmoji(const Options&) { std::fprintf(stderr, "textgen: emoji not made yet\n"); return 1; }
}
