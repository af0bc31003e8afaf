#pragma once
// The chip store: six consumable chip packs registered with the platform's
// purchase service, bought from the cashier's pack controls and credited
// when the service reports a paid purchase. A purchase is credited once per
// transaction, even when the service hands it over again (a second callback,
// or a start after the app was closed between the credit and the consume):
// the transactions credited are kept in the preference store and saved in
// the same write as the chips.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Components.h"
#include "platform/Purchases.h"

namespace lumi {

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

  static IAP* singleton;
  // Credits a pack's chips, saving the preference store before it returns
  // (the bankroll's purchased-chips credit). Unset: nothing is credited and
  // the purchase stays with the store for a later start.
  static std::function<void(int64_t chips)> credit;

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
