// The review screens as they are drawn: the last hands' rows with her
// result in green or red, and a replayed showdown with the cards that were
// shown turned up.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>

#include "ReviewFixture.h"
#include "app/SdlRenderer.h"
#include "app/SdlText.h"
#include "platform/Device.h"
#include "platform/DrawList.h"
#include "review/HandReplay.h"
#include "review/LastHandsScreen.h"
#include "review/StatisticsScreen.h"
#include "engine/BankrollHistory.h"
#include "engine/PlayerStats.h"
#include "table/CardAnimator.h"
#include "table/GameBoard.h"

namespace lumi {
namespace {

class ReviewPicture : public test::ReviewTest {
 protected:
  void SetUp() override {
    ReviewTest::SetUp();
    fonts = std::make_shared<app::FontLibrary>();
    std::string error;
    ASSERT_TRUE(fonts->Load(&error)) << error;
    TextMeasurer::Set(std::make_shared<app::SdlTextMeasurer>(fonts));
    PointerInput::Main().SetScreen(W, H, 1);
    Device::SetScreen(W, H, 1);
    surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
    renderer = std::make_unique<app::SdlRenderer>(sdl, fonts, app::SdlRenderer::Drawing::Composed);
  }
  void TearDown() override {
    Scenes::Reset();
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    TextMeasurer::Set(nullptr);
    fonts.reset();
    ReviewTest::TearDown();
  }
  // Draws the screen; the picture is kept in the test's folder to look at.
  void draw(const char* keep = nullptr) {
    const ScreenView view(W, H);
    view.FitCanvases();
    renderer->Draw(view);
    SDL_RenderPresent(sdl);
    if (keep != nullptr) SDL_SaveBMP(surface, (dir->path() / keep).string().c_str());
  }
  SDL_Color pixel(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(surface->pixels) + std::clamp(y, 0, H - 1) * surface->pitch;
    Uint32 v = 0;
    std::memcpy(&v, row + std::clamp(x, 0, W - 1) * 4, 4);
    return {static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v), 255};
  }
  struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  };
  // Where an object is drawn (its sprite or its label's rectangle).
  Box boxOf(const SceneObject* o) const {
    Box b;
    for (const DrawItem& item : DrawList::Build(ScreenView(W, H))) {
      if (item.object != o) continue;
      Vec2 c[4];
      item.ScreenCorners(c);
      for (Vec2 p : c) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
      }
    }
    return b;
  }
  // Pixels in the box that pass the test.
  int count(const Box& b, const std::function<bool(SDL_Color)>& test) const {
    int n = 0;
    for (int y = static_cast<int>(b.y0); y < static_cast<int>(b.y1); ++y) {
      for (int x = static_cast<int>(b.x0); x < static_cast<int>(b.x1); ++x) n += test(pixel(x, y)) ? 1 : 0;
    }
    return n;
  }
  static bool green(SDL_Color c) { return c.g > 150 && c.g > c.r + 50; }
  static bool red(SDL_Color c) { return c.r > 150 && c.r > c.g + 50; }
  static bool white(SDL_Color c) { return c.r > 225 && c.g > 225 && c.b > 225; }

  static constexpr int W = 450, H = 800;
  std::shared_ptr<app::FontLibrary> fonts;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<app::SdlRenderer> renderer;
};

TEST_F(ReviewPicture, TheLastHandsShowHerResultInGreenOrRed) {
  writeDay("2026-12-23", test::foldedHand(5));
  writeDay("2026-12-24", test::SIDE_POT_HAND);
  review::LastHandsScreen::Register();
  Scenes::LoadNow(review::LastHandsScreen::SCENE);
  frames(3);
  draw("last_hands.bmp");
  SceneObject* root = Scenes::FindRoot(review::LastHandsScreen::SCENE);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Find("Canvas/Title")->Get<TextLabel>()->text, "Last Hands");
  auto* screen = root->Find("Canvas/Scroller")->Get<review::LastHandsScreen>();
  ASSERT_EQ(screen->scroller->currentCells.size(), 2u);
  EXPECT_EQ(screen->notice->text, "");
  const std::string expected[2][3] = {{"+$100", "K♠ K♦", "pot $1200"}, {"-$10", "10♥ 9♥", "pot $25"}};
  for (size_t row = 0; row < 2; ++row) {
    SceneObject* cell = screen->scroller->currentCells[row];
    SCOPED_TRACE(expected[row][0]);
    EXPECT_EQ(cell->Find("Result")->Get<TextLabel>()->text, expected[row][0]);
    EXPECT_EQ(cell->Find("Cards")->Get<TextLabel>()->text, expected[row][1]);
    EXPECT_EQ(cell->Find("Pot")->Get<TextLabel>()->text, expected[row][2]);
    const Box result = boxOf(cell->Find("Result"));
    const bool won = row == 0;
    EXPECT_GT(count(result, won ? green : red), 30);
    EXPECT_EQ(count(result, won ? red : green), 0);
    // The hand reads in white on the row.
    EXPECT_GT(count(boxOf(cell->Find("Cards")), white), 30);
  }
}

