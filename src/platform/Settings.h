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

  // The shape a value must have: any text, a whole number in a range, or
  // one of a few words.
  struct Form {
    enum class Kind { Text, Integer, Choice } kind = Kind::Text;
    int64_t low = 0, high = 0;
    std::vector<std::string> choices;
    static Form Integer(int64_t low, int64_t high);
    static Form OneOf(std::vector<std::string> choices);
    // Why the value does not have this form; empty when it does.
    std::string Refusal(const std::string& value) const;
  };

  // Declares a key with its default (each module does so from a static
  // initialiser, so every key is known before the command line is read).
  static void SetDefault(const std::string& key, const std::string& value, Form form);
  static void SetDefault(const std::string& key, const std::string& value);  // any text
  static bool Known(const std::string& key);
  // Why the key cannot take the value (an unknown key, a value of the wrong
  // form); empty when it can.
  static std::string Refusal(const std::string& key, const std::string& value);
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
  // The same for a known key and a value of its form only; false with the
  // reason otherwise, and nothing is changed.
  static bool OverrideChecked(const std::string& assignment, std::string* error);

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
