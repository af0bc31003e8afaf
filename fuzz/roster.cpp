// The opponents' roster ("roster.txt") and a lobby chart, both shipped text.
#include <stdexcept>

#include "FuzzSupport.h"
#include "ai/Charts.h"
#include "ai/Opponents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  fuzzing::QuietLogs();
  const std::string text = fuzzing::Text(data, size);
  (void)Charts::parse(text);
  try {
    (void)Opponents::parseRoster(text);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
