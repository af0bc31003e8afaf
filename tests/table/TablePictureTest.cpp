// The table as it is drawn: where the hero's chips land on every window
// shape, the replay's tint against what it sits on, texts that fit their
// plates and buttons, and the showdown's summary.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "TableFixture.h"
#include "app/SdlRenderer.h"
#include "app/SdlText.h"
#include "platform/Device.h"
#include "platform/DrawList.h"
#include "platform/Prefs.h"
#include "table/RaisePresets.h"
#include "ui/Widgets.h"

namespace lumi {
namespace {

struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  void add(Vec2 p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // Closer than `gap` pixels (or overlapping by more than a pixel of
  // anti-aliasing when the gap is 0).
  bool within(const Box& o, float gap) const {
    const float limit = gap > 0 ? -gap : 1;
    return std::min(x1, o.x1) - std::max(x0, o.x0) > limit && std::min(y1, o.y1) - std::max(y0, o.y0) > limit;
  }
};

// Relative luminance and contrast as the web's accessibility rules define them.
double luminance(SDL_Color c) {
  const auto channel = [](Uint8 v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double contrast(SDL_Color a, SDL_Color b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class TablePicture : public test::BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    shownBefore = {Device::ScreenWidth(), Device::ScreenHeight()};
    Device::SetScreen(width, height, 1);
    prefs->SetInt("raise_help4", 1);
    fonts = std::make_shared<app::FontLibrary>();
    std::string error;
    ASSERT_TRUE(fonts->Load(&error)) << error;
    TextMeasurer::Set(std::make_shared<app::SdlTextMeasurer>(fonts));
  }
  void TearDown() override {
    Scenes::Reset();
    renderer.reset();
    if (sdl != nullptr) SDL_DestroyRenderer(sdl);
    if (surface != nullptr) SDL_FreeSurface(surface);
    TextMeasurer::Set(nullptr);
    fonts.reset();
    Device::SetScreen(shownBefore.first, shownBefore.second, 1);
    BoardTest::TearDown();
  }
  void screen(int w, int h) {
    width = w;
    height = h;
    PointerInput::Main().SetScreen(w, h, 1);
    Device::SetScreen(w, h, 1);
    ScreenView(w, h).FitCanvases();
  }
  void draw() {
    if (surface == nullptr || surface->w != width || surface->h != height) {
      renderer.reset();
      if (sdl != nullptr) SDL_DestroyRenderer(sdl);
      if (surface != nullptr) SDL_FreeSurface(surface);
      surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
      sdl = SDL_CreateSoftwareRenderer(surface);
      renderer = std::make_unique<app::SdlRenderer>(sdl, fonts, app::SdlRenderer::Drawing::Composed);
    }
    const ScreenView view(width, height);
    view.FitCanvases();
    renderer->Draw(view);
    SDL_RenderPresent(sdl);
  }
  SDL_Color pixel(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 v = 0;
    std::memcpy(&v, row + x * 4, 4);
    return {static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v), 255};
  }
  // Where an object is drawn on the screen: a sprite's rectangle, or the
  // inked extent of a label's text.
  Box boxOf(const SceneObject* o) const {
    Box box;
    if (o == nullptr) return box;
    const ScreenView view(width, height);
    for (const DrawItem& item : DrawList::Build(view)) {
      if (item.object != o) continue;
      if (item.kind == DrawItem::Kind::Label) {
        const TextLabel::Layout layout = item.label->ComputeLayout();
        const Vec2 c = item.RectCenter();
        for (const auto& ch : layout.chars) {
          if (ch.codePoint == ' ' || ch.codePoint == '\n') continue;
          const float top = ch.origin.y + layout.fontSize * 0.75f, bottom = ch.origin.y;
          for (Vec2 p : {Vec2{ch.origin.x, bottom}, Vec2{ch.origin.x + ch.advance, top}}) {
            box.add(item.toScreen.transformPoint({c.x + p.x, c.y + p.y, 0}).xy());
          }
        }
      } else if (item.kind == DrawItem::Kind::Sprite) {
        Vec2 corners[4];
        item.ScreenCorners(corners);
        for (Vec2 p : corners) box.add(p);
      }
    }
    return box;
  }
  // The darkest-to-brightest contrast of a label's text against what lies
  // beneath it: drawn with and without the text, the text's core pixels
  // against the same pixels without it.
  double textContrast(TextLabel* label) {
    const Box box = boxOf(label->object());
    if (box.empty()) return 0;
    draw();
    std::vector<SDL_Color> with;
    const int x0 = static_cast<int>(box.x0), x1 = static_cast<int>(box.x1);
    const int y0 = static_cast<int>(box.y0), y1 = static_cast<int>(box.y1);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) with.push_back(pixel(x, y));
    }
    const std::string text = label->text;
    label->text = "";
    draw();
    label->text = text;
    double best = 0;
    size_t i = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x, ++i) best = std::max(best, contrast(with[i], pixel(x, y)));
    }
    return best;
  }

  std::shared_ptr<app::FontLibrary> fonts;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<app::SdlRenderer> renderer;
  int width = 450, height = 800;
  std::pair<int, int> shownBefore;
};

