#pragma once
// The key-value preference store: integer and text values under text keys,
// saved explicitly. The file is written whole through a temporary file and a
// rename, and carries a checksum, so a crash never leaves it half written and
// a damaged file is recognised, set aside and replaced by defaults.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace lumi {

class Prefs {
 public:
  // An in-memory store (nothing is written); what tests and tools use by default.
  Prefs();
  // A store backed by a file, loaded at once. A missing file is an empty store.
  explicit Prefs(std::filesystem::path file);
  // ReadOnly: loaded the same way, but a damaged file is left where it is
  // and Save writes nothing (for tools that only look).
  enum class Access { ReadWrite, ReadOnly };
  Prefs(std::filesystem::path file, Access access);

  int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  bool HasKey(const std::string& key) const;
  void SetInt(const std::string& key, int32_t value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the store; false (and a log line) when the file could not be
  // written. Once the durable writer runs, the write is only queued there:
  // a step that depends on it waits for SavedTicket().
  bool Save();
  // The writer's ticket of the last save (0 before any).
  uint64_t SavedTicket() const;

  const std::filesystem::path& file() const { return file_; }
  // Where a damaged file was moved at load, if it was.
  const std::optional<std::filesystem::path>& damagedCopy() const { return damagedCopy_; }
  // Why a file that is there could not be read (no permission, an I/O
  // error); empty when it was read or is absent. Such a file may be sound,
  // so the store starts empty and never saves over it.
  const std::string& unreadable() const { return unreadable_; }
  size_t size() const;

  // The current session's store (one in memory until Use names another).
  static Prefs& Current();
  // Makes prefs the session's store (nullptr: a fresh one in memory) and
  // returns the one before.
  static std::shared_ptr<Prefs> Use(std::shared_ptr<Prefs> prefs);

  // The serialised form (public for tests of the file format).
  std::string Serialise() const;
  // Parses a serialised store; nullopt when it is damaged or truncated.
  using Value = std::variant<int32_t, std::string>;
  static std::optional<std::map<std::string, Value>> Parse(const std::string& text, std::string* why);

 private:
  void load();

  std::filesystem::path file_;
  std::optional<std::filesystem::path> damagedCopy_;
  std::string unreadable_;
  Access access_ = Access::ReadWrite;
  mutable std::mutex mutex_;
  std::map<std::string, Value> values_;
  // Saves reach the writer in the order their content was taken.
  mutable std::mutex saveMutex_;
  uint64_t savedTicket_ = 0;
};

}  // namespace lumi
