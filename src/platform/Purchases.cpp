/*
 * Sells consumables through a simulated store and keeps the paid ones in a ledger file until the
 * game has consumed them. Initialize filters the products and, after a delay, hands over whatever
 * the ledger still holds. A purchase then runs from InitiatePurchase to the panel, to buy or
 * cancel, and to pay, which writes the ledger before calling the listener. The members buying_ and
 * paying_ mark how far the one purchase in progress has come. Delayed steps go through later,
 * which needs the service to be owned by a shared_ptr.
 */
#include "platform/Purchases.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/FrameLoop.h"
#include "platform/ServicePanels.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/Message.h"

namespace lumi {
namespace {

// The ledger's first byte; a later format gets another.
constexpr int32_t LEDGER_VERSION = 1;

// The session's service; a local one is made when first asked for.
struct PurchasesState {
  std::shared_ptr<Purchases> service;
};

// Returns a reference to the session's slot, so Current and Use can replace the service through
// it.
std::shared_ptr<Purchases>& current() { return Session::Current().state<PurchasesState>().service; }

}  // namespace

const char* Purchases::FailureName(Failure failure) {
  // There is no default case, so a compiler can warn when a new Failure is not handled; values
  // that match no case still come out as "Unknown".
  switch (failure) {
    case Failure::PurchasingUnavailable: return "PurchasingUnavailable";
    case Failure::ProductUnavailable: return "ProductUnavailable";
    case Failure::ExistingPurchasePending: return "ExistingPurchasePending";
    case Failure::UserCancelled: return "UserCancelled";
    case Failure::PaymentDeclined: return "PaymentDeclined";
    case Failure::Unknown: break;
  }
  return "Unknown";
}

Purchases& Purchases::Current() {
  if (!current()) current() = std::make_shared<LocalPurchases>();
  return *current();
}

// The slot is null between the two moves, and stays null when the argument is null; Current then
// makes a new LocalPurchases on the next call.
std::shared_ptr<Purchases> Purchases::Use(std::shared_ptr<Purchases> service) {
  std::shared_ptr<Purchases> previous = std::move(current());
  current() = std::move(service);
  return previous;
}

// Runs from a static initialiser and again from each constructor, so it must stay harmless to
// repeat and must not depend on a live service.
void LocalPurchases::RegisterDefaultSettings() {
  using Form = Settings::Form;
  Settings::SetDefault(STORE, "GooglePlay", Form::OneOf({"GooglePlay", "AppleAppStore"}));
  Settings::SetDefault(FORCE_FAILURE, "none", Form::OneOf({"none", "purchase", "initialize"}));
  Settings::SetDefault(PROCESSING_SECONDS, "1", Form::Integer(0, 3600));
  // Prices as a store lists them for the six packs (the game's revenue
  // tiers in dollars), so the local store shows what a real one would.
  Settings::SetDefault(PRICES,
                       "15k_chips=$0.99,150k_chips=$4.99,500k_chips=$9.99,1.5m_chips=$19.99,5m_chips=$49.99,"
                       "15m_chips=$99.99");
}

// Scans the PRICES text afresh on each call, so a changed setting shows at once. With "a=$1,b=$2"
// the first pair ends at 4, the second runs from 5 to 9, and at becomes 10, past the size of 9,
// which ends the loop. A price cannot contain a comma, since commas split the pairs.
std::string LocalPurchases::PriceOf(const std::string& productId) const {
  if (!initialized_ || product(productId) == nullptr) return {};
  const std::string list = Settings::Get(PRICES);
  size_t at = 0;
  while (at <= list.size()) {
    // For the last pair find returns npos; min turns that into the end of the text, so at = end +
    // 1 cannot wrap round to 0.
    const size_t end = std::min(list.find(',', at), list.size());
    const std::string pair = list.substr(at, end - at);
    const size_t eq = pair.find('=');
    // Only the first '=' separates, and the whole id must match: "5m_chips" does not pick up the
    // price of "1.5m_chips".
    if (eq != std::string::npos && pair.substr(0, eq) == productId) return pair.substr(eq + 1);
    at = end + 1;
  }
  return {};
}

namespace {
// Known before the command line is read.
const bool settingsDeclared = (LocalPurchases::RegisterDefaultSettings(), true);
}  // namespace

// Scales the clock's uniform number to the 64-bit range for the seed: 0.5 gives 2^63. A repeatable
// clock therefore gives repeatable transaction ids.
LocalPurchases::LocalPurchases() : random_(static_cast<uint64_t>(Clock::Current().SeededUniform() * 18446744073709551615.0)) {
  RegisterDefaultSettings();
}

std::filesystem::path LocalPurchases::LedgerPath() { return DataFolder::Path() / LEDGER; }

// Runs a step on the main frame loop after the delay. The callback holds only a weak pointer, so a
// waiting step neither keeps a replaced service alive nor runs after it is gone. On an object that
// no shared_ptr owns, weak_from_this is empty and no step would ever run.
void LocalPurchases::later(float seconds, std::function<void(LocalPurchases&)> step) {
  FrameLoop::Main().Invoke(nullptr, seconds, [weak = weak_from_this(), step = std::move(step)] {
    if (auto self = weak.lock()) step(*self);
  });
}

void LocalPurchases::Initialize(const std::vector<Product>& products, Listener* listener) {
  // A second call while starting or started is ignored, listener included. After a failed start
  // both flags are false, so Initialize may be called again.
  if (initializing_ || initialized_) return;
  initializing_ = true;
  listener_ = listener;
  store_ = Settings::Get(STORE);
  products_.clear();
  // What this store does not list is not for sale here.
  for (const Product& p : products) {
    // The product needs a non-empty id in the chosen store; buildPanel and pay rely on this when
    // they call storeIds.at(store_), which would throw otherwise.
    auto it = p.storeIds.find(store_);
    if (!p.id.empty() && it != p.storeIds.end() && !it->second.empty()) products_.push_back(p);
  }
  later(INITIALIZE_SECONDS, [](LocalPurchases& self) {
    self.initializing_ = false;
    std::string error;
    if (Settings::Get(FORCE_FAILURE) == "initialize") {
      error = "PurchasingUnavailable";
    } else if (self.products_.empty()) {
      error = "NoProductsAvailable";
    }
    if (!error.empty()) {
      logging::warning("the store did not start: " + error);
      if (self.listener_ != nullptr) self.listener_->OnInitializeFailed(error);
      return;
    }
    // Set before the listener is told, so OnInitialized can already ask for prices or start a
    // purchase.
    self.initialized_ = true;
    if (self.listener_ != nullptr) self.listener_->OnInitialized();
    // Paid before the app last closed and never consumed.
    for (const Purchase& p : self.readLedger()) {
      // The loop walks its own copy of the records, so deliver may rewrite the ledger file
      // meanwhile. Records of products no longer on sale are skipped but stay in the ledger.
      if (self.product(p.productId) != nullptr) self.deliver(p);
    }
  });
}

// The pointer leads into products_ and holds until Initialize fills that list again.
const Purchases::Product* LocalPurchases::product(const std::string& productId) const {
  for (const Product& p : products_) {
    if (p.id == productId) return &p;
  }
  return nullptr;
}

// Reports through the frame loop even when the reason is known at once, so the listener is not
// called from inside InitiatePurchase or cancel.
void LocalPurchases::fail(const std::string& productId, Failure failure) {
  later(0, [productId, failure](LocalPurchases& self) {
    if (self.listener_ != nullptr) self.listener_->OnPurchaseFailed(productId, failure);
  });
}

void LocalPurchases::InitiatePurchase(const std::string& productId) {
  const Product* p = product(productId);
  // The file is read only when the first two checks below would pass; otherwise an empty list
  // stands in and is not looked at.
  const auto ledger = initialized_ && p != nullptr ? readLedger() : std::vector<Purchase>{};
  if (!initialized_) {
    fail(productId, Failure::PurchasingUnavailable);
  } else if (p == nullptr) {
    // The checks go from general to specific. A purchase in progress blocks every product, while
    // an unconsumed ledger record blocks only its own product.
    fail(productId, Failure::ProductUnavailable);
  } else if (!buying_.empty() ||
             // As in the real stores, a consumable is bought again only once the last one is consumed.
             std::any_of(ledger.begin(), ledger.end(), [&](const Purchase& q) { return q.productId == productId; })) {
    fail(productId, Failure::ExistingPurchasePending);
  } else {
    buying_ = productId;
    buildPanel(*p);
  }
}

void LocalPurchases::buildPanel(const Product& product) {
  constexpr Color INK{0.1f, 0.1f, 0.12f, 1};
  constexpr Color WHITE{1, 1, 1, 1};
  SceneObject* root = panels::ModalCanvas(PANEL, {0, 0, 0, 0.6f});
  panel_ = Handle(root);
  // Cancelling works even after the service is gone, so the panel never sticks.
  auto cancel = [weak = weak_from_this(), panel = Handle(root)] {
    if (auto self = weak.lock()) {
      self->cancel();
    } else if (panel) {
      SceneObject::Destroy(panel.get());
    }
  };
  // Escape takes the same path as the Cancel button, so both obey the checks in cancel.
  root->Add<panels::KeyboardGrab>()->onEscape = cancel;
  SceneObject* dialog = panels::Box(root, "Dialog", {0, 0}, {620, 560}, {0.96f, 0.96f, 0.97f, 1});
  panels::Label(dialog, "Title", {0, 215}, {560, 60}, "Confirm purchase", 40, INK, true);
  panels::Label(dialog, "Product", {0, 125}, {560, 100}, product.title.empty() ? product.id : product.title, 38, INK, true);
  panels::Label(dialog, "Store", {0, 45}, {560, 50}, product.storeIds.at(store_) + " (" + store_ + ")", 24,
                {0.4f, 0.4f, 0.45f, 1});
  const std::string price = PriceOf(product.id);
  panels::Label(dialog, "Note", {0, -35}, {560, 80},
                (price.empty() ? std::string() : "Price " + price + ". ") + "Test purchase: nothing is charged.", 28, INK);
  panels::Button(dialog, "Cancel", {-140, -190}, {240, 90}, "CANCEL", {0.75f, 0.75f, 0.78f, 1}, INK, cancel);
  panels::Button(dialog, "Buy", {140, -190}, {240, 90}, "BUY", {0.1f, 0.55f, 0.25f, 1}, WHITE, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->buy();
  });
  // Built hidden in the row of the two buttons; buy finds all three by name and swaps them, so the
  // names here and there must agree.
  panels::Label(dialog, "Processing", {0, -190}, {560, 90}, "Processing\u2026", 34, INK, true)->object()->SetActive(false);
}

