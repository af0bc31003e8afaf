// The league panel's views: the bar, the hints, the offline message, the call
// to action, the introduction, the signup, the standings table in a scroller
// and the league-ended screen. Laid out on the 720 by 1280 reference canvas.
#include <algorithm>

#include "league/LeagueRanking.h"
#include "league/LeagueSignup.h"
#include "platform/Device.h"
#include "platform/DrawList.h"
#include "platform/Scenes.h"
#include "platform/Util.h"
#include "ui/CustomScroller.h"
#include "table/TablePictures.h"
#include "ui/WaitIndicator.h"
#include "ui/Widgets.h"

namespace lumi {
namespace {

using namespace widgets;

constexpr Color PANEL{0.05f, 0.09f, 0.16f, 0.92f};
constexpr Color EDGE{0.93f, 0.78f, 0.35f, 1};
constexpr Color SCREEN{0.02f, 0.04f, 0.08f, 1};
constexpr Color ROW{1, 1, 1, 1};

// The standings table's rows, made as they scroll into view from the panel's rows.
class SummaryContent : public CustomScrollerContent {
 public:
  // The vector belongs to the caller and is only pointed at, so it must outlive this content. It
  // stays null while Build is still laying out the views, and UpdateContent then leaves the cells
  // blank.
  const std::vector<LeagueRanking::SummaryRow>* rows = nullptr;
  int ReturnNumberOfCells() override { return LeagueRanking::SUMMARY_ROWS; }
  float ReturnSizeForCell(int) override { return 64; }
  bool HasDivider() override { return false; }
  // Builds the cell's parts with empty texts and leaves the filling to UpdateContent, which finds
  // them again by name. The names given here and the ones passed to set there have to stay the
  // same.
  void CreateContent(SceneObject* cell, int cellNum) override {
    SceneObject* back = Element(cell, "background", {0.5f, 0.5f}, {0, 0}, {620, 58});
    auto* sprite = back->Add<Sprite>();
    sprite->drawBlank = true;
    sprite->raycastTarget = false;
    Label(cell, "place", {0, 0.5f}, {50, 0}, {90, 56}, "", 26, ROW, true);
    Label(cell, "user", {0, 0.5f}, {250, 0}, {300, 56}, "", 26, ROW)->shrinkToFit = true;
    Label(cell, "points", {0, 0.5f}, {470, 0}, {130, 56}, "", 26, ROW);
    Label(cell, "reward", {0, 0.5f}, {590, 0}, {110, 56}, "", 26, GOLD);
    UpdateContent(cell, cellNum);
  }
  void UpdateContent(SceneObject* cell, int cellNum) override {
    if (rows == nullptr || cellNum < 0) return;
    LeagueRanking::SummaryRow row;
    // A cell number past the end of the rows keeps the default row, so a cell used before has its
    // old texts overwritten instead of showing a stale player.
    if (static_cast<size_t>(cellNum) < rows->size()) row = (*rows)[static_cast<size_t>(cellNum)];
    // The hero's own row is drawn at full strength with a gold back, and the others at 0.64 over a
    // faint white one.
    const float labels = row.isUser ? 1.0f : 0.64f;
    auto set = [&](const char* name, const std::string& text) {
      if (SceneObject* o = cell->Find(name)) {
        auto* l = o->Get<TextLabel>();
        l->text = text;
        l->color.a = labels;
      }
    };
    set("place", row.place);
    set("user", row.user);
    set("points", row.points);
    set("reward", row.reward);
    if (SceneObject* o = cell->Find("background")) {
      o->Get<Sprite>()->color = row.isUser ? Color{0.93f, 0.78f, 0.35f, 0.37f} : Color{1, 1, 1, 0.24f};
    }
  }
};

// Chips falling down the league-ended screen while it shows, each back at the
// top once it has left the bottom.
class FallingChips : public ComponentOf<FallingChips> {
 public:
  // On a 1280-high canvas the edges lie at 640 and -640, and half a chip is 32, so a chip is
  // wholly out of view by 672. Turning at 700 keeps the jump from being seen.
  static constexpr float SPEED = 260, TOP = 700, BOTTOM = -700;
  void Update(float dt) override {
    int i = 0;
    for (const auto& chip : object()->children()) {
      auto* rect = chip->Get<RectTransform>();
      if (rect == nullptr) continue;
      Vec2 at = rect->AnchoredPosition();
      // The chips fall at three speeds by their order among the children: 260, 299 and 338 units a
      // second. This keeps them from moving as one sheet.
      at.y -= SPEED * dt * (1.0f + 0.15f * static_cast<float>(i++ % 3));
      // The whole height of 1400 is added instead of setting the top, so the overshoot is kept and
      // the spacing holds: a chip at -705 goes on from 695.
      if (at.y < BOTTOM) at.y += TOP - BOTTOM;
      rect->SetAnchoredPosition(at);
      chip->localEulerAngles.z += 90 * dt;
    }
  }
};

void onClick(SceneObject* o, std::function<void()> f) { Util::AddEventTriggerListener(o, PointerEventType::Click, std::move(f)); }

// A close control that hides one of the panel's screens (not the scene's close box, which pops the scene).
void closeButton(SceneObject* parent, std::function<void()> f) {
  SceneObject* b = Element(parent, "Close", {1, 1}, {-60, -60}, {72, 72});
  b->Add<Sprite>(TablePictures::Button("button_close"));
  onClick(b, std::move(f));
}

// Makes one of the full-screen views, hidden until LeagueRanking shows it. Its 720 by 1280 size is
// only the starting layout, since the rectangle is stretched over its parent afterwards.
SceneObject* screen(SceneObject* canvas, const std::string& name) {
  SceneObject* s = Box(canvas, name, {0.5f, 0.5f}, {0, 0}, {720, 1280}, SCREEN, EDGE, 0);
  // The whole screen whatever its shape: on a tablet a 1280-high screen
  // would put its close control above the top edge.
  s->Get<RectTransform>()->Stretch();
  s->SetActive(false);
  return s;
}

}  // namespace

// The content keeps the pointer to the rows and reads them when cells are drawn. Null is allowed,
// and the pointer can be set later, as Build does.
CustomScroller* LeagueRanking::BuildStandingsList(SceneObject* parent, Vec2 anchor, Vec2 at, Vec2 size,
                                                  const std::vector<SummaryRow>* rows) {
  CustomScroller* list = CustomScroller::Create(parent, "leagueSummaries", anchor, at, size, false);
  list->object()->Add<SummaryContent>()->rows = rows;
  return list;
}

// Fills a local LeagueRanking with the views and then adds a component made from it. Click
// handlers must not capture p, which points at that local and is invalid once Build returns; they
// ask singleton() at the time of the click and do nothing while there is none.
LeagueRanking* LeagueRanking::Build(SceneObject* canvas, float bandTop, float bandBottom) {
  SceneObject* root = Element(canvas, "LeaguePanel", {0.5f, 0.5f}, {0, 0}, {720, 1280});
  // The views are filled in before the component wakes (it hides the bar's contents).
  LeagueRanking views;
  LeagueRanking* p = &views;

  // The band is measured from the screen's top, as the lobby's own rows are,
  // whatever the screen's shape.
  root->Get<RectTransform>()->Stretch();
  constexpr float BAR_HEIGHT = 230;
  // The bar shrinks to fit a low band but is never enlarged: a band 184 high gives 184 / 230 =
  // 0.8, and one of 300 stays at 1.
  float scale = std::min(1.0f, (bandTop - bandBottom) / BAR_HEIGHT);
  // A tablet shows it at three quarters of a phone's size, a little higher,
  // as the tournament's stats bar (0.9 against 1.2).
  const bool tablet = Util::UsingWideDeviceLikeTablet();
  if (tablet) scale *= 0.75f;
  const float lift = tablet ? 8.0f : 0.0f;
  // A shrunk bar keeps the screen's width, less a margin on a narrow screen.
  float width = std::min(680 / scale, 880.0f);
  const Canvas* shape = nullptr;
  // The canvas scale is needed to turn screen pixels into layout units, so the nearest Canvas is
  // looked for from the given object upwards. Without one, or without a known screen size, the
  // width worked out above stands.
  for (SceneObject* o = canvas; o != nullptr && shape == nullptr; o = o->parent()) shape = o->Get<Canvas>();
  if (shape != nullptr && Device::ScreenWidth() > 0 && Device::ScreenHeight() > 0) {
    const ScreenView view(Device::ScreenWidth(), Device::ScreenHeight(), nullptr);
    const float shown = static_cast<float>(Device::ScreenWidth()) / view.CanvasScale(*shape);
    // The 40 units are 20 on each side of the centred bar, measured on the screen; dividing by the
    // scale turns them into the bar's own units. With 600 units shown and a scale of 0.8 the width
    // is at most 560 / 0.8 = 700.
    width = std::min(width, (shown - 40) / scale);
  }
  // The scale is set on this parent alone, so the bar, the offline message, the call to action and
  // the introduction are all laid out at the full height of 230 and shrink together. The y is the
  // middle of the band, measured from the top edge.
  SceneObject* area = Element(root, "barArea", {0.5f, 1}, {0, (bandTop + bandBottom) / 2 + lift}, {width, BAR_HEIGHT});
  area->localScale = {scale, scale, 1};
  p->barArea = area;
  SceneObject* bar = Box(area, "leagueInfoBar", {0.5f, 0.5f}, {0, 0}, {width, BAR_HEIGHT}, PANEL, EDGE);
  p->leagueInfoBar = bar;
  onClick(bar, [] {
    if (singleton() != nullptr) singleton()->ShowLeagueSummary();
  });
  p->leagueInfo = Element(bar, "leagueInfo", {0.5f, 0.5f}, {0, 0}, {width, BAR_HEIGHT});
  SceneObject* info = p->leagueInfo;
  p->leagueTitle = Label(info, "leagueTitle", {0, 1}, {160, -62}, {300, 110}, "", 36, GOLD, true);
  p->remainingTime = Label(info, "remainingTime", {0, 0}, {160, 35}, {300, 44}, "", 32, WHITE);
  p->rankText = Label(info, "rankText", {0.5f, 1}, {0, -62}, {200, 90}, "", 64, WHITE, true);
  // Between the discs of the players above and below her (325 in from the
  // right), which a narrow phone brings closer.
  p->heroPoints = Label(info, "heroPoints", {0.5f, 0}, {0, 38}, {std::min(240.0f, width - 662), 48}, "", 36, WHITE);
  // Start reads this alpha as the one the label rests at, and each pop fades back to it. It
  // therefore has to be set before the component starts.
  p->heroPoints->color.a = 0.85f;
  p->heroPoints->shrinkToFit = true;
  // Lays out one neighbour's group. The view parameters are references to pointers, so the lambda
  // writes straight into the members that redraw fills later.
  auto opponent = [&](const std::string& suffix, float y, SceneObject*& group, TextLabel*& name, TextLabel*& points,
                      Sprite*& circle, TextLabel*& initial) {
    group = Element(info, "opponent" + suffix, {1, 0.5f}, {-170, y}, {320, 100});
    SceneObject* disc = Element(group, "circle" + suffix, {0, 0.5f}, {35, 0}, {60, 60});
    circle = disc->Add<Sprite>();
    // The disc has no picture; redraw colours it from the neighbour's name. It is left out of
    // raycasts so that it does not take taps meant for the bar.
    circle->drawBlank = true;
    circle->raycastTarget = false;
    initial = Label(disc, "initial" + suffix, {0.5f, 0.5f}, {0, 0}, {60, 60}, "", 38, WHITE, true);
    name = Label(group, "name" + suffix, {0, 0.5f}, {190, 18}, {240, 44}, "", 30, WHITE);
    name->shrinkToFit = true;
    points = Label(group, "points" + suffix, {0, 0.5f}, {190, -24}, {240, 40}, "", 30, GOLD);
    points->color.a = 0.85f;
  };
  opponent("Above", 52, p->opponentAbove, p->nameAbove, p->pointsAbove, p->circleAbove, p->initialAbove);
  opponent("Below", -52, p->opponentBelow, p->nameBelow, p->pointsBelow, p->circleBelow, p->initialBelow);
  // The two hints share the places of the opponent groups, number 2 at the upper one and number 1
  // at the lower. Redraw shows a hint only where the opponent is missing, or the two would
  // overlap.
  p->tapToSeeRankings2 = Label(info, "tapToSeeRankings2", {1, 0.5f}, {-170, 52}, {300, 80}, "Tap to see rankings", 28, WHITE)->object();
  p->tapToSeeRankings1 = Label(info, "tapToSeeRankings1", {1, 0.5f}, {-170, -52}, {300, 80}, "Tap to see rankings", 28, WHITE)->object();
  p->tapToSeeRankings1->SetActive(false);
  p->tapToSeeRankings2->SetActive(false);
  // A child of the bar and not of leagueInfo, so it can be seen while Awake keeps the bar's
  // contents hidden.
  p->waitIndicator = WaitIndicator::Make(bar, {0.5f, 0.5f}, {0, 0}, 70);

  p->offlineMessage = Box(area, "offlineMessage", {0.5f, 0.5f}, {0, 0}, {width, BAR_HEIGHT}, PANEL, EDGE);
  Label(p->offlineMessage, "Text", {0.5f, 0.5f}, {0, 0}, {width - 40, 200}, OFFLINE_TEXT, 40, WHITE);
  // A tap on the message opens nothing, and ShowLeagueSummary also turns back while the message is
  // showing.
  onClick(p->offlineMessage, [] {});
  p->offlineMessage->SetActive(false);

  p->callToAction = Box(area, "callToAction", {0.5f, 0.5f}, {0, 0}, {width, BAR_HEIGHT}, PANEL, EDGE);
  Label(p->callToAction, "Text", {0.5f, 1}, {0, -70}, {640, 110},
        "Join a League: play against others, climb the ranks and win free chips!", 28, WHITE);
  SceneObject* join = Button(p->callToAction, "Join", "buttons/button_check_call", {0.5f, 0}, {0, 50}, {260, 70}, "Join a League", 28);
  onClick(join, [] {
    if (singleton() != nullptr) singleton()->OpenSignup();
  });
  p->callToAction->SetActive(false);

  // The introduction takes the bar's place: the lobby stays usable beneath.
  p->leagueOnboarding = Box(area, "leagueOnboarding", {0.5f, 0.5f}, {0, 0}, {width, BAR_HEIGHT}, PANEL, EDGE);
  Label(p->leagueOnboarding, "Title", {0.5f, 1}, {0, -34}, {width - 40, 50}, "New: Leagues!", 40, GOLD, true);
  Label(p->leagueOnboarding, "Text", {0.5f, 0.5f}, {0, 6}, {width - 40, 90},
        "Win pots to earn league points. Rank top 5 for free chips and a promotion!",
        30, WHITE);
  SceneObject* go = Button(p->leagueOnboarding, "Continue", "buttons/button_check_call", {0.5f, 0}, {0, 40}, {260, 64},
                           "Pick a name", 28);
  onClick(go, [] {
    if (singleton() != nullptr) singleton()->OpenSignup();
  });
  p->leagueOnboarding->SetActive(false);

  p->leagueOnboardingCanvas = screen(root, "leagueOnboardingCanvas");
  p->signup = LeagueSignup::Build(p->leagueOnboardingCanvas, false);
  // Closing goes through CloseSignup and not a plain hide, because the call to action has to come
  // back while there is still no username.
  closeButton(p->leagueOnboardingCanvas, [] {
    if (singleton() != nullptr) singleton()->CloseSignup();
  });

  p->leagueSummaryCanvas = screen(root, "leagueSummaryCanvas");
  p->leagueSummaryTitle = Label(p->leagueSummaryCanvas, "leagueSummaryTitle", {0.5f, 1}, {0, -90}, {560, 80}, "", 40, GOLD, true);
  // Both notes are kept as objects, since ShowLeagueSummary hides the promotion at the top of the
  // ladder and the demotion at the bottom.
  p->promotion = Label(p->leagueSummaryCanvas, "promotion", {0.5f, 1}, {0, -150}, {640, 40},
                       "Top 5 win chips and move up", 24, {0.5f, 0.9f, 0.5f, 1})->object();
  p->demotion = Label(p->leagueSummaryCanvas, "demotion", {0.5f, 0}, {0, 90}, {640, 40}, "Places 21 to 25 move down", 24,
                      {0.95f, 0.5f, 0.45f, 1})->object();
  // No rows yet: the address of the local's summaryRows would be left dangling, so the pointer is
  // set once the real component exists.
  p->leagueSummaries = BuildStandingsList(p->leagueSummaryCanvas, {0.5f, 0.5f}, {0, -10}, {640, 960}, nullptr);
  closeButton(p->leagueSummaryCanvas, [] {
    if (singleton() != nullptr) singleton()->HideLeagueSummary();
  });

  p->leagueEndedCanvas = screen(root, "leagueEndedCanvas");
  p->fallingChips = Element(p->leagueEndedCanvas, "fallingChips", {0.5f, 0.5f}, {0, 0}, {720, 1280});
  for (int i = 0; i < 14; ++i) {
    // The columns are 48 apart, from -315 to 309. As 5 and 14 share no factor, (i * 5) % 14 takes
    // each value from 0 to 13 once, so no two chips start at the same height: the first four start
    // at 640, 155, -330 and 543.
    SceneObject* chip = Element(p->fallingChips, "Chip", {0.5f, 0.5f},
                                {-315.0f + 48.0f * static_cast<float>(i), 640.0f - 97.0f * static_cast<float>((i * 5) % 14)}, {64, 64});
    auto* sprite = chip->Add<Sprite>(TablePictures::ChipResource(TablePictures::ChipName(i % 2 == 0 ? 100 : 500, false)));
    sprite->raycastTarget = false;
    // Behind the words, not over them.
    sprite->color.a = 0.5f;
  }
  // Moves the children of its own object, so only the chips may be put under fallingChips. Hiding
  // that object hides them together.
  p->fallingChips->Add<FallingChips>();
  p->leagueEndedInfo1 = Label(p->leagueEndedCanvas, "leagueEndedInfo1", {0.5f, 0.5f}, {0, 250}, {640, 100}, "", 40, GOLD, true);
  p->leagueEndedInfo2 = Label(p->leagueEndedCanvas, "leagueEndedInfo2", {0.5f, 0.5f}, {0, 100}, {640, 100}, "", 32, WHITE);
  p->leagueEndedInfo3 = Label(p->leagueEndedCanvas, "leagueEndedInfo3", {0.5f, 0.5f}, {0, -60}, {640, 160}, "", 32, WHITE);
  SceneObject* ok = Button(p->leagueEndedCanvas, "leagueEndedButton", "buttons/button_check_call", {0.5f, 0}, {0, 260},
                           {300, 90}, "Cool!", 34);
  // The label is kept because LeagueEnded changes the wording with the result.
  p->leagueEndedOKButton = ButtonLabel(ok);
  onClick(ok, [] {
    if (singleton() != nullptr) singleton()->LeagueEndedButton();
  });

  LeagueRanking* panel = root->Add<LeagueRanking>(views);
  // The component's own vector has a lasting address, unlike the local's. ShowLeagueSummary fills
  // it and then asks the scroller to draw again.
  panel->leagueSummaries->object()->Get<SummaryContent>()->rows = &panel->summaryRows;
  return panel;
}

}  // namespace lumi