TEST_F(ReviewPicture, AReplayedShowdownTurnsUpTheCardsThatWereShown) {
  writeDay("2026-12-24", test::SIDE_POT_HAND);
  build(1);
  auto* screen = review::LastHandsScreen::OpenOver();
  frames(2);
  screen->Choose(0);
  frames(2);
  auto* replay = Scenes::FindRoot(review::HandReplay::ROOT)->Get<review::HandReplay>();
  while (replay->Next()) {
  }
  ASSERT_TRUE(until([&] { return replay->Idle() && replay->view->Idle(); }, 3000));
  frames(30);
  draw("replay.bmp");
  EXPECT_EQ(replay->streetText->text, "SHOWDOWN");
  EXPECT_EQ(replay->handText->text, "Replay of hand #7");
  EXPECT_EQ(replay->view->controls->tableInfo->text, "Table 1  ·  Blinds $5/$10");
  // Seat 1's aces and seat 2's queens face up: a card's face is mostly white.
  for (int seat : {1, 2}) {
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE("seat " + std::to_string(seat) + " card " + std::to_string(k));
      const Box b = boxOf(replay->view->cards->dealtCards2[static_cast<size_t>(5 + 2 * seat + k)].get());
      const float area = (b.x1 - b.x0) * (b.y1 - b.y0);
      ASSERT_GT(area, 100);
      EXPECT_GT(count(b, white), 0.3f * area);
    }
  }
}

// The figures read as the history says, and the plot is her chips at a
// glance: the highest bar reaches the top of the plot, the lowest stays
// near its floor, each bar drawn in gold.
TEST_F(ReviewPicture, TheStatisticsReadTheirFiguresAndPlotHerChips) {
  writeDay("2026-12-23", test::foldedHand(5) + test::foldedHand(6));
  writeDay("2026-12-24", test::SIDE_POT_HAND + test::stolenHand(8));
  int64_t t = 0;
  for (int64_t chips : {1000, 1200, 900, 1500, 400, 800}) {
    clock->SetLocalTicks(Clock::TICKS_AT_UNIX_EPOCH + ++t * Clock::TICKS_PER_SECOND);
    BankrollHistory::Record(chips);
  }
  PlayerStats::state().preflopActions = {"1", "0", "2", "1", "0", "0", "2", "0", "1", "0"};
  PlayerStats::state().persist = true;
  PlayerStats::Save();
  PlayerStats::state().persist = false;
  PlayerStats::state().preflopActions.clear();
  review::StatisticsScreen::Register();
  Scenes::LoadNow(review::StatisticsScreen::SCENE);
  frames(3);
  draw("statistics.bmp");
  auto* screen = Scenes::FindRoot(review::StatisticsScreen::SCENE)->Get<review::StatisticsScreen>();
  const std::pair<const char*, const char*> figures[] = {
      {"Hands played", "4"},    {"VPIP", "50%"}, {"PFR", "20%"}, {"Won at showdown", "1"}, {"Won without showdown", "1"},
      {"Biggest pot won", "$1200"}};
  for (const auto& [name, value] : figures) {
    ASSERT_NE(screen->Figure(name), nullptr) << name;
    EXPECT_EQ(screen->Figure(name)->text, value) << name;
  }
  ASSERT_EQ(screen->tableLines.size(), 2u);
  EXPECT_EQ(screen->tableLines[0]->text, "-$5");
  EXPECT_EQ(screen->tableLines[1]->text, "+$100");
  EXPECT_EQ(screen->plotNow->text, "Now $800");
  EXPECT_EQ(screen->plotHigh->text, "High $1500");
  EXPECT_EQ(screen->plotLow->text, "Low $400");

  ASSERT_EQ(screen->bars.size(), 6u);
  const Box plot = boxOf(screen->plot);
  // The top of the gold in the middle of a bar's column, as a share of the plot's height from its bottom.
  const auto reach = [&](size_t bar) {
    const Box b = boxOf(screen->bars[bar]);
    const int x = static_cast<int>((b.x0 + b.x1) / 2);
    for (int y = static_cast<int>(plot.y0); y < static_cast<int>(plot.y1); ++y) {
      const SDL_Color c = pixel(x, y);
      if (c.r > 200 && c.g > 170 && c.b < 150) return (plot.y1 - static_cast<float>(y)) / (plot.y1 - plot.y0);
    }
    return 0.0f;
  };
  EXPECT_GT(reach(3), 0.8f);   // 1500, the highest
  EXPECT_LT(reach(4), 0.25f);  // 400, the lowest
  EXPECT_GT(reach(4), 0.05f);  // still there
  EXPECT_GT(reach(5), reach(4));
  EXPECT_LT(reach(5), reach(1));
}

}  // namespace
}  // namespace lumi