// The hero's staged chips and her bet lie in front of her on phones, tall
// phones, a square window, a tablet and a landscape window: never on another
// seat's plate, portrait, cards, bet or its label, nor under the controls.
TEST_F(TablePicture, TheHerosChipsStayInFrontOfHerOnEveryWindowShape) {
  build(7);
  game->placeButton(3);  // the button moves to 4: she is the big blind
  for (int s : {1, 2, 3, 4, 5}) bot->plan(s, {Game::CALL});
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(game->waitingForHero());
  frames(90);
  // Six denominations staged: 5M, 1M, 500k, 100k, 50k and 5k.
  player->SetChips("RAISE", 6655000 - game->callLevel + game->investmentInStage[0], true);
  ASSERT_EQ(player->chipsToPush2.size(), 6u);
  ASSERT_FALSE(player->chipsOnTable.empty());  // her big blind

  struct Shape {
    int w, h;
  };
  for (const Shape shape : {Shape{450, 800}, Shape{1080, 2340}, Shape{800, 800}, Shape{768, 1024}, Shape{1280, 720}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    screen(shape.w, shape.h);
    std::vector<std::pair<std::string, Box>> others;
    for (int s = 1; s <= 5; ++s) {
      Opponent* o = seat(s);
      const std::string name = "seat " + std::to_string(s);
      others.push_back({name + " plate", boxOf(o->object()->Find("Plate"))});
      others.push_back({name + " portrait", boxOf(o->picture)});
      others.push_back({name + " name", boxOf(o->nameText->object())});
      others.push_back({name + " stack", boxOf(o->stackText->object())});
      others.push_back({name + " bet label", boxOf(o->pushText->object())});
      for (const Handle& h : o->chipsOnTable) others.push_back({name + " bet", boxOf(h.get())});
      for (int k = 0; k < 2; ++k) {
        others.push_back({name + " card", boxOf(view->cards->dealtCards2[static_cast<size_t>(2 * s + 5 + k)].get())});
      }
    }
    for (SceneObject* b : {player->foldButton, controls->actionButton, player->raiseButton, controls->leaveButton}) {
      others.push_back({b->name, boxOf(b)});
    }
    EXPECT_TRUE(controls->presets->row->activeSelf());
    for (SceneObject* b : controls->presets->buttons) others.push_back({b->name, boxOf(b)});
    std::vector<std::pair<std::string, Box>> hers;
    for (const Handle& h : player->chipsToPush2) hers.push_back({"staged chip", boxOf(h.get())});
    for (const Handle& h : player->chipsOnTable) hers.push_back({"bet chip", boxOf(h.get())});
    hers.push_back({"bet label", boxOf(player->pushText->object())});
    hers.push_back({"stack label", boxOf(player->stackText->object())});
    // Chips keep a clear gap from what is not hers; so close that they
    // touch, they look as if they were that seat's.
    const float gap = 0.1f * ScreenView(shape.w, shape.h).pixelsPerUnit();
    for (const auto& [mine, a] : hers) {
      ASSERT_FALSE(a.empty()) << mine;
      const bool chip = mine != "bet label" && mine != "stack label";
      for (const auto& [theirs, b] : others) {
        EXPECT_FALSE(a.within(b, chip ? gap : 0)) << "her " << mine << " lies on " << theirs;
      }
    }
  }
}

// In a replay the hero's stack, her action, fold and raise labels and every
// opponent's stack are tinted green; each reads at least 4.5:1 against the
// felt, plate or button it is drawn on.
TEST_F(TablePicture, TheReplaysTintReadsAgainstWhatItSitsOn) {
  build(1);
  game->placeButton(2);  // she owes the big blind: every control of hers is up
  startHand();
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  ASSERT_TRUE(tap(controls->actionButton));  // REPLAY
  frames(12);
  ASSERT_TRUE(Iris::alertVisible());
  ASSERT_TRUE(tap(Iris::Get().closebox));
  ASSERT_TRUE(until([&] { return controls->startReplay->activeSelf(); }, 600));
  ASSERT_TRUE(tap(controls->startReplay));
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(until([&] { return player->raiseButton->activeSelf() && player->foldButton->activeSelf(); }, 120));
  frames(60);  // the controls have faded in
  ASSERT_TRUE(game->replayingHand);
  std::vector<std::pair<std::string, TextLabel*>> tinted = {{"her stack", player->stackText},
                                                            {"her action", player->actionText},
                                                            {"fold", player->foldButtonText},
                                                            {"raise", player->raiseButtonText}};
  for (int s = 1; s <= 5; ++s) tinted.push_back({"seat " + std::to_string(s) + " stack", seat(s)->stackText});
  for (const auto& [name, label] : tinted) {
    SCOPED_TRACE(name);
    EXPECT_EQ(label->color.g, 1);  // it is the tint
    EXPECT_GE(textContrast(label), 4.5);
  }
}

// Names and stacks stay on their plates, the controls' labels in their
// buttons, the alert's button in its pill and a long result in its pill
// between the lower seats: shrunk where they would run over, drawn in full.
TEST_F(TablePicture, TextsFitTheirPlatesAndButtons) {
  build(7);
  screen(450, 800);
  const auto inside = [&](const SceneObject* text, const SceneObject* box) {
    const Box t = boxOf(text), b = boxOf(box);
    return !t.empty() && t.x0 >= b.x0 - 1 && t.x1 <= b.x1 + 1 && t.y0 >= b.y0 - 1 && t.y1 <= b.y1 + 1;
  };
  Opponent* o = seat(1);
  SceneObject* plate = o->object()->Find("Plate");
  for (const char* name : {"Biscuit", "Moonface", "Washington", "Count Vlad"}) {
    SCOPED_TRACE(name);
    o->nameText->text = name;
    o->SetStack(19999999);
    EXPECT_TRUE(o->nameText->ComputeLayout().fits);
    EXPECT_TRUE(inside(o->nameText->object(), plate));
    EXPECT_TRUE(inside(o->stackText->object(), plate));
    EXPECT_GE(o->nameText->DrawnFontSize(), 0.6f * o->nameText->fontSize);  // still readable
  }
  controls->Set(TableControl::FastForward, ControlState::Shown);
  TextLabel* fastForward = widgets::ButtonLabel(controls->fastForward);
  EXPECT_EQ(fastForward->text, "FAST FORWARD");
  EXPECT_TRUE(fastForward->ComputeLayout().fits);
  EXPECT_TRUE(inside(fastForward->object(), controls->fastForward));

  TableControls::ShowConfirmation(Game::LEAVE_WARNING, "Leave Anyways", [] {}, false);
  frames(30);
  ASSERT_TRUE(Iris::alertVisible());
  TextLabel* leave = widgets::ButtonLabel(Iris::Get().buttons[0]);
  EXPECT_EQ(leave->text, "Leave Anyways");
  EXPECT_TRUE(leave->ComputeLayout().fits);
  EXPECT_TRUE(inside(leave->object(), Iris::Get().buttons[0]));
  Iris::PressCloseBox();
  frames(30);

  // Three winners of a split pot: the message stays in its pill, and the
  // pill off the lower seats' plates.
  board->SetMessage("You, Washington and Count Vlad win $3.3M each with\na Straight Flush, King high");
  EXPECT_TRUE(board->message->ComputeLayout().fits);
  const Box pill = boxOf(board->messageBackdrop);
  EXPECT_TRUE(inside(board->message->object(), board->messageBackdrop));
  for (int s : {1, 5}) {
    const Box p = boxOf(seat(s)->object()->Find("Plate"));
    EXPECT_FALSE(pill.within(p, 0)) << "the message covers seat " << s;
  }
}

// The showdown's summary reads at the smallest legible size or larger, also
// with a tournament's three pots, long names and large amounts: its lines
// wrap and its backdrop grows rather than the text shrinking away.
TEST_F(TablePicture, TheSummaryNeverShrinksBelowALegibleSize) {
  build(7);
  screen(450, 800);
  const std::string cash = "Main pot $120: Hana, a Pair of Queens";
  const std::string tournament =
      "Main pot 1,234,560: Count Vlad, a Full House, Kings over Sevens\n"
      "Side pot 1 845,000: split by Washington and Moonface, a Flush, Ace high\n"
      "Side pot 2 312,455: Margot2, Three of a Kind, Sevens";
  for (const std::string& text : {cash, tournament}) {
    SCOPED_TRACE(text);
    board->SetSummary(text);
    const TextLabel::Layout layout = board->summary->ComputeLayout();
    EXPECT_GE(layout.fontSize, TextLabel::MIN_WORLD_SIZE);
    EXPECT_TRUE(layout.fits);
    const Box t = boxOf(board->summary->object()), b = boxOf(board->summaryBackdrop);
    EXPECT_TRUE(!t.empty() && t.x0 >= b.x0 - 1 && t.x1 <= b.x1 + 1 && t.y0 >= b.y0 - 1 && t.y1 <= b.y1 + 1)
        << "the lines stay on their backdrop";
  }
  EXPECT_GT(board->summary->ComputeLayout().lines.size(), 3u) << "the tournament's lines wrap";
}

// Busted at a cash table, she still reads who won the last pot and with
// what: the "You've lost" panel stands clear of the summary, the board's
// cards, her cards and the seats' plates. So does the lost replay's panel
// beside the word that the replay's chips do not count.
TEST_F(TablePicture, TheLostPanelLeavesTheLastPotInSight) {
  build(7);
  const std::string pots = "Main pot $900: Max, Pair of Aces\nSide pot $750: Pierre, Pair of Kings";
  for (const auto& [summary, text] : {std::pair{pots, std::string(Game::LOST_TEXT)},
                                      std::pair{pots + "\n" + Game::ReplayOverText(365), std::string(Game::LOST_REPLAY_TEXT)}})
  for (const auto& [w, h] : {std::pair{450, 800}, std::pair{360, 780}, std::pair{600, 800}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + text);
    screen(w, h);
    board->SetSummary(summary);
    controls->SetLeaveText(text);
    controls->leavePanel->SetActive(true);
    const Box panel = boxOf(controls->leavePanel);
    ASSERT_FALSE(panel.empty());
    EXPECT_FALSE(panel.within(boxOf(board->summaryBackdrop), 0)) << "it covers the summary";
    for (int s = 1; s <= 5; ++s) EXPECT_FALSE(panel.within(boxOf(seat(s)->object()->Find("Plate")), 0)) << "seat " << s;
    EXPECT_FALSE(panel.within(boxOf(player->stackText->object()), 0)) << "her stack";
    EXPECT_TRUE(controls->leaveText->ComputeLayout().fits);
    draw();
    if (const char* to = std::getenv("LUMI_SHOT_DIR"))
      IMG_SavePNG(surface, (std::string(to) + "/lost_" + std::to_string(w) + "_" + std::to_string(summary.size()) + ".png").c_str());
  }
}

// The presets read in full in their buttons, clear of her cards, her stack
// and the seat beside her; one the rule does not allow is drawn dimmed.
TEST_F(TablePicture, ThePresetsReadInTheirButtonsAndTheDisallowedAreDimmed) {
  build(1);
  game->setStack(0, 50);  // short of a full raise: half the pot and the pot are out
  game->placeButton(0);
  bot->plan(4, {Game::RAISE_3BB});
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(until([&] { return controls->presets->row->activeSelf(); }, 90));
  frames(60);
  screen(450, 800);
  draw();
  const auto inside = [&](const SceneObject* text, const SceneObject* box) {
    const Box t = boxOf(text), b = boxOf(box);
    return !t.empty() && t.x0 >= b.x0 - 1 && t.x1 <= b.x1 + 1 && t.y0 >= b.y0 - 1 && t.y1 <= b.y1 + 1;
  };
  // The mean brightness of a button's middle third.
  const auto brightness = [&](const SceneObject* o) {
    const Box b = boxOf(o);
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>(b.y0 + (b.y1 - b.y0) / 3); y < static_cast<int>(b.y1 - (b.y1 - b.y0) / 3); ++y) {
      for (int x = static_cast<int>(b.x0 + 4); x < static_cast<int>(b.x1 - 4); ++x) {
        const SDL_Color c = pixel(x, y);
        sum += (c.r + c.g + c.b) / 3.0;
        ++n;
      }
    }
    return n > 0 ? sum / n : 0.0;
  };
  const char* texts[] = {"MIN", "½ POT", "POT", "ALL IN"};
  std::vector<std::pair<std::string, Box>> around = {{"her stack", boxOf(player->stackText->object())},
                                                     {"raise", boxOf(player->raiseButton)}};
  for (int s : {1, 5}) around.push_back({"seat plate " + std::to_string(s), boxOf(seat(s)->object()->Find("Plate"))});
  for (int k = 0; k < 2; ++k) around.push_back({"her card", boxOf(view->cards->dealtCards2[static_cast<size_t>(k)].get())});
  for (int p = 0; p < RaisePresets::COUNT; ++p) {
    SceneObject* b = controls->presets->buttons[static_cast<size_t>(p)];
    TextLabel* label = widgets::ButtonLabel(b);
    SCOPED_TRACE(texts[p]);
    EXPECT_EQ(label->text, texts[p]);
    EXPECT_TRUE(label->ComputeLayout().fits);
    EXPECT_TRUE(inside(label->object(), b));
    for (const auto& [name, box] : around) EXPECT_FALSE(boxOf(b).within(box, 0)) << "lies on " << name;
  }
  const auto& bs = controls->presets->buttons;
  const double allowed = brightness(bs[RaisePresets::MIN]), dimmed = brightness(bs[RaisePresets::HALF_POT]);
  EXPECT_GT(allowed, 1.5 * dimmed) << allowed << " against " << dimmed;
  EXPECT_NEAR(brightness(bs[RaisePresets::POT]), dimmed, 0.2 * dimmed);
  EXPECT_NEAR(brightness(bs[RaisePresets::ALL_IN]), allowed, 0.2 * allowed);
}

