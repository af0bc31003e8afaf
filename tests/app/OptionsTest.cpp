#include <gtest/gtest.h>

#include "app/Options.h"

namespace lumi::app {
namespace {

TEST(OptionsTest, ReadsEveryOption) {
  const auto r = ParseOptions({"--data-dir", "/tmp/x", "--app-id", "lumivale.ios.offline.poker.mtt", "--servers",
                               "127.0.0.1:20005,localhost", "--set", "points_key=abc", "--pref", "prefs_sound=1",
                               "--window", "540x960", "--screenshot", "a.png", "--scene", "DesktopTable", "--table", "3",
                               "--tournament", "4"});
  ASSERT_TRUE(r.options);
  const Options& o = *r.options;
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.appId, "lumivale.ios.offline.poker.mtt");
  EXPECT_EQ(o.servers, "127.0.0.1:20005,localhost");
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
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"}, {"--window"}, {"--window", "100x100"}, {"--window", "7x"}, {"--frames", "0"},
      {"--frames", "ten"}, {"--set", "=x"}, {"--pref", "novalue"}, {"--pref", "a=2147483648"}, {"--pref", "a=-2147483649"},
      {"--pref", "a=1.5"}, {"--pref", "a=1-2"}, {"--servers", "a,,b"}, {"--servers", "a;rm -rf"},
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

}  // namespace
}  // namespace lumi::app
