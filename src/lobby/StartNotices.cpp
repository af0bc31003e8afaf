/*
 * Builds the start-up message about a damaged preferences file. Take compares the path of the kept
 * copy in Prefs with a flag in the session, and hands out the notice at the first call that finds
 * such a copy; later calls in that session return an empty list.
 */
#include "lobby/StartNotices.h"

#include <filesystem>

#include "engine/AppConfig.h"
#include "lobby/Bankroll.h"
#include "platform/Prefs.h"
#include "platform/Session.h"

namespace lumi {
namespace {

// Told once a session.
struct StartNoticesState {
  bool damagedPrefsTold = false;
};

std::string grouped(int64_t n) {
  std::string digits = std::to_string(n);
  // Working from the right keeps the earlier positions valid: "1234567" gets a comma at 4, then at
  // 1, and becomes "1,234,567".
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return digits;
}

}  // namespace

std::string StartNotices::DamagedPrefsText(const std::string& copy) {
  const int64_t start = AppConfig::usingMTT() ? Bankroll::TOURNAMENT_START : Bankroll::CLASSIC_START;
  const std::filesystem::path path(copy);
  return "Your saved game could not be read, so it starts again with " + grouped(start) +
         " chips. The damaged file was kept as " + path.filename().string() + " in " + path.parent_path().string() + ".";
}

std::vector<StartNotice> StartNotices::Take() {
  std::vector<StartNotice> out;
  const auto& copy = Prefs::Current().damagedCopy();
  bool& told = Session::Current().state<StartNoticesState>().damagedPrefsTold;
  if (copy && !told) {
    told = true;
    out.push_back({DAMAGED_PREFS_TITLE, DamagedPrefsText(copy->string())});
  }
  return out;
}

}  // namespace lumi
