#pragma once
// What every fuzz target shares: quiet logs (a damaged file is the normal
// case here) and a scratch data folder of its own for readers that take a
// path.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DataFolder.h"
#include "util/Log.h"

namespace lumi::fuzzing {

inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    logging::setSink([](logging::Level, std::string_view) {});
    std::string pattern = (std::filesystem::temp_directory_path() / "lumi-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    DataFolder::Set(pattern);
    return std::filesystem::path(pattern);
  }();
  return folder;
}

inline void QuietLogs() { logging::setSink([](logging::Level, std::string_view) {}); }

// Empties the scratch folder, so every input starts from the same files.
inline void ClearScratch() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

// Without a sync: the fuzzer writes thousands of these a second.
inline void WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(ScratchFolder() / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) { return std::vector<uint8_t>(data, data + size); }
inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace lumi::fuzzing
