/*
 * Keeps integer and text values in a map and moves them to and from a text file. Serialise writes
 * a header, one tab-separated line per value and an end line with the line count and a checksum;
 * Parse checks all of these and returns either the whole map or nothing. The file constructors
 * call load, and what it records about an unreadable file decides whether Save may write later.
 * Save takes saveMutex_ and then, through Serialise, mutex_, so code holding mutex_ must not call
 * it.
 */
#include "platform/Prefs.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <vector>

#include "platform/DataFolder.h"
#include "platform/Session.h"
#include "platform/DurableWriter.h"
#include "util/Files.h"
#include "util/Log.h"

namespace lumi {
namespace {

// Parse wants this line byte for byte; changing it makes existing files count as damaged.
constexpr const char* HEADER = "lumivale-prefs 1";

// Multiplication wraps modulo 2^64. Reading unsigned bytes gives the same result whether or not
// plain char is signed. Saved files carry this value, so a change to the constants or the order of
// the two operations makes them fail the check.
uint64_t fnv1a(std::string_view text) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// Tabs separate fields and newlines separate entries, so neither may stand raw in a key or text.
// The backslash is doubled so that unescape can tell a real one from an escape.
std::string escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Returns false for a backslash at the very end or before an unknown letter; out then holds only
// the part read so far and must not be used.
bool unescape(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out.push_back(s[i]);
      continue;
    }
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\': out.push_back('\\'); break;
      case 't': out.push_back('\t'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      default: return false;
    }
  }
  return true;
}

// The views point into the caller's text, which must outlive them. Empty fields are kept, so an
// entry with empty text still gives three.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

std::string hex64(uint64_t v) {
  // Sixteen digits and the terminating zero. The fixed width lets Parse compare checksums as text.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// The session's store; one in memory until the game names its file.
struct PrefsState {
  // ProcessState::Reset ends only states ordered below the services, so the store survives it.
  static constexpr int TEARDOWN = Session::SERVICES;
  std::mutex mutex;
  std::shared_ptr<Prefs> store = std::make_shared<Prefs>();
};

}  // namespace

Prefs::Prefs() = default;

Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)) { load(); }

Prefs::Prefs(std::filesystem::path file, Access access) : file_(std::move(file)), access_(access) { load(); }

Prefs& Prefs::Current() {
  PrefsState& s = Session::Current().state<PrefsState>();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The lock covers only the lookup. After Use installs another store, this reference is good only
  // while somebody still holds the old one.
  return *s.store;
}

std::shared_ptr<Prefs> Prefs::Use(std::shared_ptr<Prefs> prefs) {
  PrefsState& s = Session::Current().state<PrefsState>();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!prefs) prefs = std::make_shared<Prefs>();
  std::shared_ptr<Prefs> previous = s.store;
  s.store = std::move(prefs);
  return previous;
}

int32_t Prefs::GetInt(const std::string& key, int32_t defaultValue) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // A key that holds text is treated like a missing one; nothing is converted.
  if (const auto* v = std::get_if<int32_t>(&it->second)) return *v;
  return defaultValue;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  return defaultValue;
}

bool Prefs::HasKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_.count(key) != 0;
}

void Prefs::SetInt(const std::string& key, int32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = value;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = value;
}

void Prefs::DeleteKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.erase(key);
}

void Prefs::DeleteAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.clear();
}

size_t Prefs::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_.size();
}

std::string Prefs::Serialise() const {
  std::string body;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The map walks its keys in sorted order, so equal contents give equal text and an equal
    // checksum.
    for (const auto& [key, value] : values_) {
      if (const auto* i = std::get_if<int32_t>(&value)) {
        body += "i\t" + escape(key) + "\t" + std::to_string(*i) + "\n";
      } else {
        body += "s\t" + escape(key) + "\t" + escape(std::get<std::string>(value)) + "\n";
      }
    }
  }
  std::string text = std::string(HEADER) + "\n" + body;
  // escape leaves no raw newline inside an entry, so newlines count entries. The checksum covers
  // the entry lines alone, not the header.
  const size_t lines = static_cast<size_t>(std::count(body.begin(), body.end(), '\n'));
  text += "end\t" + std::to_string(lines) + "\t" + hex64(fnv1a(body)) + "\n";
  return text;
}

