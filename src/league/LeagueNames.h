#pragma once
// The fifteen league titles, lowest first, and the one-step moves up and down
// the ladder. The current title is the "LEAGUE" preference.
#include <array>
#include <string>

namespace lumi {

class LeagueNames {
 public:
  static constexpr const char* PREF = "LEAGUE";
  static constexpr const char* DEFAULT_TITLE = "Amateur\nLeague Mid";
  static const std::array<std::string, 15> TITLES;

  // The stored title, the default while none is stored.
  static std::string Current();
  // Index into TITLES, -1 for a title that is not one of them.
  static int IndexOf(const std::string& title);
  // The title in one line without "League ": "Amateur Mid".
  static std::string ShortName(const std::string& title);

  static void MoveUp();
  static void MoveDown();
  static bool CanMoveUp();
  static bool CanMoveDown();

 private:
  static void move(int step);
};

}  // namespace lumi
