#pragma once
// The chip store: six consumable chip packs registered with the platform's
// purchase service, bought from the cashier's pack controls and credited
// when the service reports a paid purchase. A purchase is credited once per
// transaction, even when the service hands it over again (a second callback,
// or a start after the app was closed between the credit and the consume):
// the transactions credited are kept in the preference store, in the
// wallet's write of the chips.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Components.h"
#include "platform/Purchases.h"

namespace lumi {

// What the screen does once a pack's chips are in the wallet (the alert,
// the revenue tier): provided to the session by the economy's start-up or a
// test; without one the credit is silent.
class PackCredited {
 public:
  virtual ~PackCredited() = default;
  virtual void credited(int64_t chips) = 0;
};

class IAP : public ComponentOf<IAP>, public Purchases::Listener {
 public:
  struct Pack {
    const char* productId;
    int64_t chips;
    const char* classicStoreId;
    const char* tournamentStoreId;
    int tier;
  };
  // In the order they are registered.
  static const std::array<Pack, 6> PACKS;
  static constexpr const char* STILL_LOADING = "The cashier is still loading.\n\nPlease try your chip purchase again in a moment.";
  // Transactions already credited, one per line, newest last.
  static constexpr const char* CREDITED_KEY = "IAP_CREDITED_TRANSACTIONS";
  static constexpr size_t CREDITED_KEPT = 64;

  static IAP*& singleton();

  // The store, once it reported itself ready; null until then.
  Purchases* controller = nullptr;

  // The packs as the running edition sells them.
  static std::vector<Purchases::Product> Products(bool classic);
  static const Pack* FindPack(const std::string& productId);
  // The live adapter, or a new persistent one.
  static IAP* Ensure();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // Bound to the pack controls through the bankroll.
  void Purchase(const std::string& itemID);

  void OnInitialized() override;
  void OnInitializeFailed(const std::string& error) override;
  Purchases::Result ProcessPurchase(const Purchases::Purchase& purchase) override;
  void OnPurchaseFailed(const std::string& productId, Purchases::Failure failure) override;

 private:
  bool duplicate_ = false;
};

}  // namespace lumi
