// lumipoker end to end: its command line, and screenshots drawn offscreen:
// the table playing its scripted first hand, and the showcase.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TestSupport.h"

namespace {

int run(const std::string& args, const std::string& environment = "") {
  const std::string command = environment + std::string(LUMIPOKER) + " " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs lumipoker with its debug log; returns the exit code and the log.
int runLogged(const std::string& args, std::string& log, const std::filesystem::path& dir) {
  const auto file = dir / "log.txt";
  const std::string command =
      "LUMI_LOG_LEVEL=debug " + std::string(LUMIPOKER) + " " + args + " >/dev/null 2>" + file.string();
  const int status = std::system(command.c_str());
  std::ifstream in(file);
  log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Picture {
 public:
  explicit Picture(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (loaded != nullptr) {
      surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(loaded);
    }
  }
  ~Picture() {
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool ok() const { return surface_ != nullptr; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  SDL_Color at(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // The share of pixels in a box that pass a test.
  template <typename F>
  double share(int x0, int y0, int x1, int y1, F test) const {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x, ++all) hits += test(at(x, y)) ? 1 : 0;
    }
    return all > 0 ? static_cast<double>(hits) / all : 0;
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

bool white(SDL_Color c) { return c.r > 215 && c.g > 215 && c.b > 205; }
bool felt(SDL_Color c) { return c.g > c.r + 25 && c.g > c.b + 10; }
bool red(SDL_Color c) { return c.r > 150 && c.g < 90 && c.b < 90; }
bool blue(SDL_Color c) { return c.b > 130 && c.r < 90; }
bool green(SDL_Color c) { return c.g > 120 && c.r < 90 && c.b < 120 && c.g > c.b + 30; }
bool dark(SDL_Color c) { return c.r < 40 && c.g < 40 && c.b < 40; }

// The felt's world units on the 450 by 800 window: 62.5 pixels each, the
// origin in the middle.
int sx(double x) { return 225 + static_cast<int>(x * 62.5); }
int sy(double y) { return 400 - static_cast<int>(y * 62.5); }

TEST(LumipokerTest, CommandLineExitCodes) {
  lumi::test::TempDir dir;
  EXPECT_EQ(run("--help"), 0);
  EXPECT_EQ(run("--frobnicate"), 2);
  EXPECT_EQ(run("--window 10x10"), 2);
  EXPECT_EQ(run("--scene NoSuchScene --frames 1 --screenshot " + (dir.path() / "x.png").string()), 1);
  // A preference given on the command line is stored in the data folder.
  EXPECT_EQ(run("--data-dir " + dir.path().string() + " --pref prefs_sound=1 --frames 2 --screenshot " +
                (dir.path() / "y.png").string()),
            0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "y.png"));

  // What cannot be done as asked is refused before anything starts.
  const std::string shot = " --frames 2 --screenshot " + (dir.path() / "z.png").string();
  std::ofstream(dir.path() / "a-file") << "not a folder";
  EXPECT_EQ(run("--data-dir " + (dir.path() / "a-file").string() + shot), 2);
  EXPECT_EQ(run("--data-dir " + (dir.path() / "a-file" / "below").string() + shot), 2);
  const std::string data = "--data-dir " + dir.path().string();
  EXPECT_EQ(run(data + " --set no.such.setting=1" + shot), 2);
  EXPECT_EQ(run(data + " --set table.number=9" + shot), 2);
  EXPECT_EQ(run(data + " --set ads.local.force_failure=sometimes" + shot), 2);
  EXPECT_EQ(run(data + " --pref prefs_sound=4294967297" + shot), 2);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "z.png"));

  // A folder where the preferences belong is set aside like a damaged file.
  const auto folderCase = dir.path() / "folder-case";
  std::filesystem::create_directories(folderCase / "prefs");
  EXPECT_EQ(run("--data-dir " + folderCase.string() + shot), 0);
  EXPECT_FALSE(std::filesystem::is_directory(folderCase / "prefs"));
  bool keptAside = false;
  for (const auto& entry : std::filesystem::directory_iterator(folderCase)) {
    keptAside = keptAside || (entry.path().filename().string().rfind("prefs.damaged-", 0) == 0 && entry.is_directory());
  }
  EXPECT_TRUE(keptAside);

  // Preferences that are there but cannot be read may hold the bankroll:
  // the game says so and does not start, rather than start from 1,000 and
  // save over them. (A link round in a circle: root reads a mode 000 file.)
  const auto unreadable = dir.path() / "unreadable-case";
  std::filesystem::create_directories(unreadable);
  std::filesystem::create_symlink("prefs", unreadable / "prefs");
  std::string log;
  EXPECT_EQ(runLogged("--data-dir " + unreadable.string() + shot, log, dir.path()), 1);
  EXPECT_NE(log.find("lumipoker: the preferences " + (unreadable / "prefs").string() + " cannot be read ("),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("the game does not start, so that they are not replaced"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_symlink(unreadable / "prefs"));
}

// A roster that cannot be read: the screen says the data could not be
// loaded, and a table asked for on the command line fails the run.
TEST(LumipokerTest, ARosterThatCannotBeReadOpensNoTable) {
  lumi::test::TempDir dir;
  const auto resources = dir.path() / "resources";
  std::filesystem::create_directories(resources);
  for (const auto& entry : std::filesystem::directory_iterator(LUMI_SOURCE_RESOURCES)) {
    if (entry.path().filename() != "roster.txt") std::filesystem::create_symlink(entry.path(), resources / entry.path().filename());
  }
  std::ofstream(resources / "roster.txt") << "cats\tcat_00\n";
  const std::string env = "LUMI_RESOURCES=" + resources.string() + " ";
  const std::string data = "--data-dir " + (dir.path() / "data").string();
  EXPECT_EQ(run(data + " --table 2 --frames 3 --screenshot " + (dir.path() / "t.png").string(), env), 1);
  EXPECT_EQ(run(data + "-good --table 2 --frames 3 --screenshot " + (dir.path() / "g.png").string()), 0);
  EXPECT_EQ(run(data + " --frames 3 --screenshot " + (dir.path() / "l.png").string(), env), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "t.png"));
}

// The strategy video's screen, ten seconds in: the decoded picture (felt,
// two cards dealt) fills the panel, with the red close box above it. The
// video starts once its decoder has opened it, which a loaded machine can
// take a few seconds of frames to do: the two cards stay to the end.
TEST(LumipokerTest, TheVideoScreenShowsTheDecodedVideo) {
  lumi::test::TempDir dir;
  const auto shot = dir.path() / "video.png";
  ASSERT_EQ(run("--data-dir " + dir.path().string() + " --scene Video --frames 300 --screenshot " + shot.string()), 0);
  Picture p(shot);
  ASSERT_TRUE(p.ok());
  EXPECT_GT(p.share(50, 440, 120, 560, felt), 0.9);
  EXPECT_GT(p.share(330, 440, 400, 560, felt), 0.9);
  EXPECT_GT(p.share(128, 275, 215, 400, white), 0.5);  // the ace
  EXPECT_GT(p.share(236, 275, 322, 400, white), 0.4);  // the king
  EXPECT_GT(p.share(405, 25, 425, 45, red), 0.3);      // the close box
  EXPECT_GT(p.share(0, 200, 20, 600, dark), 0.9);      // the panel beside the picture
}

// The table is what lumipoker opens; its first hand is scripted when it plays
// by itself, so frame counts land on known moments of it.
TEST(LumipokerTest, TheTableDealsBetsAndShowsDown) {
  lumi::test::TempDir dir;
  const auto betting = dir.path() / "betting.png";
  const auto showdown = dir.path() / "showdown.png";
  ASSERT_EQ(run("--data-dir " + dir.path().string() + " --table 1 --screenshot " + betting.string() + " --frames 1700"), 0);
  ASSERT_EQ(run("--data-dir " + (dir.path() / "again").string() + " --table 1 --screenshot " + showdown.string() +
                " --frames 1985"),
            0);
  {
    SCOPED_TRACE("the river's bets");
    Picture p(betting);
    ASSERT_TRUE(p.ok());
    EXPECT_GT(p.share(150, 430, 300, 470, felt), 0.6);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      const int cx = sx(1.3 * i - 2.6);
      EXPECT_GT(p.share(cx - 25, 350, cx + 25, 400, white), 0.35);
    }
    EXPECT_GT(p.share(40, 600, 100, 780, white), 0.45);  // the hero's cards
    // Pot piles and bets: red fives, blue tens, green quarters.
    EXPECT_GT(p.share(120, 230, 330, 300, red), 0.01);
    EXPECT_GT(p.share(120, 230, 330, 300, blue), 0.01);
    EXPECT_GT(p.share(120, 230, 330, 300, green), 0.01);
    // The top seat's name plate: white letters on a dark plate.
    const int nx = sx(-1.45), ny = sy(4.95 + 0.17);
    EXPECT_GT(p.share(nx - 30, ny - 8, nx + 30, ny + 8, white), 0.05);
    EXPECT_GT(p.share(nx - 30, ny - 8, nx + 30, ny + 8, dark), 0.3);
  }
  {
    SCOPED_TRACE("the showdown");
    Picture p(showdown);
    ASSERT_TRUE(p.ok());
    // The top seat's cards are turned up beside it.
    EXPECT_GT(p.share(sx(0.95) - 12, sy(4.7) - 20, sx(1.43) + 12, sy(4.7) + 20, white), 0.4);
    // The board message in white over its backdrop.
    EXPECT_GT(p.share(sx(-2), sy(-1.8) - 14, sx(2), sy(-1.8) + 14, white), 0.05);
    EXPECT_GT(p.share(sx(-2), sy(-1.8) - 14, sx(2), sy(-1.8) + 14, dark), 0.3);
    // The table waits: the blue new-hand control, the green replay above it.
    EXPECT_GT(p.share(310, 750, 410, 772, blue), 0.3);
    EXPECT_GT(p.share(310, 692, 410, 712, green), 0.3);
  }
}

// The tournament edition opens its lobby of five tournaments; the command
// line's tournament is entered from the bankroll as if tapped: the stats bar
// over the table, the prizes announced, the field in its files; a second
// start resumes it without announcing it again, and the lobby then dims the
// tournaments that cannot be entered.
TEST(LumipokerTest, TheTournamentEditionOpensItsLobbyAndItsTournament) {
  lumi::test::TempDir dir;
  const auto lobby = dir.path() / "lobby.png";
  const auto first = dir.path() / "first.png";
  const auto again = dir.path() / "again.png";
  const auto dimmed = dir.path() / "dimmed.png";
  const std::string common =
      "--data-dir " + dir.path().string() + " --app-id lumivale.android.offline.poker.mtt.texas.holdem --frames 40 ";
  ASSERT_EQ(run(common + "--screenshot " + lobby.string()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "mtt_stacks"));
  ASSERT_EQ(run(common + "--tournament 1 --screenshot " + first.string()), 0);
  // 3 bytes for the hero and 3 for each of tournament 1's 99 opponents.
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "mtt_stacks"), 300u);
  ASSERT_EQ(run(common + "--tournament 1 --screenshot " + again.string()), 0);
  ASSERT_EQ(run(common + "--screenshot " + dimmed.string()), 0);
  auto navy = [](SDL_Color c) { return std::abs(c.r - 20) < 12 && std::abs(c.g - 31) < 12 && std::abs(c.b - 56) < 14; };
  auto faded = [](SDL_Color c) { return c.r < 14 && c.g < 18 && c.b > 12 && c.b < 30; };
  auto gold = [](SDL_Color c) { return c.r > 200 && c.g > 160 && c.b < 150; };
  // The lobby's five controls, 106 pixels apart down its panel.
  auto controlY = [](int t) { return 230 + 106 * t; };
  {
    SCOPED_TRACE("the lobby");
    Picture p(lobby);
    ASSERT_TRUE(p.ok());
    // The bar above the panel asks for a pick in gold.
    EXPECT_GT(p.share(60, 16, 390, 80, navy), 0.5);
    EXPECT_GT(p.share(60, 16, 390, 80, gold), 0.05);
    for (int t = 0; t < 5; ++t) {
      SCOPED_TRACE(t);
      EXPECT_GT(p.share(32, controlY(t) - 30, 60, controlY(t) + 30, navy), 0.9);
      EXPECT_GT(p.share(60, controlY(t) - 40, 390, controlY(t) - 22, white), 0.05);
    }
  }
  {
    SCOPED_TRACE("dimmed");
    Picture p(dimmed);
    ASSERT_TRUE(p.ok());
    for (int t = 0; t < 5; ++t) {
      SCOPED_TRACE(t);
      EXPECT_GT(p.share(32, controlY(t) - 30, 60, controlY(t) + 30, t == 1 ? navy : faded), 0.9);
    }
  }
  {
    SCOPED_TRACE("resumed");
    Picture p(again);
    ASSERT_TRUE(p.ok());
    // The bar at the top centre with its gold place on the left; the leave
    // control in its corner stays clear.
    EXPECT_GT(p.share(200, 4, 300, 60, navy), 0.4);
    EXPECT_GT(p.share(85, 15, 160, 50, gold), 0.04);
    EXPECT_GT(p.share(15, 15, 50, 50, red), 0.1);
    // No prizes box the second time: the felt shows in the middle.
    EXPECT_LT(p.share(60, 320, 390, 420, dark), 0.2);
  }
  {
    SCOPED_TRACE("first");
    Picture p(first);
    ASSERT_TRUE(p.ok());
    // The prizes box over the table.
    EXPECT_GT(p.share(60, 320, 390, 420, white), 0.05);
    EXPECT_GT(p.share(60, 320, 390, 420, dark), 0.4);
  }
}

