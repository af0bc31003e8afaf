// The lobby's screens as they are drawn with the game's fonts: their texts
// (read from the screens' labels), every label inside its box on the lines
// it is meant for, and the colours where the player looks for them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "support/MemoryWallet.h"
#include "LobbyFixture.h"
#include "league/LeagueRanking.h"
#include "league/Networking.h"
#include "league/protocol/LeagueProtocol.h"
#include "lobby/LobbyWidgets.h"
#include "platform/DataFolder.h"
#include "platform/DrawList.h"
#include "platform/FrameLoop.h"
#include "platform/Util.h"
#include "support/LabelsFit.h"
#include "support/RenderedScreen.h"
#include "ui/Iris.h"

namespace lumi {
namespace {

class ScreensPicture : public test::LobbyTest {
 protected:
  int W = 450, H = 800;
  void SetUp() override {
    LobbyTest::SetUp();
    shownBefore = {Device::ScreenWidth(), Device::ScreenHeight()};
    Device::SetScreen(W, H, 1);
    std::string error;
    ASSERT_TRUE(screen.open(W, H, &error)) << error;
  }
  void TearDown() override {
    Scenes::Reset();
    screen.close();
    Device::SetScreen(shownBefore.first, shownBefore.second, 1);
    LobbyTest::TearDown();
  }
  // Another screen, before the scene is built.
  void resize(int w, int h) {
    W = w;
    H = h;
    Device::SetScreen(w, h, 1);
    screen.close();
    std::string error;
    ASSERT_TRUE(screen.open(W, H, &error)) << error;
  }
  // Where an object's picture is drawn: top, bottom, left and right in pixels.
  struct Extent {
    float top = 1e9f, bottom = -1e9f, left = 1e9f, right = -1e9f;
  };
  Extent drawn(const std::string& name) { return drawn(find(name)); }
  Extent drawn(const SceneObject* o) {
    Extent e;
    for (const DrawItem& item : DrawList::Build(ScreenView(W, H))) {
      if (item.object != o || item.kind != DrawItem::Kind::Sprite) continue;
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
  void show(SceneId scene) {
    ASSERT_TRUE(Scenes::LoadNow(scene));
    screen.draw(4);
  }
  SDL_Color pixel(Vec2 at) const { return screen.pixel(at); }
  SDL_Color at(const std::string& name, Vec2 offset = {0, 0}) {
    SceneObject* o = find(name);
    EXPECT_NE(o, nullptr) << name;
    return o != nullptr ? pixel(PointerInput::Main().ScreenPositionOf(o) + offset) : SDL_Color{};
  }
  // The share of a box around an object's centre in a colour.
  template <typename F>
  double share(const std::string& name, float halfWidth, float halfHeight, F test) {
    const Vec2 c = PointerInput::Main().ScreenPositionOf(find(name));
    int hits = 0, all = 0;
    for (float y = c.y - halfHeight; y < c.y + halfHeight; ++y) {
      for (float x = c.x - halfWidth; x < c.x + halfWidth; ++x, ++all) hits += test(pixel({x, y})) ? 1 : 0;
    }
    return all > 0 ? static_cast<double>(hits) / all : 0;
  }
  // Every label of the screen fits its box: no more lines than fit its height.
  void everyLabelFits() {
    for (SceneObject* root : Scenes::Roots()) {
      if (!root->persistent) test::ExpectEveryLabelFits(root);
    }
  }

  test::RenderedScreen screen;
  std::pair<int, int> shownBefore;
};

bool gold(SDL_Color c) { return c.r > 200 && c.g > 160 && c.b < 150; }
bool white(SDL_Color c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// The notice of a saved game that could not be read, over the lobby at
// start: the long path of the kept copy wraps inside the alert's box.
TEST_F(ScreensPicture, TheDamagedSavedGameNotice) {
  clock->SetLocal(2026, 12, 24, 6, 0, 1);
  const auto file = DataFolder::Path() / "prefs";
  std::ofstream(file, std::ios::binary) << "lumivale-prefs 1\ni\tBANKROLL\t52000";
  Prefs::Use(std::make_shared<Prefs>(file));
  ASSERT_TRUE(Scenes::LoadNow(Tables::SCENE));
  screen.draw(20);
  ASSERT_TRUE(Iris::alertVisible());
  Iris& alert = Iris::Get();
  EXPECT_EQ(alert.title->text, "Saved Game Damaged");
  EXPECT_EQ(alert.message->text,
            "Your saved game could not be read, so it starts again with 1,000 chips. The damaged file was kept as "
            "prefs.damaged-20261224T060001Z in " + DataFolder::Path().string() + ".");
  test::ExpectEveryLabelFits(alert.metaUI);
  for (const auto& ch : alert.message->ComputeLayout().chars) {
    EXPECT_LE(std::abs(ch.origin.x) + ch.advance, alert.body->Size().x / 2);
  }
  // The box is drawn, dark, and the lobby beneath is darkened, not hidden.
  const SDL_Color box = pixel(PointerInput::Main().ScreenPositionOf(alert.message->object()) + Vec2{-120, 0});
  EXPECT_LT(box.r + box.g + box.b, 120) << "the box is not dark";
  const SDL_Color beneath = pixel({10, 10});
  EXPECT_LT(beneath.r + beneath.g + beneath.b, 3 * 160) << "the lobby beneath is not darkened";
}

TEST_F(ScreensPicture, TheLobby) {
  test::storeBankroll(123456);
  show(Tables::SCENE);
  EXPECT_EQ(text("Title"), "Lumivale Poker");
  EXPECT_EQ(text("Bankroll"), "Bankroll: 123456 chips");
  everyLabelFits();
  // The big blinds of the high tables on one line each, at a readable size.
  for (int t : {5, 6, 7}) {
    const auto* blinds = find("Table" + std::to_string(t))->Find("Blinds")->Get<TextLabel>();
    EXPECT_EQ(lobbyui::LinesOf(blinds), 1) << blinds->text;
    EXPECT_GE(blinds->fontSize, 24) << blinds->text;
  }
  EXPECT_GT(share("Title", 100, 12, gold), 0.1);
  EXPECT_GT(share("Bankroll", 100, 8, white), 0.1);
  // Each table in its cloth: grandma's brown, table 1 green, table 2 blue, table 3 red.
  const SDL_Color g = at("Table0", {-70, 0}), t1 = at("Table1", {-85, 0}), t2 = at("Table2", {-85, 0}), t3 = at("Table3", {-85, 0});
  EXPECT_GT(g.r, g.b + 50);
  EXPECT_GT(t1.g, t1.r + 40);
  EXPECT_GT(t2.b, t2.r + 50);
  EXPECT_GT(t3.r, t3.g + 50);
  // Grandma's three cookies, golden brown.
  for (int i = 1; i <= 3; ++i) {
    const SDL_Color c = at("Cookie" + std::to_string(i), {6, -6});
    EXPECT_GT(c.r, c.b + 60) << i;
    EXPECT_GT(c.r, 120) << i;
  }
}

TEST_F(ScreensPicture, TheMenuOptionsAndRankings) {
  show(Menu::SCENE);
  EXPECT_EQ(text("Title"), "Menu");
  EXPECT_EQ(widgets::ButtonLabel(find("Video"))->text, "STRATEGY VIDEO");
  everyLabelFits();
  const SDL_Color pill = at("Options", {-100, 0});
  EXPECT_GT(pill.b, pill.r + 40) << "the entries are blue pills";
  const SDL_Color close = at("RedCloseBox", {-8, 0});
  EXPECT_GT(close.r, close.g + 80);

  prefs->SetInt("prefs_sound", 1);
  show(OptionsScreen::SCENE);
  EXPECT_EQ(text("Title"), "Options");
  EXPECT_EQ(text("Row1"), "Sounds");
  everyLabelFits();
  const SDL_Color on = at("prefs_sound_0", {-50, 0}), off = at("prefs_sound_1", {-50, 0});
  EXPECT_GT(off.g, off.r + 40) << "the chosen value is green";
  EXPECT_LT(std::abs(on.r - on.b), 40) << "the others are grey";

  show(RankingsScreen::SCENE);
  EXPECT_EQ(text("Standings"), RankingsScreen::NO_USERNAME);
  everyLabelFits();
  EXPECT_GT(share("Standings", 200, 100, white), 0.01);
}

TEST_F(ScreensPicture, StartUp) {
  show(GameStartup::SCENE);
  EXPECT_EQ(text("Title"), "Lumivale Poker");
  EXPECT_GT(share("Title", 120, 15, gold), 0.1);
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST_F(ScreensPicture, TheLobbysLeagueBarWithItsNeighbours) {
  Util::VariableSeenFirstTime("LEAGUE_INTRO");
  Util::VariableSeenFirstTime("new poker servers_7");
  prefs->SetString("USERNAME", "heroine");
  prefs->SetString("UserPointsLong", "500");
  protocol::Standings s;
  s.title = "Amateur\nLeague Mid";
  s.secondsLeft = 3 * 86400;
  s.rows = {{0, "Amy", 800}, {0, "bob", 100}};
  Message m;
  m.writeByte(Networking::SUCCESS);
  m.writeBytes(protocol::encodeStandings(s));
  Message reply(m.returnBytes());
  LeagueRanking::SyncStats0(reply);
  // Just answered: no request goes out while the picture is taken.
  LeagueRanking::state().lastStatsUpdateTime = Util::NowInSeconds();
  show(Tables::SCENE);
  everyLabelFits();
  EXPECT_EQ(text("rankText"), "2nd");
  EXPECT_EQ(text("heroPoints"), "500 points");
  EXPECT_EQ(text("nameAbove"), "Amy");
  EXPECT_EQ(text("pointsAbove"), "+300");
  EXPECT_EQ(text("nameBelow"), "bob");
  EXPECT_EQ(text("initialBelow"), "b");
  EXPECT_EQ(text("leagueTitle"), "Amateur\nLeague Mid");
  // The bar lies between the bankroll and the first row of tables.
  const float barY = PointerInput::Main().ScreenPositionOf(find("leagueInfoBar")).y;
  EXPECT_GT(barY, PointerInput::Main().ScreenPositionOf(find("Bankroll")).y);
  EXPECT_LT(barY, PointerInput::Main().ScreenPositionOf(find("Table1")).y);
  // Each neighbour's disc in the colour its name picks, the title in gold, the rank in white.
  for (const char* disc : {"circleAbove", "circleBelow"}) {
    const Color want = find(disc)->Get<Sprite>()->color;
    const SDL_Color got = at(disc, {-12, -12});
    EXPECT_NEAR(got.r, want.r * 255, 12) << disc;
    EXPECT_NEAR(got.g, want.g * 255, 12) << disc;
    EXPECT_NEAR(got.b, want.b * 255, 12) << disc;
  }
  EXPECT_NE(find("circleAbove")->Get<Sprite>()->color, find("circleBelow")->Get<Sprite>()->color);
  EXPECT_GT(share("leagueTitle", 60, 20, gold), 0.08);
  EXPECT_GT(share("rankText", 40, 18, white), 0.1);
}

TEST_F(ScreensPicture, TheLeaguesIntroductionInTheBarsPlace) {
  show(Tables::SCENE);
  everyLabelFits();
  SceneObject* intro = find("leagueOnboarding");
  ASSERT_NE(intro, nullptr);
  EXPECT_TRUE(intro->activeSelf());
  EXPECT_EQ(intro->Find("Title")->Get<TextLabel>()->text, "New: Leagues!");
  EXPECT_FALSE(find("leagueInfoBar")->activeSelf());
  // The tables stay in view beneath it.
  EXPECT_GT(share("Title", 100, 12, gold), 0.1);
  const SDL_Color table1 = at("Table1", {-90, 30});
  EXPECT_GT(table1.g, table1.r + 40);
}

// On a tall phone and on a tablet the league's bar stays in its band:
// below the bankroll, above the first tables, inside the screen's width; on
// a tablet at three quarters of a phone's size. Its screens fill the screen.
TEST_F(ScreensPicture, TheLeagueBarKeepsItsBandOnATallPhoneAndATablet) {
  struct Shape {
    int w, h;
  };
  float phoneBar = 0;  // the bar's height in canvas units at 9:16
  for (const Shape shape : {Shape{450, 800}, Shape{405, 900}, Shape{768, 1024}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    Scenes::Reset();
    resize(shape.w, shape.h);
    show(Tables::SCENE);
    // The introduction at the first start, the call to join after it: the bar's place either way.
    Extent bar = drawn("leagueOnboarding");
    if (bar.top > bar.bottom) bar = drawn("callToAction");
    const Extent table = drawn("Table1");
    ASSERT_LT(bar.top, bar.bottom);
    // Some of the bankroll's text is still drawn, and the title's gold.
    EXPECT_GT(share("Bankroll", 100, 8, white), 0.1);
    EXPECT_GT(share("Title", 100, 12, gold), 0.1);
    EXPECT_GT(bar.top, PointerInput::Main().ScreenPositionOf(find("Bankroll")).y + 8);
    EXPECT_LT(bar.bottom, table.top);
    EXPECT_GE(bar.left, 4);
    EXPECT_LE(bar.right, static_cast<float>(W) - 4);
    // Just outside the bar's edge the lobby's background shows, just inside the panel's fill.
    const float midY = (bar.top + bar.bottom) / 2;
    const SDL_Color outside = pixel({std::max(bar.left - 3, 0.0f), midY}), inside = pixel({bar.left + 6, midY});
    EXPECT_NE(outside.r + outside.g * 256 + outside.b * 65536, inside.r + inside.g * 256 + inside.b * 65536);
    const float canvasScale = ScreenView(W, H).CanvasScale(*find("leagueOnboarding")->GetInParents<Canvas>());
    const float height = (bar.bottom - bar.top) / canvasScale;
    if (shape.w == 450) phoneBar = height;
    if (shape.w == 768) {
      EXPECT_NEAR(height / phoneBar, 0.75f, 0.02f) << "the tablet's scale";
    } else if (shape.w == 405) {
      EXPECT_NEAR(height / phoneBar, 1.0f, 0.02f);
    }

    // Its screens fill the screen: the name screen's close control is wholly in sight.
    ASSERT_NE(LeagueRanking::singleton(), nullptr);
    LeagueRanking::singleton()->OpenSignup();
    screen.draw(2);
    const SceneObject* close = LeagueRanking::singleton()->leagueOnboardingCanvas->Find("Close");
    ASSERT_NE(close, nullptr);
    const Extent box = drawn(close);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.right, static_cast<float>(W));
    // Between the arms of its cross, below the middle.
    const SDL_Color red = pixel({(box.left + box.right) / 2, box.top + (box.bottom - box.top) * 0.8f});
    EXPECT_GT(red.r, red.g + 60) << "the red close control";
  }
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

// The lobby on the phones of the web build (360x640 up to 430x932) and on a
// tablet: its texts as its labels hold them, every table and button inside
// the screen's width, the league's bar clear of the first row, the rows
// clear of each other and of the buttons, every label at a legible size, and
// each part in its colour where it is drawn.
TEST_F(ScreensPicture, TheLobbyFitsPhonesAndATablet) {
  struct Shape {
    int w, h;
  };
  const char* blinds[] = {"1¢/2¢", "$5/$10", "$10/$20", "$50/$100", "$100/$200", "$1000/$2000", "$10.0k/$20.0k", "$100k/$200k"};
  const char* buyIns[] = {"", "Buy-in $500", "Buy-in $1000", "Buy-in $5000", "Buy-in $10.0k", "Buy-in $100k", "Buy-in $1.0M",
                          "Buy-in $10.0M"};
  for (const Shape shape : {Shape{360, 640}, Shape{393, 852}, Shape{430, 932}, Shape{768, 1024}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    Scenes::Reset();
    resize(shape.w, shape.h);
    // Signed up, with standings: the league's bar in its band.
    Util::VariableSeenFirstTime("LEAGUE_INTRO");
    Util::VariableSeenFirstTime("new poker servers_7");
    prefs->SetString("USERNAME", "heroine");
    prefs->SetString("UserPointsLong", "500");
    protocol::Standings s;
    s.title = "Amateur\nLeague Mid";
    s.secondsLeft = 3 * 86400;
    s.rows = {{0, "Amy", 800}, {0, "bob", 100}};
    Message m;
    m.writeByte(Networking::SUCCESS);
    m.writeBytes(protocol::encodeStandings(s));
    Message reply(m.returnBytes());
    LeagueRanking::SyncStats0(reply);
    LeagueRanking::state().lastStatsUpdateTime = Util::NowInSeconds();
    test::storeBankroll(123456);
    show(Tables::SCENE);

    EXPECT_EQ(text("Title"), "Lumivale Poker");
    EXPECT_EQ(text("Bankroll"), "Bankroll: 123456 chips");
    EXPECT_EQ(text("rankText"), "2nd");
    EXPECT_EQ(text("nameAbove"), "Amy");
    for (int t = 0; t < 8; ++t) {
      SceneObject* table = find("Table" + std::to_string(t));
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->Find("Name")->Get<TextLabel>()->text, t == 0 ? "Grandma's Table" : "Table " + std::to_string(t));
      EXPECT_EQ(table->Find("Blinds")->Get<TextLabel>()->text, blinds[t]);
      if (t > 0) {
        EXPECT_EQ(table->Find("BuyIn")->Get<TextLabel>()->text, buyIns[t]);
      }
      EXPECT_EQ(lobbyui::LinesOf(table->Find("Blinds")->Get<TextLabel>()), 1) << t;
    }
    EXPECT_EQ(widgets::ButtonLabel(find("Cashier"))->text, "CASHIER");
    EXPECT_EQ(widgets::ButtonLabel(find("Rankings"))->text, "RANKINGS");
    EXPECT_EQ(widgets::ButtonLabel(find("Menu"))->text, "MENU");
    everyLabelFits();
    // The league bar on a tablet is drawn at the design's three quarters of
    // its size (below); every other label at the legible size or larger.
    const bool tablet = shape.w == 768;
    for (SceneObject* root : Scenes::Roots()) {
      if (!root->persistent) test::ExpectEveryLabelLegible(root, tablet ? "LeaguePanel" : "");
    }

    const float w = static_cast<float>(W), h = static_cast<float>(H);
    const Extent bar = drawn("leagueInfoBar");
    ASSERT_LT(bar.top, bar.bottom);
    EXPECT_GT(bar.top, PointerInput::Main().ScreenPositionOf(find("Bankroll")).y + 6);
    EXPECT_GE(bar.left, 0);
    EXPECT_LE(bar.right, w);
    Extent rows[4];
    for (int t = 0; t < 8; ++t) {
      SCOPED_TRACE(t);
      const Extent e = drawn("Table" + std::to_string(t));
      EXPECT_GE(e.left, 4) << "off the left edge";
      EXPECT_LE(e.right, w - 4) << "off the right edge";
      rows[t / 2] = e;
      // The table's cloth just inside its left edge, beside its texts.
      const SDL_Color c = pixel({e.left + 8, (e.top + e.bottom) / 2});
      const Color want = find("Table" + std::to_string(t))->Get<Sprite>()->color;
      EXPECT_NEAR(c.r, want.r * 255, 14);
      EXPECT_NEAR(c.g, want.g * 255, 14);
      EXPECT_NEAR(c.b, want.b * 255, 14);
    }
    EXPECT_GT(rows[0].top, bar.bottom + 4) << "the league's bar runs into the first row";
    for (int r = 1; r < 4; ++r) {
      EXPECT_GT(rows[r].top, rows[r - 1].bottom + 4) << "row " << r;
    }
    // Between the bar and the first row the room's dark shows.
    const SDL_Color between = pixel({w / 2, (bar.bottom + rows[0].top) / 2});
    EXPECT_LT(between.r + between.g + between.b, 90);
    float lastRight = -1;
    for (const char* name : {"Cashier", "Rankings", "Menu"}) {
      SCOPED_TRACE(name);
      const Extent b = drawn(name);
      EXPECT_GE(b.left, 4);
      EXPECT_LE(b.right, w - 4);
      EXPECT_GT(b.left, lastRight);
      EXPECT_GT(b.top, rows[3].bottom + 4) << "the buttons cover the last row";
      EXPECT_LE(b.bottom, h);
      lastRight = b.right;
      EXPECT_GT(share(name, 12, 4, white), 0.05) << "its white label";
    }
    // Cashier green, rankings amber, menu blue (beside their labels).
    const SDL_Color cashier = at("Cashier", {0, -12});
    EXPECT_GT(cashier.g, cashier.r + 30);
    const SDL_Color menu = at("Menu", {0, -12});
    EXPECT_GT(menu.b, menu.r + 40);
    const SDL_Color rankings = at("Rankings", {0, -12});
    EXPECT_GT(rankings.r, rankings.b + 60);
    // A tablet shows the tables at three quarters of a phone's size.
    const float canvasScale = ScreenView(W, H).CanvasScale(*find("Table1")->GetInParents<Canvas>());
    EXPECT_NEAR((rows[0].bottom - rows[0].top) / canvasScale, tablet ? 135.0f : 180.0f, 2.0f);
    if (const char* to = std::getenv("LUMI_SHOT_DIR")) {
      IMG_SavePNG(screen.surface, (std::string(to) + "/lobby_" + std::to_string(W) + "x" + std::to_string(H) + ".png").c_str());
    }
  }
}

}  // namespace
}  // namespace lumi
