// The computer opponents' shipped binary data: the first byte picks the
// reader (hand ranges, decision states, hole-card odds, expert table), the
// rest is the file.
#include <stdexcept>

#include "FuzzSupport.h"
#include "ai/ExpertData.h"
#include "ai/Range.h"
#include "ai/State.h"
#include "ai/Statistics.h"
#include "util/Message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  if (size < 1) return 0;
  fuzzing::QuietLogs();
  Message m(fuzzing::Bytes(data + 1, size - 1), Message::PastEnd::Throw);
  try {
    switch (data[0] % 4) {
      case 0: Range::read(m); break;
      case 1: State::loadStates(m); break;
      case 2: (void)Statistics::readHoleCardOdds(m, "fuzz"); break;
      default: {
        ExpertData::Table table;
        (void)ExpertData::decode(fuzzing::Text(data + 1, size - 1), table);
      }
    }
  } catch (const std::out_of_range&) {
  } catch (const std::runtime_error&) {
  }
  return 0;
}
