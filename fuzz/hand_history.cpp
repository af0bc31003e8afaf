// A day file of the hand history, read as the last hands and the statistics
// screens read it.
#include "FuzzSupport.h"
#include "engine/HandHistory.h"
#include "review/HandList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  fuzzing::QuietLogs();
  const history::ReadResult read = history::Read(fuzzing::Text(data, size));
  for (const history::Hand& hand : read.hands) {
    const int64_t result = review::HeroResult(hand);
    (void)review::SignedMoney(hand, result);
    (void)review::HeroWon(hand);
    (void)review::WentToShowdown(hand);
  }
  return 0;
}
