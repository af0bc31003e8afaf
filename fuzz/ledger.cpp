// The local store's ledger of paid purchases not yet delivered.
#include <stdexcept>

#include "FuzzSupport.h"
#include "platform/Purchases.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  fuzzing::QuietLogs();
  try {
    const auto purchases = LocalPurchases::ParseLedger(fuzzing::Bytes(data, size));
    // A record is at least 17 bytes, after the version and the count.
    if (purchases.size() * 17 + 5 > size) __builtin_trap();
  } catch (const std::out_of_range&) {
  }
  return 0;
}