void LocalPurchases::cancel() {
  if (buying_.empty() || paying_) return;  // once paid for, it goes through
  const std::string productId = buying_;
  buying_.clear();
  if (panel_) SceneObject::Destroy(panel_.get());
  // buying_ is already cleared here, so the listener may start another purchase when it hears of
  // this one.
  fail(productId, Failure::UserCancelled);
}

void LocalPurchases::buy() {
  // Ignores a second press, and a press after cancel; without this a payment could be scheduled
  // twice.
  if (buying_.empty() || paying_) return;
  paying_ = true;
  // The panel may have been taken down by something else; the payment goes on without it.
  if (SceneObject* dialog = panel_ ? panel_->Find("Dialog") : nullptr) {
    for (const char* button : {"Cancel", "Buy"}) dialog->Find(button)->SetActive(false);
    dialog->Find("Processing")->SetActive(true);
  }
  const auto seconds = static_cast<float>(std::max<int64_t>(0, Settings::GetInt(PROCESSING_SECONDS, 1)));
  later(seconds, [](LocalPurchases& self) { self.pay(); });
}

// Last step of a purchase. Both flags are cleared before the listener is called, so it can start
// the next purchase from inside its callback.
void LocalPurchases::pay() {
  const std::string productId = buying_;
  buying_.clear();
  paying_ = false;
  if (panel_) SceneObject::Destroy(panel_.get());
  const Product* p = product(productId);
  if (p == nullptr || listener_ == nullptr) return;
  if (Settings::Get(FORCE_FAILURE) == "purchase") {
    listener_->OnPurchaseFailed(productId, Failure::PaymentDeclined);
    return;
  }
  Purchase purchase;
  static const char* HEX = "0123456789abcdef";
  purchase.transactionId = "local-";
  // Each draw gives one hex digit from its low four bits, so the 16 digits carry 64 random bits.
  for (int i = 0; i < 16; ++i) purchase.transactionId.push_back(HEX[random_() & 15]);
  purchase.productId = productId;
  purchase.storeId = p->storeIds.at(store_);
  purchase.localTicks = Clock::Current().LocalTicks();
  // Recorded before the game hears of it, so it survives the app closing.
  std::vector<Purchase> ledger = readLedger();
  ledger.push_back(purchase);
  // An unrecorded purchase is not handed over: the listener hears Unknown instead.
  if (!writeLedger(ledger)) {
    listener_->OnPurchaseFailed(productId, Failure::Unknown);
    return;
  }
  deliver(purchase);
}

