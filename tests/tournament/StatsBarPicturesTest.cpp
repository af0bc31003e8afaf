// The tournament's stats bar on the phones of the web build (360x640 up to
// 430x932) and on a tablet, drawn by the game's renderer: at the table
// between the leave and last-hands controls, and over the lobby; its texts as
// its labels hold them, every line at the legible size or larger and inside
// the bar, the gold place and the white lines where they are drawn.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "TournamentFixture.h"
#include "platform/Device.h"
#include "platform/DrawList.h"
#include "platform/Scenes.h"
#include "support/LabelsFit.h"
#include "support/RenderedScreen.h"
#include "tournament/TournamentLobby.h"
#include "tournament/TournamentPanels.h"

namespace lumi::test {
namespace {

struct Extent {
  float top = 1e9f, bottom = -1e9f, left = 1e9f, right = -1e9f;
  bool inside(const Extent& o, float slack = 1) const {
    return top >= o.top - slack && bottom <= o.bottom + slack && left >= o.left - slack && right <= o.right + slack;
  }
};

class StatsBarPictures : public TournamentTest {
 protected:
  void TearDown() override {
    Scenes::Reset();
    screen.close();
    Device::SetScreen(450, 800, 1);
    TournamentTest::TearDown();
  }
  void open(int w, int h) {
    Scenes::Reset();
    screen.close();
    Device::SetScreen(w, h, 1);
    std::string error;
    ASSERT_TRUE(screen.open(w, h, &error)) << error;
    ScreenView(w, h).FitCanvases();
  }
  // Where an object's own rectangle is drawn (its sprite, or its label's box).
  Extent drawn(const SceneObject* o) const {
    Extent e;
    for (const DrawItem& item : DrawList::Build(ScreenView(screen.w, screen.h))) {
      if (item.object != o) continue;
      Vec2 corners[4];
      item.ScreenCorners(corners);
      for (Vec2 p : corners) {
        e.top = std::min(e.top, p.y);
        e.bottom = std::max(e.bottom, p.y);
        e.left = std::min(e.left, p.x);
        e.right = std::max(e.right, p.x);
      }
    }
    return e;
  }
  template <typename F>
  double share(const Extent& e, F test) const {
    int hits = 0, all = 0;
    for (float y = e.top + 1; y < e.bottom - 1; ++y) {
      for (float x = e.left + 1; x < e.right - 1; ++x, ++all) hits += test(screen.pixel({x, y})) ? 1 : 0;
    }
    return all > 0 ? static_cast<double>(hits) / all : 0;
  }
  void keep(const std::string& name) const {
    if (const char* to = std::getenv("LUMI_SHOT_DIR")) {
      IMG_SavePNG(screen.surface, (std::string(to) + "/" + name + "_" + std::to_string(screen.w) + "x" +
                                   std::to_string(screen.h) + ".png")
                                      .c_str());
    }
  }
  // Every line of the bar: at the legible size or larger, inside the bar,
  // its text in its colour.
  void expectLinesReadable(TournamentStats& stats) {
    const Extent bar = drawn(stats.bar);
    ASSERT_LT(bar.top, bar.bottom);
    for (TextLabel* label : {stats.rankLabel, stats.blindsLabel, stats.averageStackLabel, stats.blindsIncreaseLabel}) {
      SCOPED_TRACE(label->text);
      EXPECT_GE(CanvasFontSize(label), TextLabel::MIN_CANVAS_SIZE - 0.01f);
      const Extent box = drawn(label->object());
      EXPECT_TRUE(box.inside(bar)) << "the line leaves the bar";
      EXPECT_TRUE(label->ComputeLayout().fits) << "the text leaves its box";
      const bool gold = label == stats.rankLabel;
      EXPECT_GT(share(box, [gold](SDL_Color c) { return gold ? c.r > 200 && c.g > 160 && c.b < 150 : c.r > 200 && c.g > 200 && c.b > 200; }),
                0.02);
    }
    // The panel's navy just inside its top left corner.
    const SDL_Color fill = screen.pixel({bar.left + 4, bar.top + 4});
    EXPECT_LT(std::abs(fill.r - 20) + std::abs(fill.g - 31) + std::abs(fill.b - 56), 30);
  }

