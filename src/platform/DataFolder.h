#pragma once
// The persistent data folder: preferences, statistics, the running tournament.
#include <filesystem>
#include <string>

namespace lumi {

class DataFolder {
 public:
  // $XDG_DATA_HOME/lumivale-poker, else ~/.local/share/lumivale-poker.
  static std::filesystem::path DefaultPath();
  // The folder in use (DefaultPath() until Set is called). Created on first use.
  static const std::filesystem::path& Path();
  // The folder as text without a trailing separator; stored file names are
  // appended to it as "/name".
  static std::string PathString();
  static void Set(const std::filesystem::path& folder);
};

}  // namespace lumi
