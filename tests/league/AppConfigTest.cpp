/*
 * Checks how the app's configuration is picked from the application identifier and from server
 * replies. The reply tests write a reply with the protocol writers, copy its bytes into a fresh
 * Message so that reading starts at the front, and pass that to AppConfig's readers or to
 * Networking's handlers. Results are then read back from the shared AppConfig::params() and from
 * prefs, where experiment draws, the username and the account secret live. That state outlasts a
 * single reply, so the fixture and several loops reset it before the next one.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "LeagueTestSupport.h"
#include "engine/AppConfig.h"
#include "league/Networking.h"
#include "league/protocol/LeagueProtocol.h"
#include "platform/Prefs.h"

namespace lumi {
namespace {

using protocol::RemoteParams;

class AppConfigTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    AppConfig::ResetToDefaults();
  }
  // Undoes what the tests change globally: without this the last identifier tried and the
  // overridden SDK key would leak into later tests. It runs before the base class takes its world
  // down.
  void TearDown() override {
    AppConfig::ResetToDefaults();
    Device::SetApplicationIdentifier(Device::DEFAULT_APPLICATION_IDENTIFIER);
    Settings::Reset();
    WorldTest::TearDown();
  }
  // Gives the bare parameter block with no status byte in front, which is the form AppConfig's
  // readers take. Replies for Networking's handlers need the status written first.
  static Message classic(const RemoteParams& p) {
    Message m;
    protocol::writeClassicParams(m, p);
    return Message(m.returnBytes());
  }
  static Message tournament(const RemoteParams& p) {
    Message m;
    protocol::writeTournamentParams(m, p);
    return Message(m.returnBytes());
  }
};

TEST_F(AppConfigTest, TheApplicationIdentifierPicksEditionPlatformAndAdUnit) {
  struct Case {
    const char* id;
    bool classic, android;
  };
  const Case cases[] = {
      {AppConfig::ANDROID_CLASSIC, true, true},
      {AppConfig::IOS_CLASSIC, true, false},
      {AppConfig::ANDROID_MTT, false, true},
      {AppConfig::IOS_MTT, false, false},
      {"lumivale.ios.Poker", false, false},
  };
  std::set<std::string> units;
  for (const auto& c : cases) {
    Device::SetApplicationIdentifier(c.id);
    EXPECT_EQ(AppConfig::usingClassic(), c.classic) << c.id;
    EXPECT_EQ(AppConfig::usingMTT(), !c.classic) << c.id;
    EXPECT_EQ(AppConfig::usingAndroid(), c.android) << c.id;
    const std::string unit = AppConfig::adUnitId();
    // This identifier matches none of the four constants: it counts as tournament and not Android,
    // and gets an empty ad unit instead of 16 hex digits.
    if (std::string(c.id) == "lumivale.ios.Poker") {
      EXPECT_EQ(unit, "");
    } else {
      EXPECT_EQ(unit.size(), 16u) << c.id;
      EXPECT_EQ(unit.find_first_not_of("0123456789abcdefABCDEF"), std::string::npos) << unit;
      units.insert(unit);
    }
  }
  // The set drops duplicates, so a size of 4 proves that no two known identifiers share an ad
  // unit.
  EXPECT_EQ(units.size(), 4u);
  const std::string key = AppConfig::adSdkKey();
  EXPECT_EQ(key.size(), 86u);
  EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"), std::string::npos);
  EXPECT_TRUE(Settings::IsSecret("ads.sdk_key"));
  Settings::Override("ads.sdk_key", "deployment-key");
  EXPECT_EQ(AppConfig::adSdkKey(), "deployment-key");
}

TEST_F(AppConfigTest, ClassicExperimentDrawsOncePerInstallAndOverridesTheReply) {
  RemoteParams p;
  p.experimentNum = 41;
  // 9 lies outside the draw's range of 0 to 3, so it can't be mistaken for a drawn value if the
  // reply wins by mistake.
  p.initialRaiseAmount = 9;
  p.newRulesBot = 1;
  p.iosDownloadLink = "https://example.com/mtt";
  Message reply = classic(p);
  AppConfig::ReadClassicParamsFromServer(reply);
  // The fallback of -1 makes the next assertion fail when no draw was stored.
  const int drawn = prefs->GetInt("initialRaiseAmountv2", -1);
  ASSERT_GE(drawn, 0);
  ASSERT_LE(drawn, 3);
  EXPECT_EQ(AppConfig::params().initialRaiseAmount, drawn);
  EXPECT_EQ(AppConfig::params().experimentVariation, drawn);
  EXPECT_EQ(AppConfig::params().experimentVariationID, "41_" + std::to_string(drawn));
  EXPECT_EQ(AppConfig::params().newRulesBot, 1);
  EXPECT_EQ(AppConfig::params().iosDownloadLink, "https://example.com/mtt");
  EXPECT_TRUE(AppConfig::params().loaded);

  // The next start reuses the stored draw.
  AppConfig::ResetToDefaults();
  // Stands in for an earlier draw. The reply still says 9, so the 2 and the ID 41_2 below have to
  // come from prefs.
  prefs->SetInt("initialRaiseAmountv2", 2);
  Message again = classic(p);
  AppConfig::ReadClassicParamsFromServer(again);
  EXPECT_EQ(AppConfig::params().initialRaiseAmount, 2);
  EXPECT_EQ(AppConfig::params().experimentVariationID, "41_2");
}

TEST_F(AppConfigTest, EachExperimentNumberAppliesItsParameter) {
  struct Case {
    bool classicReply;
    int experiment;
    // These pointers are taken once, before the loop, so they hold only while ResetToDefaults
    // refills the object behind params() and doesn't replace it.
    int* parameter;
    const char* name;
    // Draws run from 0 to choices - 1: with 4 choices the stored draw is 3, and experiment 41
    // gives the ID 41_3.
    int choices;
  };
  const Case cases[] = {
      {true, 41, &AppConfig::params().initialRaiseAmount, "initialRaiseAmount", 4},
      {true, 42, &AppConfig::params().newAIVariation, "newAIVariation", 4},
      {true, 43, &AppConfig::params().newAIVariation2, "newAIVariation2", 2},
      {false, 1, &AppConfig::params().newRulesBot, "newRulesBot", 3},
      {false, 2, &AppConfig::params().largerBetOnTurn, "largerBetOnTurn", 3},
      {false, 3, &AppConfig::params().allInOnRiver, "allInOnRiver", 3},
      {false, 4, &AppConfig::params().adjustToUserPFR, "adjustToUserPFR", 3},
      {false, 5, &AppConfig::params().looserPlay, "looserPlay", 3},
      {false, 7, &AppConfig::params().newAIVariation, "newAIVariation", 4},
      {false, 8, &AppConfig::params().newAIVariation2, "newAIVariation2", 2},
  };
  for (const auto& c : cases) {
    AppConfig::ResetToDefaults();
    // Two cases can share a prefs key, as 42 and 7 do with newAIVariationv2, so earlier draws are
    // cleared first.
    prefs->DeleteAll();
    // A stored draw of the last choice makes the outcome certain.
    prefs->SetInt(std::string(c.name) + "v2", c.choices - 1);
    RemoteParams p;
    p.experimentNum = c.experiment;
    Message reply = c.classicReply ? classic(p) : tournament(p);
    if (c.classicReply) {
      AppConfig::ReadClassicParamsFromServer(reply);
    } else {
      AppConfig::ReadTournamentParamsFromServer(reply);
    }
    EXPECT_EQ(*c.parameter, c.choices - 1) << c.experiment;
    EXPECT_EQ(AppConfig::params().experimentVariationID, std::to_string(c.experiment) + "_" + std::to_string(c.choices - 1));
  }
}

TEST_F(AppConfigTest, ANumberWithoutAnExperimentTakesTheReplyAsItIs) {
  for (int experiment : {6, 41}) {
    AppConfig::ResetToDefaults();
    RemoteParams p;
    p.experimentNum = experiment;
    p.newRulesBot = 2;
    p.looserPlay = 1;
    p.newAIVariation = 3;
    Message reply = tournament(p);  // 41 is a classic experiment only
    AppConfig::ReadTournamentParamsFromServer(reply);
    EXPECT_EQ(AppConfig::params().experimentNum, experiment);
    EXPECT_EQ(AppConfig::params().newRulesBot, 2);
    EXPECT_EQ(AppConfig::params().looserPlay, 1);
    EXPECT_EQ(AppConfig::params().newAIVariation, 3);
    EXPECT_EQ(AppConfig::params().experimentVariation, 15);
    EXPECT_EQ(AppConfig::params().experimentVariationID, "0_0");
    // The 2 is newRulesBot and the 1 is looserPlay; the newAIVariation of 3 doesn't appear in the
    // string.
    EXPECT_EQ(AppConfig::ReturnConfigString(), "200010");
  }
  // With no experiment to apply, nothing may be drawn or stored.
  EXPECT_EQ(prefs->size(), 0u);
}

TEST_F(AppConfigTest, AReplyCutShortChangesNothing) {
  RemoteParams p;
  p.experimentNum = 43;
  p.newRulesBot = 2;
  p.iosDownloadMessage = "a message long enough to be cut";
  Message whole;
  protocol::writeClassicParams(whole, p);
  const Bytes bytes = whole.returnBytes();
  // Keeps the first 88 bytes. The full block must be at least that long, or the iterator range
  // would run past its end.
  Message cut(Bytes(bytes.begin(), bytes.begin() + 2 + 68 + 8 + 10));
  // Parameters must be published only after the whole reply has been read: a partial read may not
  // leave 43 in experimentNum or 2 in newRulesBot.
  EXPECT_THROW(AppConfig::ReadClassicParamsFromServer(cut), std::out_of_range);
  EXPECT_EQ(AppConfig::params().experimentNum, 0);
  EXPECT_EQ(AppConfig::params().newRulesBot, 0);
  EXPECT_EQ(AppConfig::params().iosDownloadMessage, "");
  EXPECT_FALSE(AppConfig::params().loaded);
  EXPECT_EQ(AppConfig::ReturnConfigString(), "000000");
}

TEST_F(AppConfigTest, OnlyAGoodStatusLetsAReplyIn) {
  RemoteParams p;
  // Tournament experiment 5 draws looserPlay only, so newRulesBot still arrives as sent and can be
  // checked below.
  p.experimentNum = 5;
  p.newRulesBot = 1;
  for (int status : {0, 1, 99}) {
    AppConfig::ResetToDefaults();
    Message m;
    m.writeByte(status);
    protocol::writeTournamentParams(m, p);
    Message reply(m.returnBytes());
    Networking::TournamentParams0(reply);
    EXPECT_EQ(AppConfig::params().loaded, status == 99) << status;
    EXPECT_EQ(AppConfig::params().newRulesBot, status == 99 ? 1 : 0) << status;
  }
  AppConfig::ResetToDefaults();
  // Not even a status byte is there. The handler has to absorb this, where the reader called
  // directly throws on a short reply.
  Message empty(Bytes{});
  Networking::AppStarted0(empty);
  EXPECT_FALSE(AppConfig::params().loaded);
  EXPECT_EQ(AppConfig::params().experimentNum, 0);
}

// A secret rides on the app start's reply for an account that has none yet;
// any other string there is not one to keep.
TEST_F(AppConfigTest, AnAppStartReplyGivesASecretOnlyOfTheIssuedFormAndOnlyToAGameWithout) {
  // Both secrets have the accepted form, 64 lowercase hex digits, so in the second case only the
  // one already held can cause the refusal.
  const std::string issued(64, 'a');
  const std::string other = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  struct Case {
    const char* what;
    std::string held;
    std::string sent;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"none held, the issued form", "", other, other},
      {"one held", issued, other, issued},
      {"4 MiB", "", std::string(4 << 20, 'a'), ""},
      {"a digit short", "", other.substr(1), ""},
      {"a digit over", "", other + "0", ""},
      {"upper case", "", std::string(64, 'A'), ""},
      {"not hex", "", std::string(63, 'a') + "g", ""},
      {"a zero byte", "", std::string(63, 'a') + std::string(1, '\0'), ""},
  };
  for (const Case& c : cases) {
    AppConfig::ResetToDefaults();
    prefs->SetString("USERNAME", "Alice");
    if (c.held.empty()) {
      prefs->DeleteKey(Networking::SECRET_PREF);
    } else {
      prefs->SetString(Networking::SECRET_PREF, c.held);
    }
    Message m;
    m.writeByte(Networking::SUCCESS);
    protocol::writeClassicParams(m, RemoteParams{});
    // The secret follows the parameter block, so the handler reaches it only after reading the
    // parameters.
    m.writeString(c.sent);
    Message reply(m.returnBytes());
    Networking::AppStarted0(reply);
    // A refused secret doesn't cost the reply its parameters.
    EXPECT_TRUE(AppConfig::params().loaded) << c.what;
    EXPECT_EQ(prefs->GetString(Networking::SECRET_PREF), c.kept) << c.what;
  }

  // A game with no account keeps nothing either.
  prefs->DeleteKey("USERNAME");
  // Both keys are cleared so that the missing username is the only difference from the first case,
  // where the same secret was kept.
  prefs->DeleteKey(Networking::SECRET_PREF);
  Message m;
  m.writeByte(Networking::SUCCESS);
  protocol::writeClassicParams(m, RemoteParams{});
  m.writeString(other);
  Message reply(m.returnBytes());
  Networking::AppStarted0(reply);
  EXPECT_EQ(prefs->GetString(Networking::SECRET_PREF), "");
}

TEST_F(AppConfigTest, ASignupReplyWithASecretOfAnotherFormKeepsNone) {
  auto ui = std::make_shared<RecordingNetworkingUi>();
  Networking::SetUi(ui);
  // The signup reply carries no name, so the USERNAME stored on success comes from here.
  Networking::username() = "Alice";
  for (const std::string& sent : {std::string(65, 'b'), std::string(64, 'b')}) {
    // An older secret is in place each time. Unlike the app start, a signup replaces it: 64
    // characters are stored, while 65 leave it empty and don't bring the old one back.
    prefs->SetString(Networking::SECRET_PREF, std::string(64, 'c'));
    Message m;
    m.writeByte(Networking::SUCCESS);
    m.writeString(sent);
    Message reply(m.returnBytes());
    Networking::CreateUser0(reply);
    EXPECT_EQ(prefs->GetString("USERNAME"), "Alice");
    EXPECT_EQ(prefs->GetString(Networking::SECRET_PREF), sent.size() == 64 ? sent : "") << sent.size();
  }
  // Both signups count as successful, including the one whose secret was refused.
  EXPECT_EQ(ui->usersCreated, 2);
  Networking::SetUi(nullptr);
}

}  // namespace
}  // namespace lumi
