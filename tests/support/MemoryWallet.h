#pragma once
// A bankroll in memory for tests that open tables and enter tournaments.
// The chips at a cash table still go to the stored wallet, the one writer of
// "chips_on_table", so a test reads them where the lobby would.
#include <cstdint>
#include <string>

#include "engine/CashTables.h"
#include "engine/Wallet.h"
#include "platform/Prefs.h"

namespace lumi::test {

class MemoryWallet : public TableWallet {
 public:
  explicit MemoryWallet(int64_t start = 0) : chips(start) {}
  int64_t bankroll() const override { return chips; }
  bool buyIn(int table) override {
    const int64_t buyIn = CashTables::BuyIn(table);
    if (buyIn <= 0 || chips < buyIn) return false;
    chips -= buyIn;
    Wallet::Current().tableChips(buyIn);
    return true;
  }
  void tableChips(int64_t onTable) override { Wallet::Current().tableChips(onTable); }
  bool debit(ChipReason, int64_t n, const Alongside& alongside) override {
    if (chips < n) return false;
    chips -= n;
    if (alongside) {
      alongside(Prefs::Current());
      Prefs::Current().Save();
    }
    return true;
  }

  int64_t chips;
};

}  // namespace lumi::test

namespace lumi::test {

// The stored bankroll as an earlier run of the game left it.
inline void storeBankroll(int64_t chips) {
  Prefs::Current().SetInt(Wallet::LEGACY_KEY, 0);
  Prefs::Current().SetString(Wallet::KEY, std::to_string(chips));
  Prefs::Current().Save();
}

}  // namespace lumi::test
