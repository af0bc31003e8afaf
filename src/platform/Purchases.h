#pragma once
// The in-app purchase service for consumable products: register the products
// with their ids in each store, initialise, start a purchase. Outcomes arrive
// at the listener on the main thread in a later frame. A successful purchase
// is handed to ProcessPurchase until the listener answers Complete, which
// consumes it; one not yet consumed when the app closes is handed over again
// at the next start.
//
// LocalPurchases is our own store for machines without one: a confirmation
// panel (buy or cancel), and a ledger of purchases not yet consumed in the
// data folder, written whole.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/SceneObject.h"

namespace lumi {

class Purchases {
 public:
  enum class ProductType { Consumable };
  struct Product {
    std::string id;  // the game's own name for it
    ProductType type = ProductType::Consumable;
    // Store name ("GooglePlay", "AppleAppStore") to the product's id there.
    std::map<std::string, std::string> storeIds;
    // What the store shows while selling it; the id when empty.
    std::string title;
  };
  struct Purchase {
    std::string transactionId;
    std::string productId;
    std::string storeId;
    int64_t localTicks = 0;  // when it was paid, Clock ticks
  };
  enum class Result { Complete, Pending };
  enum class Failure { PurchasingUnavailable, ProductUnavailable, ExistingPurchasePending, UserCancelled, PaymentDeclined, Unknown };
  static const char* FailureName(Failure failure);

  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnInitialized() {}
    virtual void OnInitializeFailed(const std::string& /*error*/) {}
    // A paid purchase. Complete consumes it; Pending keeps it until
    // ConfirmPendingPurchase or the next start.
    virtual Result ProcessPurchase(const Purchase& purchase) = 0;
    virtual void OnPurchaseFailed(const std::string& /*productId*/, Failure /*failure*/) {}
  };

  virtual ~Purchases() = default;
  // The listener must outlive the service's use of it; Initialize once.
  virtual void Initialize(const std::vector<Product>& products, Listener* listener) = 0;
  virtual bool IsInitialized() const = 0;
  virtual void InitiatePurchase(const std::string& productId) = 0;
  // Consumes a purchase that ProcessPurchase left pending.
  virtual void ConfirmPendingPurchase(const std::string& transactionId) = 0;
  // The price the store asks for a product, as it writes it in the
  // player's currency ("$0.99"); empty until it is ready, or for a product
  // it does not list.
  virtual std::string PriceOf(const std::string& productId) const = 0;

  // The service the game uses: LocalPurchases unless another is installed.
  static Purchases& Current();
  // Installs a service (null: a fresh local one on next use); returns the previous.
  static std::shared_ptr<Purchases> Use(std::shared_ptr<Purchases> service);
};

class LocalPurchases : public Purchases, public std::enable_shared_from_this<LocalPurchases> {
 public:
  // The store this one stands in for: products are sold under their id there.
  static constexpr const char* STORE = "purchases.local.store";
  // "initialize": the store never gets ready; "purchase": every payment is declined.
  static constexpr const char* FORCE_FAILURE = "purchases.local.force_failure";
  static constexpr const char* PROCESSING_SECONDS = "purchases.local.processing_seconds";
  // What it asks for each product: "id=price" pairs, comma separated.
  static constexpr const char* PRICES = "purchases.local.prices";
  static constexpr float INITIALIZE_SECONDS = 0.5f;
  static constexpr const char* PANEL = "PurchaseConfirmation";
  // The ledger in the data folder.
  static constexpr const char* LEDGER = "store-purchases";
  static void RegisterDefaultSettings();

  LocalPurchases();
  void Initialize(const std::vector<Product>& products, Listener* listener) override;
  bool IsInitialized() const override { return initialized_; }
  void InitiatePurchase(const std::string& productId) override;
  void ConfirmPendingPurchase(const std::string& transactionId) override;
  std::string PriceOf(const std::string& productId) const override;

  // The confirmation on screen, or null.
  SceneObject* panel() const { return panel_.get(); }
  // Paid and not yet consumed, as the ledger holds them.
  std::vector<Purchase> Unconsumed() const;
  static std::filesystem::path LedgerPath();
  // The ledger's records from its bytes; throws std::out_of_range when they
  // are damaged (a count beyond the bytes, a field cut short, bytes after).
  static std::vector<Purchase> ParseLedger(std::vector<uint8_t> bytes);

 private:
  void later(float seconds, std::function<void(LocalPurchases&)> step);
  void fail(const std::string& productId, Failure failure);
  void buildPanel(const Product& product);
  void cancel();
  void buy();
  void pay();
  // Hands a paid purchase over; Complete consumes it.
  void deliver(const Purchase& purchase);
  void consume(const std::string& transactionId);
  const Product* product(const std::string& productId) const;

  std::vector<Purchase> readLedger() const;
  bool writeLedger(const std::vector<Purchase>& purchases) const;

  Listener* listener_ = nullptr;
  bool initializing_ = false;
  bool initialized_ = false;
  std::string store_;
  std::vector<Product> products_;
  // The purchase on the confirmation panel, or being paid.
  std::string buying_;
  bool paying_ = false;
  Handle panel_;
  std::mt19937_64 random_;
};

}  // namespace lumi