// The order is record, hand over, consume. If the app stops between the last two, the same
// transactionId comes again at the next start, so a listener should recognise ids it has already
// handled.
void LocalPurchases::deliver(const Purchase& purchase) {
  if (listener_ == nullptr) return;
  if (listener_->ProcessPurchase(purchase) == Result::Complete) consume(purchase.transactionId);
}

void LocalPurchases::consume(const std::string& transactionId) {
  std::vector<Purchase> ledger = readLedger();
  const size_t before = ledger.size();
  std::erase_if(ledger, [&](const Purchase& p) { return p.transactionId == transactionId; });
  // An unknown or already consumed id removes nothing, and the file is then left unwritten.
  if (ledger.size() != before) writeLedger(ledger);
}

void LocalPurchases::ConfirmPendingPurchase(const std::string& transactionId) { consume(transactionId); }

std::vector<Purchases::Purchase> LocalPurchases::Unconsumed() const { return readLedger(); }

std::vector<Purchases::Purchase> LocalPurchases::ParseLedger(std::vector<uint8_t> bytes) {
  Message in(std::move(bytes), Message::PastEnd::Throw);
  if (in.readByte() != LEDGER_VERSION) throw std::out_of_range("unknown version");
  // A record is at least three empty texts and its time.
  const int32_t count = in.readCount(3 + 3 + 3 + 8);
  std::vector<Purchase> out;
  out.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    Purchase p;
    p.transactionId = in.readString();
    p.productId = in.readString();
    p.storeId = in.readString();
    p.localTicks = in.read8Bytes();
    out.push_back(std::move(p));
  }
  // Bytes left over mean the count and the records disagree, which is treated as damage too.
  in.expectEnd();
  return out;
}

