#pragma once
// UTF-8 to code points and back. Text is UTF-8 in labels and files; code
// points wherever an index or a length counts, so nothing splits a character.
#include <string>
#include <string_view>

namespace lumi {

// A broken sequence counts as U+FFFD for its first byte.
std::u32string Utf8ToCodePoints(std::string_view utf8);
std::string CodePointsToUtf8(std::u32string_view cps);

}  // namespace lumi