// Everybody all in from different stacks: when the last pot is paid the
// board keeps a summary of the main pot, both side pots and the bet nobody
// could call, over a dark panel in the middle of the felt.
TEST(LumipokerTest, ASidePotShowdownEndsOnItsSummary) {
  lumi::test::TempDir dir;
  const auto shot = dir.path() / "sidepot.png";
  std::string log;
  ASSERT_EQ(runLogged("--data-dir " + dir.path().string() + " --table 1 --set table.demo=sidepot --screenshot " +
                          shot.string() + " --frames 1640",
                      log, dir.path()),
            0);
  EXPECT_NE(log.find("showdown: Main pot $900: Max, Pair of Aces|Side pot 1 $750: Pierre, Pair of Kings|"
                     "Side pot 2 $800: You, Pair of Queens|Uncalled $300 returned to Rex"),
            std::string::npos)
      << log;
  Picture p(shot);
  ASSERT_TRUE(p.ok());
  // Four lines of white letters on the dark panel where the pot was.
  const int x0 = sx(-1.6), x1 = sx(1.6);
  int lines = 0;
  bool inLine = false;
  for (int y = sy(2.45); y < sy(1.25); ++y) {
    const bool letters = p.share(x0, y, x1, y + 1, white) > 0.02;
    if (letters && !inLine) ++lines;
    inLine = letters;
  }
  EXPECT_EQ(lines, 4);
  EXPECT_GT(p.share(x0, sy(2.45), x1, sy(1.25), dark), 0.4);
  // The main pot's winning hand is framed in gold: the jack on the board.
  const auto gold = [](SDL_Color c) { return c.r > 200 && c.g > 150 && c.b < 90; };
  const int left = sx(-2.6 - 0.575 * 1.07);  // the frame, outside the card's left edge
  EXPECT_GT(p.share(left, sy(0.387) - 40, left + 3, sy(0.387) + 40, gold), 0.6);
}

