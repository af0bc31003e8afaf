/*
 * Runs the cashier as a page of the terminal, keeping no copy of its prices, labels or timers. The
 * constructor pushes the cashier scene and the destructor pops it. In between, render looks the
 * scene's objects up by name and draws their text, while key finds the matching control and sends
 * it a click. Only the last settled dice roll is kept here, because frame must catch it before the
 * dice are gone. The store panel and the dice intro take the keys ahead of the page's own
 * controls.
 */
#include "terminal/TerminalCashier.h"

#include <algorithm>

#include "economy/Cashier.h"
#include "economy/Dice.h"
#include "lobby/AdManager.h"
#include "lobby/Bankroll.h"
#include "platform/Components.h"
#include "platform/Purchases.h"
#include "platform/Scenes.h"
#include "terminal/SceneText.h"
#include "terminal/TerminalGame.h"
#include "ui/SceneStack.h"
#include "ui/Widgets.h"

namespace lumi::terminal {
namespace {


// Walks the subtree depth first and appends to faces without clearing it. A destroyed object is
// skipped together with its children.
void collectDice(const SceneObject* o, std::vector<int>& faces) {
  if (o == nullptr || o->destroyed()) return;
  if (const Dice* d = o->Get<Dice>()) faces.push_back(d->side);
  for (const auto& child : o->children()) collectDice(child.get(), faces);
}

// Index 0 is a die still rolling. The clamp keeps other values inside the table: -1 gives "?" and
// 9 gives the six.
const char* dieFace(int side) {
  static const char* const FACES[7] = {"?", "⚀", "⚁", "⚂", "⚃", "⚄", "⚅"};
  return FACES[std::clamp(side, 0, 6)];
}

}  // namespace

// The lobby scene has to come first, so that the cashier is pushed over a scene it can return to.
CashierPage::CashierPage() {
  TerminalGame::EnsureLobbyScene();
  SceneStack::PushScene(Cashier::SCENE);
}

// Pops only while the cashier is on top; otherwise another scene would be removed in its place.
CashierPage::~CashierPage() {
  if (SceneStack::topSceneName() == Cashier::SCENE) SceneStack::PopTopScene();
}

// True means the click was dispatched, not that the control acted on it. Null, hidden and
// destroyed controls are refused, so key can pass on the result of a lookup unchecked.
bool CashierPage::Press(SceneObject* control) {
  if (!shown(control)) return false;
  const PointerHandlers* handlers = control->Get<PointerHandlers>();
  if (handlers == nullptr || !handlers->Handles(PointerEventType::Click)) return false;
  PointerEvent e;
  e.type = PointerEventType::Click;
  handlers->Dispatch(e);
  return true;
}

// Looked up afresh on each call, so no pointer outlives a scene that is reloaded or popped.
// Callers must accept null, as Press, shown and labelOf do.
SceneObject* CashierPage::Find(const std::string& name) {
  Cashier* cashier = Cashier::singleton();
  if (cashier == nullptr || cashier->object() == nullptr || cashier->object()->destroyed()) return nullptr;
  return cashier->object()->FindDeep(name);
}

std::vector<int> CashierPage::DiceFaces() {
  std::vector<int> faces;
  if (DiceManager* manager = DiceManager::singleton()) {
    if (manager->area) collectDice(manager->area.get(), faces);
  }
  return faces;
}

// TerminalGame calls this after the scene's own frame, so the faces are current. Faces {3, 0}
// leave lastRoll_ alone, {3, 5} replace it, and an empty area keeps the old roll on show.
void CashierPage::frame(float /*dt*/) {
  const std::vector<int> faces = DiceFaces();
  if (faces.size() == 2 && faces[0] != 0 && faces[1] != 0) lastRoll_ = faces;
}

void CashierPage::key(int code) {
  if (SceneObject* store = Scenes::FindRoot(LocalPurchases::PANEL)) {
    if (code == keys::Enter || code == 'b' || code == 'B') Press(store->FindDeep("Buy"));
    if (code == keys::Escape) Press(store->FindDeep("Cancel"));
    return;
  }
  SceneObject* intro = Find("DiceIntro");
  if (shown(intro)) {
    // The roll is paid for: the intro leaves only by rolling.
    if (code == keys::Enter || code == ' ' || code == keys::Escape) Press(intro->FindDeep("Button0"));
    return;
  }
  if (code == keys::Escape) {
    // Only a flag: TerminalGame::key pops the page once this call has returned, so the page is not
    // destroyed while its own method runs.
    closed = true;
  } else if (code >= '1' && code <= '6') {
    // The digit is an index into PACKS: '3' gives 2, so "Pack_500k_chips" is pressed.
    Press(Find(std::string("Pack_") + PACKS[code - '1']));
  } else if (code == 'd' || code == 'D') {
    Press(Find("DiceAd"));
  } else if (code == 'r' || code == 'R') {
    Press(Find("Rate"));
  } else if (code == 'm' || code == 'M') {
    Press(Find("Promo"));
  }
}

void CashierPage::render(TextGrid& g) const {
  const int cols = g.cols(), cx = cols / 2;
  g.centre(cx, 1, "Cashier", Style::Title);
  if (Find("Title") == nullptr) {
    g.centre(cx, 4, "Opening the cashier…", Style::Dim);
    g.put(1, g.rows() - 1, "Esc back", Style::Key);
    return;
  }
  g.centre(cx, 3, labelOf(Find("Bankroll")), Style::Bold);
  g.centre(cx, 5, labelOf(Find("PacksTitle")), Style::Title);
  const int x = cx - 30;
  for (int i = 0; i < 6; ++i) {
    const std::string text = labelOf(Find(std::string("Pack_") + PACKS[i]));
    // Two columns, filled row by row: i = 3 lands in the right column on row 8.
    const int px = x + (i % 2) * 32, py = 7 + i / 2;
    g.put(px, py, std::to_string(i + 1), Style::Key);
    g.put(px + 3, py, text, Style::Bold);
  }
  g.centre(cx, 11, labelOf(Find("FreeTitle")), Style::Title);
  // The dice ad is dimmed while no ad is loaded or dice are still rolling.
  const bool diceReady = !shown(Find("Dim"));
  g.put(x, 13, "D", diceReady ? Style::Key : Style::Dim);
  g.put(x + 3, 13, labelOf(Find("DiceAd")), diceReady ? Style::Bold : Style::Dim);
  std::string note;
  if (shown(Find("AdViewTimer"))) note = labelOf(Find("AdViewTimer"));
  // Replaces the timer's note when both apply.
  if (!diceReady) note = Cashier::diceOnTheScreen() ? "the dice are rolling" : "no ad is ready yet";
  if (!note.empty()) g.put(x + 36, 13, "(" + note + ")", Style::Dim);
  g.put(x, 14, "R", Style::Key);
  g.put(x + 3, 14, labelOf(Find("Rate")), Style::Bold);
  g.put(x, 15, "M", Style::Key);
  g.put(x + 3, 15, labelOf(Find("Promo")), Style::Bold);

  const std::vector<int> faces = DiceFaces();
  // With no dice on the screen this is false, and the last roll is shown instead.
  const bool rolling = std::any_of(faces.begin(), faces.end(), [](int f) { return f == 0; });
  if (rolling) {
    std::string dice;
    for (int f : faces) dice += std::string(dice.empty() ? "" : "  ") + dieFace(f) + " " + (f == 0 ? "…" : std::to_string(f));
    g.centre(cx, 17, "The dice are rolling:  " + dice, Style::Win);
  } else if (!lastRoll_.empty()) {
    // Both indexes exist because frame stores nothing but pairs. Faces 3 and 5 make 8 pips, paid
    // at NUM_CHIPS_FOR_DICE each.
    const int total = lastRoll_[0] + lastRoll_[1];
    g.centre(cx, 17,
             std::string("You rolled ") + dieFace(lastRoll_[0]) + " " + std::to_string(lastRoll_[0]) + " and " +
                 dieFace(lastRoll_[1]) + " " + std::to_string(lastRoll_[1]) + ": " + std::to_string(total) + " pips, " +
                 std::to_string(total * DiceManager::NUM_CHIPS_FOR_DICE) + " chips",
             Style::Win);
  }
  g.put(1, g.rows() - 1, "1-6 buy a pack  D an ad for the dice  R rate the app  M the maker  Esc back",
        Style::Key);

  // What is on top: the store's confirmation, the dice's intro (the ad is
  // the terminal's, over any screen).
  if (SceneObject* store = Scenes::FindRoot(LocalPurchases::PANEL)) {
    const bool paying = shown(store->FindDeep("Processing"));
    Panel(g,
          {labelOf(store->FindDeep("Title")), labelOf(store->FindDeep("Product")), labelOf(store->FindDeep("Store")),
           labelOf(store->FindDeep("Note"))},
          paying ? labelOf(store->FindDeep("Processing")) : "Enter buy   Esc cancel");
  } else if (SceneObject* intro = Find("DiceIntro"); shown(intro)) {
    Panel(g, {labelOf(intro->FindDeep("Title")), labelOf(intro->FindDeep("Message"))},
          "Enter " + labelOf(intro->FindDeep("Button0")));
  }
}

}  // namespace lumi::terminal
