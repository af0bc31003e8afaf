// The statistics' plot of the bankroll over time.
#include "FuzzSupport.h"
#include "engine/BankrollHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  const auto points = BankrollHistory::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  // A point is at least "0 0".
  if (points.size() * 3 > size) __builtin_trap();
  return 0;
}
