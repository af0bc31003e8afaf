/*
 * Lists recorded hands in a scroller and replays the one that is tapped. Build reads the hands
 * into the screen's list before the scroller is told to update, since the row count and each row's
 * text come from that list. CreateContent makes a cell's labels with no text and UpdateContent
 * finds them again by name to fill them, so the names in the two must match. A tap goes through
 * Choose to HandReplay.
 */
#include "review/LastHandsScreen.h"

#include <memory>

#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "review/HandReplay.h"
#include "review/ScreenFrame.h"
#include "table/GameBoardScene.h"
#include "ui/Widgets.h"

namespace lumi::review {

LastHandsScreen::Row LastHandsScreen::RowFor(const history::Hand& hand) {
  Row r;
  r.result = SignedMoney(hand, HeroResult(hand));
  r.cards = CardsText(hand.heroCards);
  if (hand.replay) r.cards += "  (replay)";
  r.pot = "pot " + hand.money(hand.totalPot);
  return r;
}

LastHandsScreen* LastHandsScreen::Build(bool overOthers) {
  Frame f = MakeFrame(SCENE.str(), "Last Hands", overOthers);
  using namespace widgets;
  // The columns' heads, over the rows' result, cards and pot.
  const std::pair<const char*, float> heads[] = {{"RESULT", -220}, {"HAND", -10}, {"POT", 220}};
  for (const auto& [text, x] : heads) Label(f.canvas, std::string("Head ") + text, {0.5f, 1}, {x, -200}, {200, 36}, text, 20, DIM_TEXT, true);
  auto* scroller = CustomScroller::Create(f.canvas, "Scroller", {0.5f, 0.5f}, {0, -90}, {660, 1000}, false);
  auto* screen = scroller->object()->Add<LastHandsScreen>();
  screen->scroller = scroller;
  screen->list = ReadHands(HistoryFolder(), MAX_HANDS);
  screen->UpdateScrollerContent();
  std::string notice;
  if (screen->list.hands.empty()) notice = "No hands played yet.";
  // Each problem goes on a line of its own, and the line break is left out while the notice is
  // still empty: no hands and two problems make three lines, two problems alone make two.
  for (const std::string& p : screen->list.problems) notice += (notice.empty() ? "" : "\n") + p;
  screen->notice = Label(f.canvas, "Notice", {0.5f, 1}, {0, -130}, {660, 60}, notice, 20, LOSS);
  screen->notice->wrap = true;
  screen->notice->shrinkToFit = true;
  return screen;
}

void LastHandsScreen::BuildScene() { Build(false); }

LastHandsScreen* LastHandsScreen::OpenOver() { return Build(true); }

void LastHandsScreen::CreateContent(SceneObject* cell, int cellNum) {
  using namespace widgets;
  auto* back = cell->AddChild("Back");
  back->Add<RectTransform>()->Stretch(4, 2, 4, 2);
  auto* sprite = back->Add<Sprite>();
  sprite->drawBlank = true;
  sprite->color = ROW;
  TextLabel* result = Label(cell, "Result", {0, 0.5f}, {110, 0}, {190, 60}, "", 30, WHITE, true);
  result->shrinkToFit = true;
  TextLabel* cards = Label(cell, "Cards", {0.5f, 0.5f}, {-10, 0}, {230, 60}, "", 30, WHITE, true);
  cards->shrinkToFit = true;
  TextLabel* pot = Label(cell, "Pot", {1, 0.5f}, {-110, 0}, {200, 60}, "", 24, DIM_TEXT);
  pot->shrinkToFit = true;
  // The cell is asked for its number at the time of the tap instead of keeping cellNum, which
  // would go on naming the first row if the cell were later filled for another.
  Util::AddEventTriggerListener(back, PointerEventType::Click, [this, cell] { Choose(CustomScroller::CellNumber(cell)); });
  UpdateContent(cell, cellNum);
}

void LastHandsScreen::UpdateContent(SceneObject* cell, int cellNum) {
  if (cellNum < 0 || cellNum >= ReturnNumberOfCells()) return;
  const history::Hand& hand = list.hands[static_cast<size_t>(cellNum)];
  const Row row = RowFor(hand);
  // Gives back null when the child or its label is missing, so the caller must check before it
  // sets a colour.
  const auto set = [cell](const char* name, const std::string& text) -> TextLabel* {
    SceneObject* o = cell->Find(name);
    TextLabel* l = o != nullptr ? o->Get<TextLabel>() : nullptr;
    if (l != nullptr) l->text = text;
    return l;
  };
  // RowFor holds the result only as text, so the amount is worked out again for its sign; a result
  // of 0 stays white.
  const int64_t result = HeroResult(hand);
  if (TextLabel* l = set("Result", row.result)) l->color = result > 0 ? WIN : result < 0 ? LOSS : widgets::WHITE;
  set("Cards", row.cards);
  set("Pot", row.pot);
}

void LastHandsScreen::Choose(int row) {
  if (row < 0 || row >= ReturnNumberOfCells()) return;
  HandReplay::Open(list.hands[static_cast<size_t>(row)]);
}

void LastHandsScreen::Register() { Scenes::Register(SCENE, &LastHandsScreen::BuildScene); }

namespace {
class OpenOverTable final : public LastHandsOpener {
 public:
  void openLastHands() override { LastHandsScreen::OpenOver(); }
};
}  // namespace

void LastHandsScreen::OfferAtTables() {
  // The opener goes to the session that is current at this call.
  Session::Current().provide<LastHandsOpener>(std::make_unique<OpenOverTable>());
}

}  // namespace lumi::review
