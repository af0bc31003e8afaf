#pragma once
// Configuration values: server addresses, keys, ad unit ids, links. Each
// module registers its defaults (working values for local play); a settings
// file and command-line overrides replace them. Nothing secret is compiled in
// beyond those local defaults.
//
// File format: one "key = value" per line; '#' starts a comment line.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace lumi {

class Settings {
 public:
  // $XDG_CONFIG_HOME/lumivale-poker/settings.conf, else ~/.config/...
  static std::filesystem::path DefaultFile();

  static void SetDefault(const std::string& key, const std::string& value);
  // The override, else the file's value, else the default, else "".
  static std::string Get(const std::string& key);
  static int64_t GetInt(const std::string& key, int64_t fallback);
  static bool Has(const std::string& key);

  // Loads a settings file. A missing file is fine (returns true); a malformed
  // line is an error naming the line, and nothing of that file is applied.
  static bool LoadFile(const std::filesystem::path& file, std::string* error);
  static void Override(const std::string& key, const std::string& value);
  // "key=value" from the command line; false when there is no '=' or no key.
  static bool OverrideFromAssignment(const std::string& assignment);

  // Every known key with its value and where it came from (for --help and logs;
  // callers must not print secrets, see IsSecret).
  struct Entry {
    std::string key, value, source;
  };
  static std::vector<Entry> All();
  // Keys whose values are not shown: any key ending in "key" or "secret".
  static bool IsSecret(const std::string& key);

  static void Reset();
};

}  // namespace lumi
