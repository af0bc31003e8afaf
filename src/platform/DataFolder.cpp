#include "platform/DataFolder.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "util/Log.h"

namespace lumi {
namespace {

std::mutex& folderMutex() {
  static std::mutex m;
  return m;
}

std::filesystem::path& folder() {
  static std::filesystem::path p;
  return p;
}

void ensureExists(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  if (ec) logging::error("cannot create the data folder " + p.string() + ": " + ec.message());
}

}  // namespace

std::filesystem::path DataFolder::DefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "lumivale-poker";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::filesystem::path(home) / ".local" / "share" / "lumivale-poker";
  return std::filesystem::temp_directory_path() / "lumivale-poker";
}

const std::filesystem::path& DataFolder::Path() {
  std::lock_guard<std::mutex> lock(folderMutex());
  if (folder().empty()) {
    folder() = DefaultPath();
    ensureExists(folder());
  }
  return folder();
}

std::string DataFolder::PathString() {
  std::string s = Path().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

void DataFolder::Set(const std::filesystem::path& p) {
  std::lock_guard<std::mutex> lock(folderMutex());
  folder() = p;
  ensureExists(folder());
}

}  // namespace lumi
