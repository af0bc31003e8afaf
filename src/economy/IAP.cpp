/*
 * Registers the chip packs with the purchase service and credits the wallet when the service
 * reports a purchase. Ensure() makes one persistent listener, Start() hands it and the product
 * list to the service, and OnInitialized() sets the controller that Purchase() needs.
 * ProcessPurchase() then looks up the pack, compares the transaction with those already noted in
 * the preferences, credits the chips and tells the screen.
 */
#include "economy/IAP.h"

#include <algorithm>
#include <sstream>

#include "engine/AppConfig.h"
#include "engine/Wallet.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "ui/Iris.h"
#include "ui/WaitIndicator.h"
#include "util/Log.h"

namespace lumi {

// The first id is the one used inside the game, by Purchase() and FindPack(); the two store ids
// are for the classic and the tournament edition.
const std::array<IAP::Pack, 6> IAP::PACKS = {{
    {"15m_chips", 15000000, "poker.chips.15m", "offline.poker.15m", 100},
    {"5m_chips", 5000000, "poker.chips.5m", "offline.poker.5m", 50},
    {"1.5m_chips", 1500000, "poker.chips.1.5m", "offline.poker.1_5m", 20},
    {"500k_chips", 500000, "poker.chips.500k", "offline.poker.500k", 10},
    {"150k_chips", 150000, "poker.chips.150k", "offline.poker.150k", 5},
    {"15k_chips", 15000, "poker.chips.15k2", "offline.poker.15k", 1},
}};

namespace {
struct IAPState {
  IAP* singleton = nullptr;
};

IAPState& iAPState() { return Session::Current().state<IAPState>(); }
}  // namespace

IAP*& IAP::singleton() { return iAPState().singleton; }

namespace {

std::vector<std::string> creditedTransactions() {
  std::vector<std::string> out;
  std::istringstream in(Prefs::Current().GetString(IAP::CREDITED_KEY));
  // Skipping empty lines means that empty text gives an empty list.
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// Written, not saved: the wallet's save of the chips carries it.
void noteCredited(const std::string& transactionId) {
  std::vector<std::string> ids = creditedTransactions();
  ids.push_back(transactionId);
  // Drops the oldest ids from the front: with 65 in the list, end - 64 is the second entry, so one
  // goes. The size test also keeps that subtraction inside the vector.
  if (ids.size() > IAP::CREDITED_KEPT) ids.erase(ids.begin(), ids.end() - IAP::CREDITED_KEPT);
  std::string text;
  for (const std::string& id : ids) text += id + "\n";
  Prefs::Current().SetString(IAP::CREDITED_KEY, text);
}

}  // namespace

std::vector<Purchases::Product> IAP::Products(bool classic) {
  std::vector<Purchases::Product> products;
  for (const Pack& pack : PACKS) {
    Purchases::Product p;
    p.id = pack.productId;
    p.type = Purchases::ProductType::Consumable;
    // Both stores get the same id; only the edition changes it.
    const std::string storeId = classic ? pack.classicStoreId : pack.tournamentStoreId;
    p.storeIds = {{"GooglePlay", storeId}, {"AppleAppStore", storeId}};
    p.title = std::to_string(pack.chips) + " chips";
    products.push_back(std::move(p));
  }
  return products;
}

const IAP::Pack* IAP::FindPack(const std::string& productId) {
  for (const Pack& pack : PACKS) {
    if (productId == pack.productId) return &pack;
  }
  return nullptr;
}

IAP* IAP::Ensure() {
  if (singleton() != nullptr) return singleton();
  SceneObject* root = Scenes::CreateRoot("IAP");
  Scenes::DontDestroyOnLoad(root);
  return root->Add<IAP>();
}

void IAP::Awake() {
  if (singleton() != nullptr && singleton() != this) {
    // Start() and OnDestroy() test this flag, so a duplicate neither registers itself with the
    // service nor clears the live pointer.
    duplicate_ = true;
    enabled = false;
    return;
  }
  singleton() = this;
}

void IAP::Start() {
  if (duplicate_) return;
  Purchases::Current().Initialize(Products(AppConfig::usingClassic()), this);
}

void IAP::OnDestroy() {
  if (!duplicate_ && singleton() == this) singleton() = nullptr;
}

void IAP::Purchase(const std::string& itemID) {
  // The request never reaches the service here, so none of its callbacks would raise the
  // removeAllWaiters flag; it has to be done on the spot.
  if (controller == nullptr) {
    Iris::ShowMessageWithoutTitle(STILL_LOADING);
    WaitIndicator::removeAllWaiters() = true;
    return;
  }
  controller->InitiatePurchase(itemID);
}

void IAP::OnInitialized() { controller = &Purchases::Current(); }

// The controller stays null, so Purchase() goes on answering with the loading message.
void IAP::OnInitializeFailed(const std::string& error) { logging::warning("the chip store did not start: " + error); }

// Returns Complete on every path, including an unknown product and a repeated transaction, neither
// of which adds chips.
Purchases::Result IAP::ProcessPurchase(const Purchases::Purchase& purchase) {
  WaitIndicator::removeAllWaiters() = true;
  const Pack* pack = FindPack(purchase.productId);
  if (pack == nullptr) {
    logging::error("a purchase of the unknown product \"" + purchase.productId + "\" (transaction " + purchase.transactionId +
                   ") credits nothing");
    return Purchases::Result::Complete;
  }
  const std::vector<std::string> done = creditedTransactions();
  // A purchase without a transaction id cannot be recognised again, so it is neither looked up
  // here nor noted below.
  if (!purchase.transactionId.empty() && std::find(done.begin(), done.end(), purchase.transactionId) != done.end()) {
    logging::info("transaction " + purchase.transactionId + " was credited before");
    return Purchases::Result::Complete;
  }
  // The id is noted inside the credit so that chips and id go out in the same save; apart, a stop
  // between the two could credit twice or lose the chips. The callback holds the purchase by
  // reference and must run before this method returns.
  Wallet::Current().credit(ChipReason::StorePack, pack->chips, [&purchase](Prefs&) {
    if (!purchase.transactionId.empty()) noteCredited(purchase.transactionId);
  });
  // Comes after the credit, so the listener runs with the chips already in the wallet.
  if (PackCredited* told = Session::Current().service<PackCredited>()) told->credited(pack->chips);
  return Purchases::Result::Complete;
}

void IAP::OnPurchaseFailed(const std::string& productId, Purchases::Failure failure) {
  WaitIndicator::removeAllWaiters() = true;
  logging::info("the purchase of " + productId + " did not go through: " + Purchases::FailureName(failure));
}

}  // namespace lumi