std::optional<std::map<std::string, Prefs::Value>> Prefs::Parse(const std::string& text, std::string* why) {
  auto fail = [&](const std::string& reason) -> std::optional<std::map<std::string, Value>> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  const std::string header = std::string(HEADER) + "\n";
  if (text.compare(0, header.size(), header) != 0) return fail("unknown header");
  const size_t endPos = text.rfind("\nend\t");
  const size_t bodyStart = header.size();
  size_t bodyEnd;
  std::string_view endLine;
  // With no entries the end line follows the header directly and the body is empty.
  if (text.compare(bodyStart, 4, "end\t") == 0) {
    bodyEnd = bodyStart;
    endLine = std::string_view(text).substr(bodyStart);
  } else if (endPos != std::string::npos && endPos + 1 >= bodyStart) {
    // The step of one keeps the last entry's newline in the body, as it was when Serialise took
    // the checksum.
    bodyEnd = endPos + 1;
    endLine = std::string_view(text).substr(endPos + 1);
  } else {
    return fail("no end line (truncated)");
  }
  // The newline is the last byte written, so its absence shows a cut even when all the checksum
  // digits are there.
  if (endLine.empty() || endLine.back() != '\n') return fail("end line cut short");
  endLine.remove_suffix(1);
  const auto endFields = fields(endLine);
  if (endFields.size() != 3) return fail("malformed end line");
  const std::string_view body = std::string_view(text).substr(bodyStart, bodyEnd - bodyStart);
  if (hex64(fnv1a(body)) != endFields[2]) return fail("checksum mismatch");

  std::map<std::string, Value> values;
  size_t count = 0;
  size_t start = 0;
  while (start < body.size()) {
    // The newline is always found, because a body that is not empty ends with one.
    const size_t nl = body.find('\n', start);
    const std::string_view line = body.substr(start, nl - start);
    start = nl + 1;
    ++count;
    const auto f = fields(line);
    if (f.size() != 3 || (f[0] != "i" && f[0] != "s")) return fail("malformed line " + std::to_string(count));
    std::string key;
    if (!unescape(f[1], key)) return fail("bad key on line " + std::to_string(count));
    if (f[0] == "i") {
      int32_t v = 0;
      auto [ptr, ec] = std::from_chars(f[2].data(), f[2].data() + f[2].size(), v);
      // The number must fill the whole field: 12x stops at the x and is refused, as is a value
      // beyond 32 bits.
      if (ec != std::errc() || ptr != f[2].data() + f[2].size()) return fail("bad integer on line " + std::to_string(count));
      values[key] = v;
    } else {
      std::string v;
      if (!unescape(f[2], v)) return fail("bad text on line " + std::to_string(count));
      values[key] = std::move(v);
    }
  }
  // Counts lines, not distinct keys; for a repeated key the later line wins.
  if (std::to_string(count) != endFields[1]) return fail("entry count mismatch");
  return values;
}

// Called from the constructors, before another thread can know the object, so it fills values_
// without taking mutex_.
void Prefs::load() {
  std::string why;
  auto text = files::readWholeText(file_, &why);
  if (!text && why.empty()) return;  // first start: defaults
  if (text) {
    auto parsed = Parse(*text, &why);
    if (parsed) {
      values_ = std::move(*parsed);
      return;
    }
  } else {
    // A folder or a device in its place is no store and goes aside; a file
    // we may not read (or a link that leads nowhere) may be sound.
    std::error_code ec;
    const auto st = std::filesystem::status(file_, ec);
    if (ec || std::filesystem::is_regular_file(st)) {
      // A reason stored here makes Save refuse for the life of this object, so an empty store
      // cannot replace values that may still be good. A failed status check ends here too.
      unreadable_ = why;
      logging::error("preferences " + file_.string() + " cannot be read (" + why + ")");
      return;
    }
  }
  if (access_ == Access::ReadOnly) {
    logging::warning("preferences " + file_.string() + " are damaged (" + why + "); left as they are");
    return;
  }
  // Keep the damaged file (or what stands in its place) and start from defaults.
  std::string error;
  // unreadable_ stays empty on this path, whether or not the move succeeds, so a later Save may
  // write to file_.
  damagedCopy_ = DataFolder::KeepDamaged(file_, &error);
  if (!damagedCopy_) {
    logging::error("preferences " + file_.string() + " are damaged (" + why + ") and could not be moved aside: " + error +
                   "; starting from defaults");
    return;
  }
  logging::warning("preferences " + file_.string() + " are damaged (" + why + "); kept as " + damagedCopy_->string() +
                   ", starting from defaults");
}

bool Prefs::Save() {
  // A store in memory has nothing to write, which counts as success; its ticket stays 0.
  if (file_.empty()) return true;
  if (!unreadable_.empty()) {
    logging::error("preferences " + file_.string() + " are not saved: the file there could not be read");
    return false;
  }
  if (access_ == Access::ReadOnly) {
    logging::debug("preferences " + file_.string() + " are opened only to read: not saved");
    return false;
  }
  std::lock_guard<std::mutex> lock(saveMutex_);
  try {
    // The content is taken and queued under one lock; otherwise two threads could queue an older
    // copy after a newer one. If this throws, the previous ticket stays.
    savedTicket_ = DurableWriter::Main().Replace(file_, Serialise(), files::PRIVATE_FILE);
    return true;
  } catch (const std::exception& e) {
    logging::error(std::string("could not save preferences: ") + e.what());
    return false;
  }
}

uint64_t Prefs::SavedTicket() const {
  std::lock_guard<std::mutex> lock(saveMutex_);
  return savedTicket_;
}

}  // namespace lumi
