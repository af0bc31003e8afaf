// The tournament's panels drawn by the game's renderer: each shows its exact
// texts in its labels, and the picture has the panel, its gold title and its
// white text where the layout puts them, all of the text inside its box.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "support/MemoryWallet.h"
#include "TournamentFixture.h"
#include "app/SdlRenderer.h"
#include "app/SdlText.h"
#include "platform/Components.h"
#include "platform/DrawList.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "lobby/Bankroll.h"
#include "tournament/TournamentLobby.h"
#include "tournament/TournamentPanels.h"

namespace lumi::test {
namespace {

// Draws the tournament's panels through the SDL renderer onto a 360 by 640 software surface, and
// judges both the label texts and the pixels. A test sets the tournament's static state, builds a
// panel under the canvas or loads the lobby scene, checks the texts, and calls draw before it
// looks at any pixel, since pixels are read straight from the surface. Colours are counted inside
// rectangles against a low limit instead of comparing whole images, so small changes in glyph
// shapes do not matter.
class PanelPictures : public TournamentTest {
 protected:
  static constexpr int W = 360, H = 640;
  void SetUp() override {
    TournamentTest::SetUp();
    fonts = std::make_shared<app::FontLibrary>();
    std::string error;
    ASSERT_TRUE(fonts->Load(&error)) << error;
    // The measurer shares its font library with the renderer, so lines are broken by the same
    // fonts that draw them. It has to be set before a panel computes its layout.
    TextMeasurer::Set(std::make_shared<app::SdlTextMeasurer>(fonts));
    // RGBA32 keeps the bytes in memory as red, green, blue, alpha on every byte order, which
    // pixel() relies on.
    surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    renderer = std::make_unique<app::SdlRenderer>(sdl, fonts, app::SdlRenderer::Drawing::SdlRenderer);
    SceneObject* cam = Scenes::CreateRoot("Camera");
    auto* camera = cam->Add<Camera>();
    camera->orthographicSize = 6.4f;
    // Black falls outside the gold, white and panel ranges, so bare screen adds nothing to a
    // count.
    camera->background = {0, 0, 0, 1};
    canvas = Scenes::CreateRoot("Canvas");
    canvas->Add<Canvas>();
  }
  void TearDown() override {
    // Each thing goes before what it stands on: the drawing wrapper before the SDL renderer it was
    // given, and that before the surface it draws into. Clearing the measurer keeps later tests
    // from measuring with these fonts.
    Scenes::Reset();
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    TextMeasurer::Set(nullptr);
    fonts.reset();
    TournamentTest::TearDown();
  }
  // Draws, and keeps the picture where LUMI_SHOT_DIR says.
  void draw(const std::string& name) {
    renderer->Draw(ScreenView(W, H));
    // SDL may hold drawing commands back in a batch; presenting flushes them, so the surface is
    // complete before pixel() reads it.
    SDL_RenderPresent(sdl);
    // With the variable unset no file is written, and the checks run the same.
    if (const char* to = std::getenv("LUMI_SHOT_DIR")) IMG_SavePNG(surface, (std::string(to) + "/" + name + ".png").c_str());
  }
  // Rows start pitch bytes apart, which can be more than W * 4, and a pixel takes four bytes. x
  // must be within 0 to 359 and y within 0 to 639.
  SDL_Color pixel(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // The right and bottom edges are excluded: (8, 8, 80, 62) covers 72 by 54 pixels.
  template <typename F>
  int count(int x0, int y0, int x1, int y1, F test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(pixel(x, y)) ? 1 : 0;
    return n;
  }
  // Gold needs blue below 150 and white needs it above 200, so no pixel counts as both.
  static bool gold(SDL_Color c) { return c.r > 200 && c.g > 160 && c.b < 150; }
  static bool white(SDL_Color c) { return c.r > 200 && c.g > 200 && c.b > 200; }
  // Matches the fill (20, 31, 56) to within 7 on each channel. The bytes become int before the
  // subtraction, so a darker channel gives a negative difference and does not wrap.
  static bool panel(SDL_Color c) { return std::abs(c.r - 20) < 8 && std::abs(c.g - 31) < 8 && std::abs(c.b - 56) < 8; }
  // Every line of every label beneath object fits its box.
  static void expectTextFits(const SceneObject* object) {
    // An inactive object ends the walk for everything beneath it, so hidden texts are not
    // measured.
    if (!object->activeSelf()) return;
    if (const auto* label = object->Get<TextLabel>(); label != nullptr && !label->text.empty()) {
      const Vec2 box = label->BoxSize();
      const auto layout = label->ComputeLayout();
      float height = 0;
      for (const auto& line : layout.lines) {
        height += line.height;
        // An empty line, like the one between the two paragraphs of the prizes text, adds its
        // height but has no first or last character to look up.
        if (line.charCount == 0) continue;
        const auto& first = layout.chars[static_cast<size_t>(line.firstChar)];
        const auto& last = layout.chars[static_cast<size_t>(line.firstChar + line.charCount - 1)];
        // The width runs from the first glyph's origin to the end of the last one's advance, so
        // the label's alignment does not affect it.
        EXPECT_LE(last.origin.x + last.advance - first.origin.x, box.x) << object->name << ": " << label->text;
      }
      EXPECT_LE(height, box.y) << object->name << ": " << label->text;
    }
    for (const auto& child : object->children()) expectTextFits(child.get());
  }
  // The result panels (620 by 560 at the centre): the panel, the title's
  // gold, and white text in both info bands.
  void expectResultPanel() {
    // The picture is at half the layout's scale, so the panel covers x 25 to 335 and y 180 to 460:
    // (40, 190) is on its fill and (10, 190) is left of it.
    EXPECT_TRUE(panel(pixel(40, 190))) << int(pixel(40, 190).r) << "," << int(pixel(40, 190).g);
    EXPECT_FALSE(panel(pixel(10, 190)));
    EXPECT_GT(count(40, 195, 320, 228, gold), 150);
    EXPECT_GT(count(40, 240, 320, 312, white), 300);
    EXPECT_GT(count(40, 315, 320, 388, white), 300);
  }

  // Gives the same y as the loop in the lobby test: control 2 is at 184 + 170 = 354, so its name
  // is looked for from 322 to 342.
  static int y2(int t) { return 184 + 85 * t; }
  std::shared_ptr<app::FontLibrary> fonts;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<app::SdlRenderer> renderer;
  SceneObject* canvas = nullptr;
};

TEST_F(PanelPictures, TheWinningsPanel) {
  Tournament::createTournament(0);
  std::vector<int> stacks(49, 0);
  stacks[4] = stacks[9] = 25000;
  field(0, stacks);
  TournamentMain::tournamentOver() = true;
  TournamentMain main;
  main.build(canvas);
  main.showResult();
  EXPECT_EQ(main.coinsInfo1Label->text, "You wound up placing 3rd\nin the tournament!");
  EXPECT_EQ(main.coinsInfo2Label->text, "3000 chips have been added to your bankroll.");
  draw("results_coins");
  expectResultPanel();
  expectTextFits(main.tournamentEndedCoins);
}

TEST_F(PanelPictures, TheNoWinningsPanel) {
  Tournament::createTournament(4);
  std::vector<int> stacks(999, 0);
  for (int k = 0; k < 110; ++k) stacks[static_cast<size_t>(k)] = 100;
  field(0, stacks);
  TournamentMain::tournamentOver() = true;
  TournamentMain main;
  main.build(canvas);
  main.showResult();
  EXPECT_EQ(main.noCoinsInfo1Label->text, "You wound up placing 111th\nin the tournament.");
  EXPECT_EQ(main.noCoinsInfo2Label->text,
            "In order to receive winnings from this tournament you would have had to rank at least 100th.");
  draw("results_no_coins");
  expectResultPanel();
  expectTextFits(main.tournamentEndedNoCoins);
}

TEST_F(PanelPictures, ThePrizesPanel) {
  Tournament::createTournament(2);
  TournamentPrizes prizes;
  prizes.build(canvas);
  prizes.showPrizes();
  EXPECT_EQ(prizes.tournamentPrizesInfo->text,
            "The top prize for the tournament you are in is 1000000 chips.\n\nThe other top 25 positions will be "
            "awarded prizes as well.");
  draw("prizes");
  // This panel has the size and place of the result panels, so the same pixel checks serve.
  expectResultPanel();
  expectTextFits(prizes.panel);
}

TEST_F(PanelPictures, TheStatsBar) {
  Tournament::createTournament(1);
  Tournament::setBlinds(9);
  field(2500, std::vector<int>(99, 990));
  Tournament::opponentStacks()[0] = 3000;
  Tournament::updateStats();
  clock->Advance(61);
  TournamentStats stats;
  stats.build(canvas);
  stats.refresh(true);
  EXPECT_EQ(stats.rankLabel->text, "2 / 100");
  EXPECT_EQ(stats.blindsLabel->text, "Blinds: 15 / 30, Antes: 3");
  EXPECT_EQ(stats.averageStackLabel->text, "Average Stack: 1025");
  EXPECT_EQ(stats.blindsIncreaseLabel->text, "Blinds Increase In: 08:59");
  draw("stats_bar");
  // The bar across the top (700 by 120, its top 10 below the screen's):
  // the gold place on its left, white lines on its right.
  EXPECT_TRUE(panel(pixel(180, 8)));
  EXPECT_FALSE(panel(pixel(180, 70)));
  EXPECT_GT(count(8, 8, 80, 62, gold), 80);
  EXPECT_EQ(count(100, 8, 350, 62, gold), 0);
  EXPECT_GT(count(100, 8, 350, 24, white), 100);
  EXPECT_GT(count(100, 46, 350, 62, white), 100);
  expectTextFits(stats.bar);
}

TEST_F(PanelPictures, TheTablesStatsBarFitsTheLargestFigures) {
  Tournament::createTournament(4);
  Tournament::setBlinds(50);
  std::vector<int> stacks(999, 0);
  stacks[0] = 999000;
  field(1000, stacks);
  // The bar as the table shows it.
  TournamentHud& hud = TournamentHud::Ensure();
  hud.placeAtTable();
  TournamentStats& stats = hud.stats;
  stats.refresh(true);
  EXPECT_EQ(stats.rankLabel->text, "2 / 2");
  EXPECT_EQ(stats.blindsLabel->text, "Blinds: 100000 / 200000, Antes: 20000");
  EXPECT_EQ(stats.averageStackLabel->text, "Average Stack: 500000");
  draw("stats_bar_table");
  // The narrow bar leaves the screen's top corners to the table's controls.
  EXPECT_FALSE(panel(pixel(40, 20)));
  EXPECT_TRUE(panel(pixel(70, 8)));
  EXPECT_FALSE(panel(pixel(291, 20))) << "the bar covers the last hands' control";
  EXPECT_FALSE(panel(pixel(46, 20))) << "the bar covers the leave control";
  EXPECT_GT(count(100, 4, 300, 20, white), 60);
  // No line drawn under the legible size: a line too long for the bar
  // wraps onto a second instead, and the bar holds it.
  for (TextLabel* label : {stats.rankLabel, stats.blindsLabel, stats.averageStackLabel, stats.blindsIncreaseLabel}) {
    EXPECT_GE(label->ComputeLayout().fontSize, TextLabel::MIN_CANVAS_SIZE) << label->text;
    EXPECT_LE(label->ComputeLayout().lines.size(), label == stats.blindsLabel ? 2u : 1u) << label->text;
  }
  expectTextFits(stats.bar);
}


TEST_F(PanelPictures, TheTournamentLobby) {
  TournamentLobby::Register();
  Tournament::createTournament(2);
  field(1000, std::vector<int>(249, 1000));
  Tournament::opponentStacks()[0] = 0;
  Tournament::playerStack() = 2000;
  Tournament::saveStacks();
  Tournament::updateStats();
  test::storeBankroll(12000);
  ASSERT_TRUE(Scenes::LoadNow(TournamentLobby::SCENE));
  // Past the new blinds' grow and settle.
  frames(30);
  TournamentLobby* lobby = TournamentLobby::singleton();
  ASSERT_NE(lobby, nullptr);
  TournamentStats& stats = TournamentHud::Ensure().stats;
  EXPECT_EQ(stats.rankLabel->text, "1 / 249");
  EXPECT_EQ(stats.blindsLabel->text, "Blinds: 1 / 2");
  EXPECT_EQ(stats.blindsIncreaseLabel->text, "Your Stack: 2000");
  EXPECT_EQ(lobby->entryLabels[2]->text, "You are playing: tap to resume");
  EXPECT_EQ(lobby->entryLabels[4]->text, "Entry: 1000000 chips");
  EXPECT_EQ(lobby->bankrollLabel->text, "Bankroll: 12000 chips");
  draw("tournament_lobby");
  // The bar in the gap above the main panel (75 units from the top, grown
  // by a fifth): its fill, the gold place on its left.
  EXPECT_TRUE(panel(pixel(50, 14)));
  EXPECT_TRUE(panel(pixel(310, 60)));
  EXPECT_FALSE(panel(pixel(20, 37)));
  EXPECT_GT(count(40, 20, 110, 55, gold), 40);
  // The five controls down the panel, each 85 pixels below the last; the
  // running one bright, the others dimmed, every one with its white name.
  for (int t = 0; t < 5; ++t) {
    const int y = 184 + 85 * t;
    EXPECT_EQ(panel(pixel(26, y)), t == 2) << t;
    EXPECT_GT(count(40, y - 32, 320, y - 12, [](SDL_Color c) { return c.r > 80 && c.r == c.g && c.g == c.b; }), 60)
        << t;
  }
  EXPECT_GT(count(40, y2(2) - 32, 320, y2(2) - 12, white), 150);
  EXPECT_GT(count(60, 122, 300, 140, white), 150);
  expectTextFits(Scenes::FindRoot(TournamentLobby::SCENE));
  expectTextFits(stats.bar);
}

}  // namespace
}  // namespace lumi::test
