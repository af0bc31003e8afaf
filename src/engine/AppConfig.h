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

  static int experimentNum;
  static int experimentVariation;
  static std::string experimentVariationID;

  static bool allowReplays;
  static bool showVideoPrompt;
  static bool promotePokerStrategy;
  static std::string iosDownloadMessage;
  static std::string iosDownloadLink;
  static std::string androidDownloadMessage;
  static std::string androidDownloadLink;
  static int newRulesBot;
  static int largerBetOnTurn;
  static int allInOnRiver;
  static int adjustToUserPFR;
  static int looserPlay;
  static int initialRaiseAmount;
  static int newAIVariation;
  static int newAIVariation2;
  // A parameter reply has been applied.
  static bool loaded;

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
