#pragma once
// Whole-file primitives. Writes are flushed to the disk before they are
// renamed into place, so a crash leaves either the old or the new file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumi::files {

// The whole file, or nothing: for a missing file with error cleared, for
// one that cannot be read (a folder, no permission) with the reason in
// error. Never throws.
std::optional<std::vector<uint8_t>> readWhole(const std::filesystem::path& path, std::string* error = nullptr);
std::optional<std::string> readWholeText(const std::filesystem::path& path, std::string* error = nullptr);

// Who may read a file: the player's own files (preferences with the league
// secret, the device id, the ledger) only their owner; shipped data anyone.
constexpr unsigned PRIVATE_FILE = 0600;
constexpr unsigned SHARED_FILE = 0644;

// Creates or truncates the file with the given mode (also when it was
// there), writes every byte and fsyncs it. Throws std::system_error on
// failure (the partial file is removed).
void writeAndSync(const std::filesystem::path& path, const uint8_t* data, size_t size, unsigned mode = SHARED_FILE);
inline void writeAndSync(const std::filesystem::path& path, std::string_view text, unsigned mode = SHARED_FILE) {
  writeAndSync(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), mode);
}

// Appends the text in one write (a line or a hand is never interleaved with
// another writer's), creating the file with the given mode, and fsyncs it
// when asked. The folders on the way are made owner-only. Throws
// std::system_error.
void appendText(const std::filesystem::path& path, std::string_view text, unsigned mode = PRIVATE_FILE, bool sync = false);

// Makes the folder and those on the way that are missing, owner-only.
void makePrivateFolders(const std::filesystem::path& folder);

// Makes a rename inside the folder durable.
void syncDirectory(const std::filesystem::path& folder);

// Writes through "<path>.tmp" and renames it over path.
void replaceAtomically(const std::filesystem::path& path, const uint8_t* data, size_t size, unsigned mode = SHARED_FILE);

}  // namespace lumi::files