// On a tall phone her seat (cards, stack, staged chips) comes down towards
// her controls at the foot of the screen: the room below her cards grows by a
// quarter of the height the screen has beyond 9:16, not by half of it, and
// nothing of hers goes under a control or off the screen.
TEST_F(TablePicture, OnATallPhoneHerSeatComesDownTowardsHerControls) {
  struct Shape {
    int w, h;
  };
  float roomAt916 = 0;  // world units below her cards on a 9:16 screen
  for (const Shape shape : {Shape{450, 800}, Shape{1080, 2340}, Shape{405, 900}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    Scenes::Reset();
    screen(shape.w, shape.h);  // as the scene starts
    build(7);
    game->placeButton(3);
    for (int s : {1, 2, 3, 4, 5}) bot->plan(s, {Game::CALL});
    startHand();
    ASSERT_TRUE(untilHeroOrEnd());
    ASSERT_TRUE(game->waitingForHero());
    frames(90);
    player->SetChips("RAISE", 6655000 - game->callLevel + game->investmentInStage[0], true);
    frames(2);
    draw();
    if (const char* dir = std::getenv("LUMI_SHOTS")) {
      IMG_SavePNG(surface, (std::string(dir) + "/tall_table_" + std::to_string(shape.w) + "x" + std::to_string(shape.h) + ".png").c_str());
    }

    std::vector<std::pair<std::string, Box>> hers;
    for (size_t k : {5u, 6u}) hers.push_back({"card", boxOf(view->cards->dealtCards2[k].get())});
    hers.push_back({"stack label", boxOf(player->stackText->object())});
    for (const Handle& h : player->chipsToPush2) hers.push_back({"staged chip", boxOf(h.get())});
    std::vector<std::pair<std::string, Box>> controlsShown;
    for (SceneObject* b : {player->foldButton, controls->actionButton, player->raiseButton, controls->leaveButton}) {
      controlsShown.push_back({b->name, boxOf(b)});
    }
    for (SceneObject* b : controls->presets->buttons) controlsShown.push_back({b->name, boxOf(b)});
    float cardsBottom = 0;
    for (const auto& [mine, a] : hers) {
      ASSERT_FALSE(a.empty()) << mine;
      EXPECT_GE(a.x0, 0) << mine;
      EXPECT_LE(a.x1, static_cast<float>(width)) << mine;
      EXPECT_LE(a.y1, static_cast<float>(height)) << mine;
      for (const auto& [control, b] : controlsShown) EXPECT_FALSE(a.within(b, 0)) << "her " << mine << " lies under " << control;
      if (mine == "card") cardsBottom = std::max(cardsBottom, a.y1);
    }
    // Her cards are drawn where their boxes say: the white face just above the foot.
    for (size_t k : {0u, 1u}) {
      const Box& card = hers[k].second;
      const SDL_Color face = pixel(static_cast<int>(card.x1) - 20, static_cast<int>(card.y1) - 8);
      EXPECT_GT(face.r + face.g + face.b, 600) << "card " << k;
    }
    const float perUnit = ScreenView(width, height).pixelsPerUnit();
    const float room = (static_cast<float>(height) - cardsBottom) / perUnit;
    const float extra = 7.2f * static_cast<float>(height) / static_cast<float>(width) - 12.8f;
    if (shape.w == 450) {
      roomAt916 = room;
    } else {
      EXPECT_NEAR(room - roomAt916, extra / 4, 0.05f);
    }
  }
}

}  // namespace
}  // namespace lumi
