#pragma once
// The persistent data folder: preferences, statistics, the running tournament.
#include <filesystem>
#include <optional>
#include <string>

namespace lumi {

class DataFolder {
 public:
  // $XDG_DATA_HOME/lumivale-poker, else ~/.local/share/lumivale-poker.
  static std::filesystem::path DefaultPath();
  // The current session's folder (DefaultPath() until Set is called). Created on first use.
  static const std::filesystem::path& Path();
  // The folder as text without a trailing separator; stored file names are
  // appended to it as "/name".
  static std::string PathString();
  static void Set(const std::filesystem::path& folder);
  // Why the folder cannot hold the game's files (it is not a folder, cannot
  // be made or written to); empty when it can.
  static std::string Problem(const std::filesystem::path& folder);

  // Moves a damaged file (or whatever stands in its place) aside as
  // "<name>.damaged-<UTC date and time>", with "-2", "-3"... when that name
  // is taken, and returns where it went; nothing when it could not be moved.
  static std::optional<std::filesystem::path> KeepDamaged(const std::filesystem::path& file, std::string* error = nullptr);
};

}  // namespace lumi
