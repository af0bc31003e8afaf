#include "engine/AppConfig.h"

#include <cmath>
#include <utility>

#include "engine/Bits.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Settings.h"

namespace lumi {

AppConfig::Params& AppConfig::params() { return Session::Current().state<Params>(); }

bool AppConfig::usingClassic() {
  const std::string id = Device::ApplicationIdentifier();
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
  if (value == -1) {
    value = static_cast<int>(std::floor(Bits::random() * numChoices));
    prefs.SetInt(key, value);
    prefs.Save();
  }
  return value;
}

void AppConfig::applyExperiment(int& parameter, const std::string& name, int numChoices) {
  Params& p = params();
  p.experimentVariation = cachedValue(name, numChoices);
  p.experimentVariationID = std::to_string(p.experimentNum) + "_" + std::to_string(p.experimentVariation);
  parameter = p.experimentVariation;
}

// Both readers take every field first and only then change the parameters, so
// a reply cut short (readString throws) leaves everything as it was instead
// of half applied.
void AppConfig::ReadClassicParamsFromServer(Message& response) {
  Params& p = params();
  const int num = response.read2Bytes();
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

  p.experimentNum = num;
  p.newRulesBot = rulesBot;
  p.largerBetOnTurn = largerBet;
  p.allInOnRiver = allIn;
  p.adjustToUserPFR = adjustPFR;
  p.iosDownloadMessage = std::move(iosMessage);
  p.iosDownloadLink = std::move(iosLink);
  p.androidDownloadMessage = std::move(androidMessage);
  p.androidDownloadLink = std::move(androidLink);
  p.looserPlay = looser;
  p.initialRaiseAmount = initialRaise;
  p.newAIVariation = variation;
  p.newAIVariation2 = variation2;
  switch (p.experimentNum) {
    case 41: applyExperiment(p.initialRaiseAmount, "initialRaiseAmount", 4); break;
    case 42: applyExperiment(p.newAIVariation, "newAIVariation", 4); break;
    case 43: applyExperiment(p.newAIVariation2, "newAIVariation2", 2); break;
    default: break;
  }
  p.loaded = true;
}

void AppConfig::ReadTournamentParamsFromServer(Message& response) {
  Params& p = params();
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
  response.read2Bytes();
  const int variation = response.read2Bytes();

  p.iosDownloadMessage = std::move(iosMessage);
  p.iosDownloadLink = std::move(iosLink);
  p.androidDownloadMessage = std::move(androidMessage);
  p.androidDownloadLink = std::move(androidLink);
  p.experimentNum = num;
  p.newRulesBot = rulesBot;
  p.largerBetOnTurn = largerBet;
  p.allInOnRiver = allIn;
  p.adjustToUserPFR = adjustPFR;
  p.looserPlay = looser;
  p.newAIVariation = variation;
  switch (p.experimentNum) {
    case 1: applyExperiment(p.newRulesBot, "newRulesBot", 3); break;
    case 2: applyExperiment(p.largerBetOnTurn, "largerBetOnTurn", 3); break;
    case 3: applyExperiment(p.allInOnRiver, "allInOnRiver", 3); break;
    case 4: applyExperiment(p.adjustToUserPFR, "adjustToUserPFR", 3); break;
    case 5: applyExperiment(p.looserPlay, "looserPlay", 3); break;
    case 7: applyExperiment(p.newAIVariation, "newAIVariation", 4); break;
    case 8: applyExperiment(p.newAIVariation2, "newAIVariation2", 2); break;
    default: break;
  }
  p.loaded = true;
}

std::string AppConfig::ReturnConfigString() {
  Params& p = params();
  return std::to_string(p.newRulesBot) + std::to_string(p.largerBetOnTurn) + std::to_string(p.allInOnRiver) +
         std::to_string(p.adjustToUserPFR) + std::to_string(p.looserPlay) + std::to_string(p.initialRaiseAmount);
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
  return {};
}


void AppConfig::ResetToDefaults() { params() = Params(); }

}  // namespace lumi