std::vector<Purchases::Purchase> LocalPurchases::readLedger() const {
  const auto path = LedgerPath();
  auto bytes = files::readWhole(path);
  // A ledger that cannot be read, such as one not yet created, counts as no purchases.
  if (!bytes) return {};
  std::vector<Purchase> out;
  try {
    out = ParseLedger(std::move(*bytes));
  } catch (const std::exception& e) {
    // Kept aside rather than overwritten: it may hold paid purchases.
    std::string error;
    const auto aside = DataFolder::KeepDamaged(path, &error);
    logging::error(std::string("the purchase ledger is damaged (") + e.what() + "); " +
                   (aside ? "moved to " + aside->string() : "could not be moved aside: " + error));
    return {};
  }
  return out;
}

// Writes the version, the count, then the fields in the order ParseLedger reads them; change both
// together. Returns false on failure, having logged it, so pay can withhold the purchase.
bool LocalPurchases::writeLedger(const std::vector<Purchase>& purchases) const {
  Message out;
  out.writeByte(LEDGER_VERSION);
  out.write4Bytes(static_cast<int32_t>(purchases.size()));
  for (const Purchase& p : purchases) {
    out.writeString(p.transactionId);
    out.writeString(p.productId);
    out.writeString(p.storeId);
    out.write8Bytes(p.localTicks);
  }
  const Bytes data = out.returnBytes();
  try {
    files::replaceAtomically(LedgerPath(), data.data(), data.size(), files::PRIVATE_FILE);
  } catch (const std::exception& e) {
    logging::error(std::string("cannot write the purchase ledger: ") + e.what());
    return false;
  }
  return true;
}

}  // namespace lumi
