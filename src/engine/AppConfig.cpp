/*
 * Tells which edition is running, keeps the tuning parameters sent by the server and supplies the
 * advertising settings. A reply is decoded in full, copied into the session's Params, and then, if
 * its experiment number is a known one, a single parameter is replaced by a variation drawn on
 * this device. That draw is stored in the preferences, so the device stays in its group across
 * replies and restarts.
 */
#include "engine/AppConfig.h"

#include <cmath>
#include <utility>

#include "engine/Bits.h"
#include "league/protocol/LeagueProtocol.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Settings.h"

namespace lumi {

AppConfig::Params& AppConfig::params() { return Session::Current().state<Params>(); }

// Compares the application identifier with the two classic ones; any other identifier, even an
// unknown one, counts as not classic.
bool AppConfig::usingClassic() {
  const std::string id = Device::ApplicationIdentifier();
  return id == IOS_CLASSIC || id == ANDROID_CLASSIC;
}

bool AppConfig::usingAndroid() {
  const std::string id = Device::ApplicationIdentifier();
  return id == ANDROID_CLASSIC || id == ANDROID_MTT;
}

// Gives this device's lasting choice for a name, from 0 to numChoices - 1. The first call draws
// it: with 4 choices, a random 0.6 gives floor(2.4) = 2. Later calls return the stored number
// without checking it against numChoices, so lowering the count for a name already in use can
// yield a value out of range.
int AppConfig::cachedValue(const std::string& name, int numChoices) {
  Prefs& prefs = Prefs::Current();
  const std::string key = name + "v2";
  int value = prefs.GetInt(key, -1);
  // -1 stands for not drawn yet, which works because a draw is never negative.
  if (value == -1) {
    value = static_cast<int>(std::floor(Bits::random() * numChoices));
    prefs.SetInt(key, value);
    // Saved at once, so that closing the app does not lead to another draw and a different group.
    prefs.Save();
  }
  return value;
}

// Overwrites the server's value with the device's own. Experiment 42 with a stored 3 sets the
// parameter to 3 and the id to "42_3". The draw is stored under the name alone, so another
// experiment number with the same name reuses it.
void AppConfig::applyExperiment(int& parameter, const std::string& name, int numChoices) {
  Params& p = params();
  p.experimentVariation = cachedValue(name, numChoices);
  p.experimentVariationID = std::to_string(p.experimentNum) + "_" + std::to_string(p.experimentVariation);
  parameter = p.experimentVariation;
}

// Both readers take every field first (the protocol's reader throws on a
// reply cut short) and only then change the parameters, so a bad reply
// leaves everything as it was instead of half applied.
void AppConfig::ReadClassicParamsFromServer(Message& response) {
  protocol::RemoteParams r = protocol::readClassicParams(response);
  Params& p = params();
  p.experimentNum = r.experimentNum;
  p.newRulesBot = r.newRulesBot;
  p.largerBetOnTurn = r.largerBetOnTurn;
  p.allInOnRiver = r.allInOnRiver;
  p.adjustToUserPFR = r.adjustToUserPFR;
  p.iosDownloadMessage = std::move(r.iosDownloadMessage);
  p.iosDownloadLink = std::move(r.iosDownloadLink);
  p.androidDownloadMessage = std::move(r.androidDownloadMessage);
  p.androidDownloadLink = std::move(r.androidDownloadLink);
  p.looserPlay = r.looserPlay;
  p.initialRaiseAmount = r.initialRaiseAmount;
  p.newAIVariation = r.newAIVariation;
  p.newAIVariation2 = r.newAIVariation2;
  // Has to follow the copying above: applyExperiment() builds its id from the new experimentNum,
  // and a later copy would put the server's value back over the variation. Other numbers leave the
  // server's values in force.
  switch (p.experimentNum) {
    case 41: applyExperiment(p.initialRaiseAmount, "initialRaiseAmount", 4); break;
    case 42: applyExperiment(p.newAIVariation, "newAIVariation", 4); break;
    case 43: applyExperiment(p.newAIVariation2, "newAIVariation2", 2); break;
    default: break;
  }
  p.loaded = true;
}

void AppConfig::ReadTournamentParamsFromServer(Message& response) {
  // The tournament layout leaves the initial raise and the second variation out.
  protocol::RemoteParams r = protocol::readTournamentParams(response);
  Params& p = params();
  p.iosDownloadMessage = std::move(r.iosDownloadMessage);
  p.iosDownloadLink = std::move(r.iosDownloadLink);
  p.androidDownloadMessage = std::move(r.androidDownloadMessage);
  p.androidDownloadLink = std::move(r.androidDownloadLink);
  p.experimentNum = r.experimentNum;
  p.newRulesBot = r.newRulesBot;
  p.largerBetOnTurn = r.largerBetOnTurn;
  p.allInOnRiver = r.allInOnRiver;
  p.adjustToUserPFR = r.adjustToUserPFR;
  p.looserPlay = r.looserPlay;
  p.newAIVariation = r.newAIVariation;
  // Experiment 8 sets newAIVariation2 although this reply does not carry it, so the device's draw
  // is the only source for it here. The numbers are separate from those of the classic reply.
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

// Joins six values without separators: 1, 0, 2, 0, 1 and 3 give "102013". The positions can be
// read back only while each value is a single digit.
std::string AppConfig::ReturnConfigString() {
  Params& p = params();
  return std::to_string(p.newRulesBot) + std::to_string(p.largerBetOnTurn) + std::to_string(p.allInOnRiver) +
         std::to_string(p.adjustToUserPFR) + std::to_string(p.looserPlay) + std::to_string(p.initialRaiseAmount);
}

void AppConfig::LogEvent(const std::string& /*name*/) {}

// Runs during static initialisation and again in both advertising getters. The order of static
// initialisers across source files is not fixed, so a getter called early cannot count on the
// first run. Repeating it sets the same defaults.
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

// Picks the unit by exact identifier; one that matches none of the four gives an empty string.
std::string AppConfig::adUnitId() {
  RegisterDefaultSettings();
  const std::string id = Device::ApplicationIdentifier();
  if (id == IOS_CLASSIC) return Settings::Get("ads.unit.ios_classic");
  if (id == IOS_MTT) return Settings::Get("ads.unit.ios_mtt");
  if (id == ANDROID_CLASSIC) return Settings::Get("ads.unit.android_classic");
  if (id == ANDROID_MTT) return Settings::Get("ads.unit.android_mtt");
  return {};
}


// Replaces every parameter, the loaded mark and the experiment id included. The draws in the
// preferences stay, so the next reply puts the device in the same group again.
void AppConfig::ResetToDefaults() { params() = Params(); }

}  // namespace lumi
