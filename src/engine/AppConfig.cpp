/*
 * Tells the editions apart by application identifier and holds the server-set parameters as shared
 * statics. A parameter reply goes through one of the two readers, which parse it in wire order,
 * store the fields, and then let the experiment number pick at most one parameter to overwrite
 * with this install's own variation. That variation is drawn once through cachedValue and kept in
 * the preferences, so it survives restarts. The ad settings are separate: their defaults are
 * declared at static initialization and the unit is looked up by edition.
 */
#include "engine/AppConfig.h"

#include <cmath>
#include <utility>

#include "engine/Bits.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/ProcessState.h"
#include "platform/Settings.h"

namespace lumi {

int AppConfig::experimentNum = 0;
// 15 lies outside the 0 to 3 that the experiments below can draw, so it cannot be mistaken for a
// drawn variation.
int AppConfig::experimentVariation = 15;
std::string AppConfig::experimentVariationID = "0_0";
bool AppConfig::allowReplays = true;
bool AppConfig::showVideoPrompt = false;
bool AppConfig::promotePokerStrategy = true;
std::string AppConfig::iosDownloadMessage;
std::string AppConfig::iosDownloadLink;
std::string AppConfig::androidDownloadMessage;
std::string AppConfig::androidDownloadLink;
int AppConfig::newRulesBot = 0;
int AppConfig::largerBetOnTurn = 0;
int AppConfig::allInOnRiver = 0;
int AppConfig::adjustToUserPFR = 0;
int AppConfig::looserPlay = 0;
int AppConfig::initialRaiseAmount = 0;
int AppConfig::newAIVariation = 0;
int AppConfig::newAIVariation2 = 0;
bool AppConfig::loaded = false;

bool AppConfig::usingClassic() {
  const std::string id = Device::ApplicationIdentifier();
  // An identifier that matches neither name counts as the tournament edition, since usingMTT is
  // the plain negation.
  return id == IOS_CLASSIC || id == ANDROID_CLASSIC;
}

bool AppConfig::usingAndroid() {
  const std::string id = Device::ApplicationIdentifier();
  return id == ANDROID_CLASSIC || id == ANDROID_MTT;
}

int AppConfig::cachedValue(const std::string& name, int numChoices) {
  Prefs& prefs = Prefs::Current();
  const std::string key = name + "v2";
  int value = prefs.GetInt(key, -1);
  // -1 means not drawn yet, which no draw can produce: with 4 choices a random value of 0.6 gives
  // floor(2.4) = 2, and the range is 0 to 3. A stored value is returned as it is, even if
  // numChoices has changed since.
  if (value == -1) {
    value = static_cast<int>(std::floor(Bits::random() * numChoices));
    prefs.SetInt(key, value);
    prefs.Save();
  }
  return value;
}

void AppConfig::applyExperiment(int& parameter, const std::string& name, int numChoices) {
  experimentVariation = cachedValue(name, numChoices);
  // experimentNum must already hold the reply's number here: experiment 41 with variation 2 gives
  // "41_2".
  experimentVariationID = std::to_string(experimentNum) + "_" + std::to_string(experimentVariation);
  parameter = experimentVariation;
}

// Both readers take every field first and only then change the parameters, so
// a reply cut short (readString throws) leaves everything as it was instead
// of half applied.
void AppConfig::ReadClassicParamsFromServer(Message& response) {
  const int num = response.read2Bytes();
  // These 34 fields have no use here but must be consumed, or the later ones would be read from
  // the wrong position.
  for (int i = 0; i < 34; ++i) response.read2Bytes();
  const int rulesBot = response.read2Bytes();
  const int largerBet = response.read2Bytes();
  const int allIn = response.read2Bytes();
  const int adjustPFR = response.read2Bytes();
  std::string iosMessage = response.readString();
  std::string iosLink = response.readString();
  std::string androidMessage = response.readString();
  std::string androidLink = response.readString();
  const int looser = response.read2Bytes();
  const int initialRaise = response.read2Bytes();
  const int variation = response.read2Bytes();
  const int variation2 = response.read2Bytes();

  experimentNum = num;
  newRulesBot = rulesBot;
  largerBetOnTurn = largerBet;
  allInOnRiver = allIn;
  adjustToUserPFR = adjustPFR;
  iosDownloadMessage = std::move(iosMessage);
  iosDownloadLink = std::move(iosLink);
  androidDownloadMessage = std::move(androidMessage);
  androidDownloadLink = std::move(androidLink);
  looserPlay = looser;
  initialRaiseAmount = initialRaise;
  newAIVariation = variation;
  newAIVariation2 = variation2;
  // Comes after the assignments because the drawn variation has to win over the value the server
  // sent. With 41, initialRaiseAmount becomes 0 to 3 whatever the reply said; outside 41 to 43 the
  // server's values stand.
  switch (experimentNum) {
    case 41: applyExperiment(initialRaiseAmount, "initialRaiseAmount", 4); break;
    case 42: applyExperiment(newAIVariation, "newAIVariation", 4); break;
    case 43: applyExperiment(newAIVariation2, "newAIVariation2", 2); break;
    default: break;
  }
  loaded = true;
}

void AppConfig::ReadTournamentParamsFromServer(Message& response) {
  // This reply has its own layout, strings first and the experiment number after them, so the two
  // readers are not interchangeable.
  std::string iosMessage = response.readString();
  std::string iosLink = response.readString();
  std::string androidMessage = response.readString();
  std::string androidLink = response.readString();
  const int num = response.read2Bytes();
  const int rulesBot = response.read2Bytes();
  const int largerBet = response.read2Bytes();
  const int allIn = response.read2Bytes();
  const int adjustPFR = response.read2Bytes();
  const int looser = response.read2Bytes();
  // Read and dropped to stay aligned with the variation after it.
  response.read2Bytes();
  const int variation = response.read2Bytes();

  iosDownloadMessage = std::move(iosMessage);
  iosDownloadLink = std::move(iosLink);
  androidDownloadMessage = std::move(androidMessage);
  androidDownloadLink = std::move(androidLink);
  experimentNum = num;
  newRulesBot = rulesBot;
  largerBetOnTurn = largerBet;
  allInOnRiver = allIn;
  adjustToUserPFR = adjustPFR;
  looserPlay = looser;
  newAIVariation = variation;
  // The reply carries neither initialRaiseAmount nor newAIVariation2. Both keep their earlier
  // values, except that experiment 8 sets newAIVariation2 to 0 or 1.
  switch (experimentNum) {
    case 1: applyExperiment(newRulesBot, "newRulesBot", 3); break;
    case 2: applyExperiment(largerBetOnTurn, "largerBetOnTurn", 3); break;
    case 3: applyExperiment(allInOnRiver, "allInOnRiver", 3); break;
    case 4: applyExperiment(adjustToUserPFR, "adjustToUserPFR", 3); break;
    case 5: applyExperiment(looserPlay, "looserPlay", 3); break;
    case 7: applyExperiment(newAIVariation, "newAIVariation", 4); break;
    case 8: applyExperiment(newAIVariation2, "newAIVariation2", 2); break;
    default: break;
  }
  loaded = true;
}

std::string AppConfig::ReturnConfigString() {
  // The numbers are joined without a separator, in this order: 1, 0, 2, 0, 0, 3 gives "102003".
  // The two newAIVariation values are left out.
  return std::to_string(newRulesBot) + std::to_string(largerBetOnTurn) + std::to_string(allInOnRiver) +
         std::to_string(adjustToUserPFR) + std::to_string(looserPlay) + std::to_string(initialRaiseAmount);
}

void AppConfig::LogEvent(const std::string& /*name*/) {}

void AppConfig::RegisterDefaultSettings() {
  // Values for local play; a real deployment sets its own in the settings file.
  Settings::SetDefault("ads.sdk_key", "lumivale-local-sandbox-sdk-key-0000000000000000000000000000000000000000000000000000000");
  Settings::SetDefault("ads.unit.ios_classic", "1a2b3c4d5e6f7081");
  Settings::SetDefault("ads.unit.ios_mtt", "2b3c4d5e6f708192");
  Settings::SetDefault("ads.unit.android_classic", "3c4d5e6f708192a3");
  Settings::SetDefault("ads.unit.android_mtt", "4d5e6f708192a3b4");
}

namespace {
// Known before the command line is read.
const bool settingsDeclared = (AppConfig::RegisterDefaultSettings(), true);
}  // namespace

std::string AppConfig::adSdkKey() {
  // Declared again before the lookup, so a call made during another file's static initialization,
  // before settingsDeclared is set, still finds the defaults.
  RegisterDefaultSettings();
  return Settings::Get("ads.sdk_key");
}

std::string AppConfig::adUnitId() {
  RegisterDefaultSettings();
  const std::string id = Device::ApplicationIdentifier();
  if (id == IOS_CLASSIC) return Settings::Get("ads.unit.ios_classic");
  if (id == IOS_MTT) return Settings::Get("ads.unit.ios_mtt");
  if (id == ANDROID_CLASSIC) return Settings::Get("ads.unit.android_classic");
  if (id == ANDROID_MTT) return Settings::Get("ads.unit.android_mtt");
  // An unknown identifier has no ad unit, and the caller gets an empty string.
  return {};
}

namespace {
const bool resetRegistered = ProcessState::Register(ProcessState::STATE, [] { AppConfig::ResetToDefaults(); });
}  // namespace

// Has to match the initial values at the top; a parameter added there but not here would carry its
// value across a reset.
void AppConfig::ResetToDefaults() {
  experimentNum = 0;
  experimentVariation = 15;
  experimentVariationID = "0_0";
  allowReplays = true;
  showVideoPrompt = false;
  promotePokerStrategy = true;
  iosDownloadMessage.clear();
  iosDownloadLink.clear();
  androidDownloadMessage.clear();
  androidDownloadLink.clear();
  newRulesBot = largerBetOnTurn = allInOnRiver = adjustToUserPFR = looserPlay = initialRaiseAmount = 0;
  newAIVariation = newAIVariation2 = 0;
  loaded = false;
}

}  // namespace lumi
