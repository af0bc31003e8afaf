/*
 * Turns resource names into files by trying each search folder in turn, with the bare name first
 * and then the known extensions. The root folder is kept in the session under a mutex and worked
 * out on first use; names are checked before they touch the file system.
 */
#include "platform/Resources.h"


#include <cstdlib>
#include <initializer_list>
#include <mutex>

#include "platform/Session.h"
#include "util/Files.h"

#ifndef LUMI_SOURCE_RESOURCES
#define LUMI_SOURCE_RESOURCES ""
#endif
#ifndef LUMI_GENERATED_RESOURCES
#define LUMI_GENERATED_RESOURCES ""
#endif

namespace lumi {
namespace {

// The session's root; found on first use unless set.
struct RootState {
  // Puts the root among the session's services, which ProcessState::Reset leaves in place.
  static constexpr int TEARDOWN = Session::SERVICES;
  std::mutex mutex;
  std::filesystem::path root;
};

RootState& rootState() { return Session::Current().state<RootState>(); }
std::mutex& rootMutex() { return rootState().mutex; }
std::filesystem::path& rootRef() { return rootState().root; }

std::filesystem::path executableFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Where the link cannot be read, the empty path tells discoverRoot to skip the folders around
  // the executable.
  if (ec) return {};
  return exe.parent_path();
}

std::filesystem::path discoverRoot() {
  // The variable wins without a check that the folder exists.
  if (const char* env = std::getenv("LUMI_RESOURCES"); env != nullptr && env[0] != '\0') return env;
  const auto exe = executableFolder();
  std::error_code ec;
  // For /opt/app/bin/game these are /opt/app/bin/resources, /opt/app/resources and
  // /opt/app/share/lumivale-poker/resources.
  for (const auto& candidate : {exe / "resources", exe.parent_path() / "resources", exe.parent_path() / "share" / "lumivale-poker" / "resources"}) {
    // With an empty exe the candidates would be relative and would match folders under the working
    // directory.
    if (!exe.empty() && std::filesystem::is_directory(candidate, ec)) return candidate;
  }
  return LUMI_SOURCE_RESOURCES;
}

// Compares whole parts between slashes: "a/../b" is refused, while "a..b" passes.
bool safeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::filesystem::path Resources::Root() {
  std::lock_guard<std::mutex> lock(rootMutex());
  // The lock covers both test and fill, so two threads cannot both search. Setting an empty root
  // makes the next call search again.
  if (rootRef().empty()) rootRef() = discoverRoot();
  return rootRef();
}

void Resources::SetRoot(const std::filesystem::path& root) {
  std::lock_guard<std::mutex> lock(rootMutex());
  rootRef() = root;
}

std::vector<std::filesystem::path> Resources::SearchPath() {
  std::vector<std::filesystem::path> folders{Root()};
  const std::filesystem::path generated = LUMI_GENERATED_RESOURCES;
  if (!generated.empty() && generated != folders.front()) folders.push_back(generated);
  return folders;
}

std::optional<std::filesystem::path> Resources::Find(std::string_view name) {
  if (!safeName(name)) return std::nullopt;
  std::error_code ec;
  for (const auto& folder : SearchPath()) {
    const std::filesystem::path base = folder / std::string(name);
    if (std::filesystem::is_regular_file(base, ec)) return base;
    for (const char* ext : EXTENSIONS) {
      std::filesystem::path p = base;
      // Appends rather than replaces, so "notes.v2" becomes "notes.v2.txt" and keeps its own dot.
      p += ext;
      if (std::filesystem::is_regular_file(p, ec)) return p;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view name) {
  auto path = Find(name);
  if (!path) return std::nullopt;
  return files::readWhole(*path);
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
  auto path = Find(name);
  if (!path) return std::nullopt;
  return files::readWholeText(*path);
}

}  // namespace lumi
