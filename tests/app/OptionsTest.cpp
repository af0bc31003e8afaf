/*
 * Checks the command line parser and the choice between window and terminal that follows from it.
 * The parser tests hand ParseOptions a list of arguments and look at its result, which holds
 * options on success and otherwise an exit code and a message. The front end test feeds parsed
 * options to ChooseFrontEnd, which also depends on environment variables, so that test saves the
 * variables, changes them for each case and puts them back at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/FrontEnd.h"
#include "app/Options.h"

namespace lumi::app {
namespace {

TEST(OptionsTest, ReadsEveryOption) {
  const auto r = ParseOptions({"--data-dir", "/tmp/x", "--app-id", "lumivale.ios.offline.poker.mtt", "--servers",
                               "127.0.0.1:20005,localhost", "--set", "points_key=abc", "--pref", "prefs_sound=1",
                               "--window", "540x960", "--screenshot", "a.png", "--scene", "DesktopTable", "--table", "3",
                               "--tournament", "4"});
  // Stops the test here on a failed parse, since the next line dereferences the optional.
  ASSERT_TRUE(r.options);
  const Options& o = *r.options;
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.appId, "lumivale.ios.offline.poker.mtt");
  EXPECT_EQ(o.servers, "127.0.0.1:20005,localhost");
  // A --set value stays one whole string, whereas a --pref value is split at the equals sign into
  // name and value.
  EXPECT_EQ(o.settings, std::vector<std::string>{"points_key=abc"});
  ASSERT_EQ(o.prefs.size(), 1u);
  EXPECT_EQ(o.prefs[0], (std::pair<std::string, std::string>{"prefs_sound", "1"}));
  EXPECT_EQ(o.windowWidth, 540);
  EXPECT_EQ(o.windowHeight, 960);
  EXPECT_EQ(o.frames, 60);  // a screenshot without a count takes one second
  EXPECT_EQ(o.scene, "DesktopTable");
  EXPECT_EQ(o.table, 3);
  EXPECT_EQ(o.tournament, 4);
}

TEST(OptionsTest, HelpExitsZeroAndBadInputExitsTwoWithUsage) {
  const auto help = ParseOptions({"--help"});
  EXPECT_FALSE(help.options);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.message.find("--screenshot"), std::string::npos);
  // Several rows sit just past a limit: 2147483648 and -2147483649 are one outside the 32-bit
  // signed range, and port 99999 exceeds 65535. One bad entry spoils a whole server list, as in
  // a:20005,b:0.
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"}, {"--window"}, {"--window", "100x100"}, {"--window", "7x"}, {"--frames", "0"},
      {"--frames", "ten"}, {"--set", "=x"}, {"--pref", "novalue"}, {"--pref", "a=2147483648"}, {"--pref", "a=-2147483649"},
      {"--pref", "a=1.5"}, {"--pref", "a=1-2"}, {"--servers", "a,,b"}, {"--servers", "a;rm -rf"},
      {"--servers", "127.0.0.1:99999"}, {"--servers", "a:20005,b:0"}, {"--servers", "a:"}, {"--servers", ":20005"},
      {"--benchmark", "-1"}, {"--table", "8"}, {"--table", "-1"},
      {"--tournament", "5"}, {"--tournament", "-1"}, {"extra"}};
  for (const auto& args : bad) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    const auto r = ParseOptions(args);
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.message.find("usage: lumipoker"), std::string::npos);
  }
}

// Where the game plays, by the command line and the environment. Without a
// display it is the terminal when stdin and stdout are one, else neither.
TEST(OptionsTest, TheFrontEndFollowsTheDisplayAndTheCommandLine) {
  // Worked out at run time, so the expectations hold both in a terminal and with redirected
  // output.
  const bool onTerminal = isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
  struct Case {
    std::vector<std::string> args;
    const char* display;
    const char* driver;
    bool terminal, possible;
  };
  const Case cases[] = {
      {{"--terminal"}, ":0", nullptr, true, true},
      {{"--screenshot", "a.png"}, nullptr, nullptr, false, true},
      {{}, nullptr, "dummy", false, true},
      // No X server answers there: the terminal when there is one.
      {{}, ":4242", nullptr, onTerminal, onTerminal},
      {{}, nullptr, nullptr, onTerminal, onTerminal},
  };
  const char* keep[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  // Copies are kept because setenv and unsetenv may invalidate the pointer getenv returned; had
  // tells an unset variable from an empty one.
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(keep[i]);
    had[i] = v != nullptr;
    saved[i] = v != nullptr ? v : "";
  }
  for (const Case& c : cases) {
    // Cleared for every case, or a Wayland session on the machine running the test could supply a
    // display the case does not expect.
    unsetenv("WAYLAND_DISPLAY");
    c.display != nullptr ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
    c.driver != nullptr ? setenv("SDL_VIDEODRIVER", c.driver, 1) : unsetenv("SDL_VIDEODRIVER");
    const auto parsed = ParseOptions(c.args);
    ASSERT_TRUE(parsed.options);
    const FrontEndChoice choice = ChooseFrontEnd(*parsed.options);
    EXPECT_EQ(choice.terminal, c.terminal) << choice.reason;
    EXPECT_EQ(choice.possible, c.possible) << choice.reason;
    EXPECT_FALSE(choice.reason.empty());
  }
  {
    // The stale display is named in the reason the player is given.
    unsetenv("SDL_VIDEODRIVER");
    setenv("DISPLAY", ":4242", 1);
    const FrontEndChoice stale = ChooseFrontEnd(*ParseOptions({}).options);
    EXPECT_NE(stale.reason.find("display :4242 does not answer ("), std::string::npos) << stale.reason;
    EXPECT_EQ(stale.fallback, onTerminal);
  }
  for (int i = 0; i < 3; ++i) had[i] ? setenv(keep[i], saved[i].c_str(), 1) : unsetenv(keep[i]);
  // The combination is refused, although --terminal alone parses in the first case above.
  EXPECT_EQ(ParseOptions({"--terminal", "--benchmark", "10"}).exitCode, 2);
}

}  // namespace
}  // namespace lumi::app
