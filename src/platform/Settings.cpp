/*
 * Resolves each setting through three layers: command-line overrides first, then values read from
 * a file, then declared defaults. The defaults sit in one process-wide table, while the other two
 * layers belong to the current session and end with it. Text from a file or an assignment is
 * trimmed and its key checked before it is stored. Each table has its own mutex and no function
 * holds both at once, so there is no lock order to keep.
 */
#include "platform/Settings.h"

#include <charconv>
#include <cstdlib>
#include <mutex>

#include "platform/Session.h"
#include "util/Files.h"
#include "util/StringUtils.h"

namespace lumi {
namespace {

// The declared settings and their defaults: declared by static initialisers
// at load time, the same for every session, never reset.
struct Declared {
  std::mutex mutex;
  std::map<std::string, std::string> defaults;
  std::map<std::string, Settings::Form> forms;
};

// Built on the first call, so a static initialiser in another source file can declare a setting
// whichever file is initialised first. A plain global might not be constructed by then.
Declared& declared() {
  static Declared d;
  return d;
}

// What this run was given: the file's values and the command line's.
struct SettingsState {
  std::mutex mutex;
  std::map<std::string, std::string> file, overrides;
};

SettingsState& settings() { return Session::Current().state<SettingsState>(); }

// An all-blank string comes back empty. Dropping '\r' keeps Windows line ends out of the values.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

bool validKey(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path Settings::DefaultFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over, as the XDG convention asks, and HOME is tried next.
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "lumivale-poker" / "settings.conf";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::filesystem::path(home) / ".config" / "lumivale-poker" / "settings.conf";
  return "settings.conf";
}

Settings::Form Settings::Form::Integer(int64_t low, int64_t high) {
  Form f;
  f.kind = Kind::Integer;
  f.low = low;
  f.high = high;
  return f;
}

Settings::Form Settings::Form::OneOf(std::vector<std::string> choices) {
  Form f;
  f.kind = Kind::Choice;
  f.choices = std::move(choices);
  return f;
}

std::string Settings::Form::Refusal(const std::string& value) const {
  switch (kind) {
    case Kind::Text:
      return {};
    case Kind::Integer: {
      int64_t v = 0;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      // from_chars takes a minus but no plus or leading space, and stops at the first character it
      // can't use. The pointer test therefore refuses "12x", where it stops at the x. Both bounds
      // are allowed values.
      if (!value.empty() && ec == std::errc() && ptr == value.data() + value.size() && v >= low && v <= high) return {};
      return "wants a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    }
    case Kind::Choice: {
      // The list grows while the choices are searched and is used only when none matches. The
      // match is exact, including case.
      std::string list;
      for (const auto& c : choices) {
        if (c == value) return {};
        list += (list.empty() ? "" : ", ") + c;
      }
      return "wants one of " + list;
    }
  }
  return {};
}

void Settings::SetDefault(const std::string& key, const std::string& value, Form form) {
  Declared& d = declared();
  std::lock_guard<std::mutex> lock(d.mutex);
  // Both maps are written under one lock so they hold the same keys: Known looks in the defaults,
  // Refusal in the forms. Declaring a key again replaces its default and its form.
  d.defaults[key] = value;
  d.forms[key] = std::move(form);
}

void Settings::SetDefault(const std::string& key, const std::string& value) { SetDefault(key, value, Form()); }

bool Settings::Known(const std::string& key) {
  Declared& d = declared();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.defaults.count(key) != 0;
}

std::string Settings::Refusal(const std::string& key, const std::string& value) {
  Declared& d = declared();
  std::lock_guard<std::mutex> lock(d.mutex);
  auto it = d.forms.find(key);
  if (it == d.forms.end()) return "there is no setting \"" + key + "\"";
  const std::string why = it->second.Refusal(value);
  if (why.empty()) return why;
  // With the range 1 to 10, a key "seats" and the value "12" give: "seats" wants a whole number
  // from 1 to 10, not "12". A secret key's message leaves the value out.
  return "\"" + key + "\" " + why + (IsSecret(key) ? std::string() : ", not \"" + value + "\"");
}

std::string Settings::Get(const std::string& key) {
  {
    SettingsState& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The first layer that has the key wins, even with an empty value, so an empty override hides
    // the file's value and the default.
    for (const auto* layer : {&s.overrides, &s.file}) {
      auto it = layer->find(key);
      if (it != layer->end()) return it->second;
    }
  }
  Declared& d = declared();
  std::lock_guard<std::mutex> lock(d.mutex);
  auto it = d.defaults.find(key);
  return it != d.defaults.end() ? it->second : std::string();
}

// File values are stored without a check of their form, so the text may not be a number. Trailing
// characters or a number too big for 64 bits give the caller's fallback, not the declared default.
int64_t Settings::GetInt(const std::string& key, int64_t fallback) {
  const std::string text = Get(key);
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return fallback;
  return value;
}

bool Settings::Has(const std::string& key) {
  {
    SettingsState& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.overrides.count(key) != 0 || s.file.count(key) != 0) return true;
  }
  return Known(key);
}

bool Settings::LoadFile(const std::filesystem::path& path, std::string* error) {
  auto text = files::readWholeText(path);
  if (!text) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    if (error != nullptr) *error = "cannot read " + path.string();
    return false;
  }
  // Values gather here first, so a bad line can return early with the session's settings
  // untouched. A key repeated in the file keeps its last value.
  std::map<std::string, std::string> values;
  int number = 0;
  for (const std::string& raw : StringUtils::SplitByLines(*text)) {
    ++number;
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    // A line without '=' gets an empty key, which validKey refuses, so eq is a real position
    // further down. Only the first '=' splits: "a = b=c" sets a to "b=c".
    const std::string key = eq == std::string::npos ? "" : trim(line.substr(0, eq));
    if (!validKey(key)) {
      if (error != nullptr) *error = path.string() + ":" + std::to_string(number) + ": expected \"key = value\"";
      return false;
    }
    values[key] = trim(line.substr(eq + 1));
  }
  SettingsState& s = settings();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Loading a second file adds to the first: shared keys take the newer value and the others stay.
  for (auto& [k, v] : values) s.file[k] = v;
  return true;
}

void Settings::Override(const std::string& key, const std::string& value) {
  SettingsState& s = settings();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.overrides[key] = value;
}

// Takes undeclared keys and values of any form; OverrideChecked is the strict variant.
bool Settings::OverrideFromAssignment(const std::string& assignment) {
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos) return false;
  const std::string key = trim(assignment.substr(0, eq));
  if (!validKey(key)) return false;
  Override(key, trim(assignment.substr(eq + 1)));
  return true;
}

