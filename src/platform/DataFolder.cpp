/*
 * Finds, creates and checks the folder for the game's persistent files. Path() settles on
 * DefaultPath() the first time it finds the session's folder empty, and Set() puts a given folder
 * in its place; both work under the state's mutex and create the folder through ensureExists.
 * Problem() tries out a candidate without changing the session's choice, and KeepDamaged() works
 * on whatever file path it is handed.
 */
#include "platform/DataFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "platform/Clock.h"
#include "platform/Session.h"
#include "util/Files.h"
#include "util/Log.h"

namespace lumi {
namespace {

// The session's folder; empty until it is set or first asked for.
struct FolderState {
  static constexpr int TEARDOWN = Session::SERVICES;
  std::mutex mutex;
  std::filesystem::path folder;
};

// The folder holds the league secret: only its owner may look inside. A
// folder the player named and we did not make keeps its mode.
void makeFolder(const std::filesystem::path& p, std::error_code& ec, bool ours) {
  // create_directories returns false without an error when the folder was already there, so made
  // tells a new folder from an existing one.
  const bool made = std::filesystem::create_directories(p, ec);
  if (ec || !(made || ours)) return;
  // A mode that cannot be set is logged through its own error code; ec stays clear, so callers
  // still count the folder as made.
  std::error_code modeError;
  std::filesystem::permissions(p, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, modeError);
  if (modeError) logging::warning("cannot make the data folder " + p.string() + " private: " + modeError.message());
}

void ensureExists(const std::filesystem::path& p, bool ours) {
  std::error_code ec;
  makeFolder(p, ec, ours);
  if (ec) logging::error("cannot create the data folder " + p.string() + ": " + ec.message());
}

}  // namespace

std::filesystem::path DataFolder::DefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value such as "data" is passed over, since it would mean a different folder for
  // each working directory.
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "lumivale-poker";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::filesystem::path(home) / ".local" / "share" / "lumivale-poker";
  return std::filesystem::temp_directory_path() / "lumivale-poker";
}

const std::filesystem::path& DataFolder::Path() {
  FolderState& s = Session::Current().state<FolderState>();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.folder.empty()) {
    s.folder = DefaultPath();
    ensureExists(s.folder, true);
  }
  return s.folder;
}

std::string DataFolder::PathString() {
  // The size test keeps the root: "/data//" becomes "/data", but "/" stays "/".
  std::string s = Path().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::optional<std::filesystem::path> DataFolder::KeepDamaged(const std::filesystem::path& file, std::string* error) {
  const std::string stamp = UtcStamp(Clock::Current().UtcTicks());
  // The first try has the bare stamp, the second ends in "-2", the last in "-999". The stamp is
  // taken once, so all tries share it.
  for (int n = 1; n < 1000; ++n) {
    std::filesystem::path aside = file;
    aside += ".damaged-" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
    // Never over an earlier copy, even one another process is making now.
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      // A rename is an entry in the folder, so the folder is synced for the new name to outlast a
      // power cut.
      files::syncDirectory(file.parent_path());
      return aside;
    }
    // Only a taken name is worth another number; other errors, such as a missing file, would come
    // back each time.
    if (errno == EEXIST) continue;
    if (error != nullptr) *error = std::generic_category().message(errno);
    return std::nullopt;
  }
  if (error != nullptr) *error = "too many damaged copies";
  return std::nullopt;
}

std::string DataFolder::Problem(const std::filesystem::path& p) {
  // Asking creates the folder when it can. The two codes are separate so that the checks below do
  // not overwrite the reason creation failed.
  std::error_code made, looked;
  makeFolder(p, made, p == DefaultPath());
  if (!std::filesystem::is_directory(p, looked)) {
    if (std::filesystem::exists(p, looked)) return "it is not a folder";
    return "it cannot be made" + (made ? ": " + made.message() : std::string());
  }
  // Adding a file to a folder needs search permission as well as write permission.
  if (::access(p.c_str(), W_OK | X_OK) != 0) return "it cannot be written to: " + std::generic_category().message(errno);
  return {};
}

void DataFolder::Set(const std::filesystem::path& p) {
  FolderState& s = Session::Current().state<FolderState>();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.folder = p;
  // A failure here is only logged and the folder stays set; Problem() is the call that reports one
  // to its caller.
  ensureExists(s.folder, p == DefaultPath());
}

}  // namespace lumi
