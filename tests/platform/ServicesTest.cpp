/*
 * Exercises the services around the game: resource lookup, outgoing links, the app services'
 * start, the device identifier and checked command-line settings. The fixture builds a small
 * resource tree in the test's own folder and points the resource root at it for the length of a
 * test. Other tests look into the data folder to see what was stored. The resource root, the app
 * services and the settings are shared by the process, so the tests put them into a known state
 * before relying on them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/AppServices.h"
#include "platform/DataFolder.h"
#include "platform/Device.h"
#include "platform/FrameLoop.h"
#include "platform/Links.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/Util.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

class ServicesTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Read before the root is changed, so that TearDown can put it back for the tests that follow.
    previousRoot = Resources::Root();
    root = dir->path() / "res";
    std::filesystem::create_directories(root / "charts");
    std::filesystem::create_directories(root / "Poker_Resources");
    std::ofstream(root / "charts" / "BTN.txt") << "0.5\t1";
    // The length is given because the data begins with zero bytes; without it the string would end
    // at the first one and the file would be empty.
    std::ofstream(root / "Poker_Resources" / "ranges_22m.bytes", std::ios::binary) << std::string("\0\0\0\x2A\x07", 5);
    // Lies one level above the resource root, where the paths that climb out with ".." lead.
    std::ofstream(dir->path() / "secret") << "nope";
    Resources::SetRoot(root);
  }
  void TearDown() override {
    Resources::SetRoot(previousRoot);
    WorldTest::TearDown();
  }
  std::filesystem::path root, previousRoot;
};

TEST_F(ServicesTest, ResourcesByNameWithFallback) {
  EXPECT_EQ(*Util::LoadResourceString("charts/BTN"), "0.5\t1");
  // The file sits in Poker_Resources, so the plain lookup by bare name misses it and only the Util
  // version falls back to that folder.
  EXPECT_FALSE(Resources::LoadBytes("ranges_22m").has_value());
  auto bytes = Util::LoadResourceBytes("ranges_22m");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), 5u);
  auto message = Util::LoadResourceMessage("ranges_22m");
  ASSERT_TRUE(message.has_value());
  // A message starts reading after its first four bytes, so the next byte is the fifth one
  // written, 7.
  EXPECT_EQ(message->index, 4);
  EXPECT_EQ(message->readByte(), 7);
  EXPECT_FALSE(Util::LoadResourceString("ranges_22m").has_value());  // no fallback for text
  EXPECT_FALSE(Util::LoadResourceBytes("missing").has_value());
  EXPECT_FALSE(Util::LoadResourceMessage("missing").has_value());
  // Climbing out directly, an absolute path, climbing out through a folder that exists, and an
  // empty name are all refused.
  for (const char* outside : {"../secret", "/etc/passwd", "charts/../../secret", ""}) {
    EXPECT_FALSE(Resources::LoadBytes(outside).has_value()) << outside;
  }
}

TEST_F(ServicesTest, LinksOnlyOpenWebStoreAndMailAddresses) {
  Links::Recorder recorder;
  EXPECT_TRUE(Links::Open("https://lumivale.example/poker"));
  EXPECT_TRUE(Links::Open("mailto:help@lumivale.example"));
  EXPECT_TRUE(Links::Open("market://details?id=zuba.android.TexasHoldem"));
  EXPECT_TRUE(Links::Open("itms-apps://itunes.apple.com/app/id1"));
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "-x https://a", "https://a b", "", "smb://host/share"}) {
    EXPECT_FALSE(Links::Open(bad)) << bad;
  }
  // The store schemes are turned into ordinary web addresses before they are opened. Comparing the
  // whole list also shows that none of the refused addresses got through.
  EXPECT_EQ(recorder.opened(), (std::vector<std::string>{"https://lumivale.example/poker", "mailto:help@lumivale.example",
                                                         "https://play.google.com/store/apps/details?id=zuba.android.TexasHoldem",
                                                         "https://itunes.apple.com/app/id1"}));
}

TEST_F(ServicesTest, AppServicesCompleteOnALaterFrameAndCountStarts) {
  AppServices::Reset();
  bool called = false, ok = false;
  AppServices::Initialize("production", [&](bool success, const std::string&) {
    called = true;
    ok = success;
  });
  EXPECT_FALSE(called);
  // The callback writes to local variables by reference, so the frame that delivers it has to run
  // while they still exist.
  frames(1);
  EXPECT_TRUE(called);
  EXPECT_TRUE(ok);
  EXPECT_EQ(AppServices::state(), AppServices::State::Initialized);
  EXPECT_EQ(AppServices::launchCount(), 1);
  const std::string install = AppServices::installId();
  // A missing callback is accepted. The start is counted within the call itself, before another
  // frame runs, while the install id stays the same.
  AppServices::Initialize("production", nullptr);
  EXPECT_EQ(AppServices::launchCount(), 2);
  EXPECT_EQ(AppServices::installId(), install);

  std::string error;
  // A malformed environment name ends in the Failed state even though earlier starts succeeded,
  // and the reason reaches the callback.
  AppServices::Initialize("Prod Env!", [&](bool success, const std::string& e) {
    ok = success;
    error = e;
  });
  frames(1);
  EXPECT_FALSE(ok);
  EXPECT_EQ(AppServices::state(), AppServices::State::Failed);
  EXPECT_NE(error.find("environment"), std::string::npos);
}

TEST_F(ServicesTest, DeviceIdentifierIsMadeOnceAndKept) {
  const std::string id = Device::UniqueIdentifier();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(Device::UniqueIdentifier(), id);
  std::ifstream in(DataFolder::Path() / "device-id");
  std::string stored;
  in >> stored;
  EXPECT_EQ(stored, id);
}

TEST_F(ServicesTest, FoldersWhereTheRecordsBelongAreSetAsideAndTheRecordsMadeAfresh) {
  // Puts a folder where each record file should be. The "x" inside keeps it from being empty, so a
  // simple remove would fail on it.
  for (const char* name : {"device-id", "app-services"}) std::filesystem::create_directories(DataFolder::Path() / name / "x");
  const std::string id = Device::UniqueIdentifier();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_TRUE(std::filesystem::is_regular_file(DataFolder::Path() / "device-id"));
  AppServices::Reset();
  bool ok = false;
  AppServices::Initialize("production", [&](bool success, const std::string&) { ok = success; });
  frames(1);
  EXPECT_TRUE(ok);
  // The count starts again at 1, since there was no earlier record to read.
  EXPECT_EQ(AppServices::launchCount(), 1);
  int asideFolders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DataFolder::Path())) {
    // Counts only folders with the ".damaged-" mark in their name; one for each of the two records
    // is expected.
    asideFolders += entry.is_directory() && entry.path().filename().string().find(".damaged-") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(asideFolders, 2);
}

TEST_F(ServicesTest, CommandLineSettingsMustBeKnownAndOfTheirForm) {
  using Form = Settings::Form;
  Settings::SetDefault("test.count", "3", Form::Integer(0, 10));
  Settings::SetDefault("test.mode", "on", Form::OneOf({"on", "off"}));
  Settings::SetDefault("test.name", "x");
  Settings::SetDefault("test.key", "42", Form::Integer(0, 100));
  // Both ends of a range are allowed (10 is taken, 11 is not), blanks around the "=" are ignored,
  // choices are case-sensitive, and a setting declared without a form takes any text.
  const struct {
    const char* assignment;
    const char* refusal;  // "" when taken
  } cases[] = {
      {"test.count=10", ""},
      {"test.count = 0", ""},
      {"test.count=11", "\"test.count\" wants a whole number from 0 to 10, not \"11\""},
      {"test.count=99999999999999999999", "\"test.count\" wants a whole number from 0 to 10, not \"99999999999999999999\""},
      {"test.count=2.5", "\"test.count\" wants a whole number from 0 to 10, not \"2.5\""},
      {"test.count=", "\"test.count\" wants a whole number from 0 to 10, not \"\""},
      {"test.mode=off", ""},
      {"test.mode=OFF", "\"test.mode\" wants one of on, off, not \"OFF\""},
      {"test.name=anything at all", ""},
      {"test.nosuch=1", "there is no setting \"test.nosuch\""},
      {"test.key=abc", "\"test.key\" wants a whole number from 0 to 100"},  // a key's value is never shown
      {"=1", "wants KEY=VALUE, not \"=1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    // Drops what the previous case set, so every assignment is judged from the defaults.
    Settings::Reset();
    std::string error;
    // An empty refusal stands for success, so the result and the error text are checked against
    // the same column.
    EXPECT_EQ(Settings::OverrideChecked(c.assignment, &error), c.refusal[0] == '\0');
    EXPECT_EQ(error, c.refusal);
  }
  Settings::Reset();
  // The error pointer is optional; a refusal is still reported through the result.
  EXPECT_FALSE(Settings::OverrideChecked("test.count=11", nullptr));
  EXPECT_EQ(Settings::Get("test.count"), "3");  // a refused value changes nothing
  // Every setting the game declares is known without being used first.
  for (const char* key : {"ads.local.fill_percent", "purchases.local.store"}) EXPECT_TRUE(Settings::Known(key)) << key;
}

}  // namespace
}  // namespace lumi
