#pragma once
// Which edition is running, and the parameters the league servers may set at
// each start: bot switches, download messages for a sibling app, and the
// experiment number with this install's variation of it.
#include <string>

#include "util/Message.h"

namespace lumi {

class AppConfig {
 public:
  static constexpr const char* ANDROID_CLASSIC = "zuba.android.TexasHoldem";
  static constexpr const char* ANDROID_MTT = "lumivale.android.offline.poker.mtt.texas.holdem";
  static constexpr const char* IOS_CLASSIC = "zuba.iphone.TexasHoldem";
  static constexpr const char* IOS_MTT = "lumivale.ios.offline.poker.mtt";

  static bool usingClassic();
  static bool usingMTT() { return !usingClassic(); }
  static bool usingAndroid();

  // The parameters the league servers may set, as this session has them.
  struct Params {
    int experimentNum = 0;
    int experimentVariation = 15;
    std::string experimentVariationID = "0_0";

    bool allowReplays = true;
    bool showVideoPrompt = false;
    bool promotePokerStrategy = true;
    std::string iosDownloadMessage;
    std::string iosDownloadLink;
    std::string androidDownloadMessage;
    std::string androidDownloadLink;
    int newRulesBot = 0;
    int largerBetOnTurn = 0;
    int allInOnRiver = 0;
    int adjustToUserPFR = 0;
    int looserPlay = 0;
    int initialRaiseAmount = 0;
    int newAIVariation = 0;
    int newAIVariation2 = 0;
    // A parameter reply has been applied.
    bool loaded = false;
  };
  static Params& params();

  // This install's variation of an experiment parameter, drawn once and kept
  // in the preference name + "v2".
  static int cachedValue(const std::string& name, int numChoices);

  // Read the replies after their status byte (99).
  static void ReadClassicParamsFromServer(Message& response);
  static void ReadTournamentParamsFromServer(Message& response);

  static std::string ReturnConfigString();
  // The analytics hook: does nothing.
  static void LogEvent(const std::string& name);

  // Configuration values ("ads.sdk_key", "ads.unit.<edition>").
  static std::string adSdkKey();
  static std::string adUnitId();
  static void RegisterDefaultSettings();

  // Back to the defaults the app starts with (tests).
  static void ResetToDefaults();

 private:
  static void applyExperiment(int& parameter, const std::string& name, int numChoices);
};

}  // namespace lumi