  RenderedScreen screen;
};

TEST_F(StatsBarPictures, AtTheTableAndOverTheLobbyOnPhonesAndATablet) {
  struct Figures {
    int tournament, level;
    std::vector<int> opponents;
    const char *rank, *blinds, *average;
  };
  std::vector<int> last(999, 0);
  last[0] = 999000;
  const Figures small{1, 1, std::vector<int>(99, 1000), "100 / 100", "Blinds: 1 / 2", "Average Stack: 1000"};
  const Figures largest{4, 50, last, "2 / 2", "Blinds: 100000 / 200000, Antes: 20000", "Average Stack: 500000"};
  struct Shape {
    int w, h;
  };
  for (const Shape shape : {Shape{360, 640}, Shape{393, 852}, Shape{430, 932}, Shape{768, 1024}}) {
    for (const Figures& f : {small, largest}) {
      SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + " " + f.blinds);
      open(shape.w, shape.h);
      Tournament::createTournament(f.tournament);
      Tournament::setBlinds(f.level);
      field(1000, f.opponents);
      Tournament::tableOpened();
      TournamentHud& hud = TournamentHud::Ensure();
      TournamentStats& stats = hud.stats;
      ScreenView(shape.w, shape.h).FitCanvases();

      // At the table.
      stats.refresh(true);
      hud.placeAtTable();
      screen.draw();
      EXPECT_EQ(stats.rankLabel->text, f.rank);
      EXPECT_EQ(stats.blindsLabel->text, f.blinds);
      EXPECT_EQ(stats.averageStackLabel->text, f.average);
      EXPECT_EQ(stats.blindsIncreaseLabel->text, "Blinds Increase In: 10:00");
      expectLinesReadable(stats);
      // Clear of the leave control (96 units in) and the last hands' (142 in),
      // and above the top seat, which a tall screen moves down.
      const Canvas& canvas = *stats.bar->parent()->Get<Canvas>();
      const float px = ScreenView(shape.w, shape.h).CanvasScale(canvas);
      const Extent bar = drawn(stats.bar);
      EXPECT_GE(bar.top, 0);
      EXPECT_GE(bar.left, 96 * px - 1);
      EXPECT_LE(bar.right, static_cast<float>(shape.w) - 142 * px + 1);
      const float beyond = std::max(0.0f, canvas.Size().y - canvas.Size().x * 16 / 9);
      EXPECT_LE(bar.bottom, (106 + beyond / 2) * px);
      keep(f.tournament == 4 ? "stats_table_largest" : "stats_table");

      // Over the lobby, in the gap above its panel (150 units).
      hud.placeAbove(150);
      screen.draw();
      expectLinesReadable(stats);
      const Extent above = drawn(stats.bar);
      EXPECT_GE(above.top, 0);
      EXPECT_LE(above.bottom, 150 * px);
      EXPECT_GE(above.left, 0);
      EXPECT_LE(above.right, static_cast<float>(shape.w));
      keep(f.tournament == 4 ? "stats_lobby_largest" : "stats_lobby");
      NetworkRequest::WaitForIdle(10000);
    }
  }
}

// The tournament lobby on a narrow phone and a tablet: its panel inside the
// screen's width, above its buttons, the stats bar in the gap above it.
TEST_F(StatsBarPictures, TheTournamentLobbyFitsANarrowPhoneAndATablet) {
  struct Shape {
    int w, h;
  };
  for (const Shape shape : {Shape{393, 852}, Shape{430, 932}, Shape{768, 1024}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    open(shape.w, shape.h);
    TournamentLobby::Register();
    ASSERT_TRUE(Scenes::LoadNow(TournamentLobby::SCENE));
    screen.draw(3);
    TournamentLobby* lobby = TournamentLobby::singleton();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->tournamentControls[4]->Find("Name")->Get<TextLabel>()->text, "1000-Player Tournament");
    const float w = static_cast<float>(shape.w);
    const Extent main = drawn(lobby->mainRT);
    EXPECT_GE(main.left, 0);
    EXPECT_LE(main.right, w);
    const Extent bar = drawn(TournamentHud::Ensure().stats.bar);
    EXPECT_LT(bar.bottom, main.top) << "the stats bar runs into the panel";
    for (const char* name : {"Cashier", "Menu"}) {
      const Extent b = drawn(Scenes::FindRoot(TournamentLobby::SCENE)->FindDeep(name));
      EXPECT_GT(b.top, main.bottom) << name << " covers the panel";
      EXPECT_GE(b.left, 0);
      EXPECT_LE(b.right, w);
    }
    for (SceneObject* control : lobby->tournamentControls) {
      const Extent c = drawn(control);
      EXPECT_TRUE(c.inside(main)) << control->name;
    }
    test::ExpectEveryLabelLegible(Scenes::FindRoot(TournamentLobby::SCENE));
    keep("tournament_lobby");
    NetworkRequest::WaitForIdle(10000);
  }
}

}  // namespace
}  // namespace lumi::test