bool Settings::OverrideChecked(const std::string& assignment, std::string* error) {
  const size_t eq = assignment.find('=');
  const std::string key = eq == std::string::npos ? "" : trim(assignment.substr(0, eq));
  if (!validKey(key)) {
    if (error != nullptr) *error = "wants KEY=VALUE, not \"" + assignment + "\"";
    return false;
  }
  const std::string value = trim(assignment.substr(eq + 1));
  const std::string why = Refusal(key, value);
  if (!why.empty()) {
    if (error != nullptr) *error = why;
    return false;
  }
  Override(key, value);
  return true;
}

std::vector<Settings::Entry> Settings::All() {
  // Layers are written from weakest to strongest, so the last write leaves both the winning value
  // and its source. The map also sorts the result by key.
  std::map<std::string, Entry> merged;
  {
    Declared& d = declared();
    std::lock_guard<std::mutex> lock(d.mutex);
    for (const auto& [k, v] : d.defaults) merged[k] = {k, v, "default"};
  }
  SettingsState& s = settings();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const auto& [k, v] : s.file) merged[k] = {k, v, "file"};
  for (const auto& [k, v] : s.overrides) merged[k] = {k, v, "command line"};
  std::vector<Entry> out;
  for (auto& [k, e] : merged) out.push_back(e);
  return out;
}

bool Settings::IsSecret(const std::string& key) {
  auto endsWith = [&](const char* suffix) {
    const std::string s(suffix);
    // The size test comes first because the subtraction would wrap around for a key shorter than
    // the suffix. Case counts: "apiKey" and "api.key" match, "keyboard" does not.
    return key.size() >= s.size() && key.compare(key.size() - s.size(), s.size(), s) == 0;
  };
  return endsWith("key") || endsWith("Key") || endsWith("secret");
}

// The declared defaults stay, so Get falls back to them afterwards.
void Settings::Reset() {
  SettingsState& s = settings();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.file.clear();
  s.overrides.clear();
}

}  // namespace lumi