// Without a table the game opens the lobby; --scene opens any other screen.
TEST(LumipokerTest, TheLobbyAndTheOtherScreensRenderOffscreen) {
  lumi::test::TempDir dir;
  const auto lobby = dir.path() / "lobby.png";
  const auto options = dir.path() / "options.png";
  const auto menu = dir.path() / "menu.png";
  const std::string data = " --data-dir " + dir.path().string();
  ASSERT_EQ(run(data + " --screenshot " + lobby.string() + " --frames 20"), 0);
  ASSERT_EQ(run(data + " --scene Options --screenshot " + options.string() + " --frames 5"), 0);
  ASSERT_EQ(run(data + " --scene Menu --screenshot " + menu.string() + " --frames 5"), 0);
  const auto gold = [](SDL_Color c) { return c.r > 200 && c.g > 160 && c.b < 150; };
  {
    SCOPED_TRACE("the lobby");
    Picture p(lobby);
    ASSERT_TRUE(p.ok());
    EXPECT_GT(p.share(130, 25, 320, 55, gold), 0.1);  // the title
    EXPECT_GT(p.share(270, 255, 300, 295, felt), 0.5);  // table 1's green
    EXPECT_GT(p.share(30, 255, 60, 295, [](SDL_Color c) { return c.r > c.b + 50; }), 0.5);  // grandma's brown
  }
  {
    SCOPED_TRACE("the options");
    Picture p(options);
    ASSERT_TRUE(p.ok());
    EXPECT_GT(p.share(150, 30, 300, 60, gold), 0.1);
    EXPECT_GT(p.share(390, 30, 420, 60, red), 0.3);  // the close box
  }
  {
    SCOPED_TRACE("the menu");
    Picture p(menu);
    ASSERT_TRUE(p.ok());
    EXPECT_GT(p.share(100, 150, 150, 175, blue), 0.5);  // the first entry's pill
  }
}

}  // namespace

