/*
 * Reads, writes and deletes whole files by path, and stores lists of texts on top of that, one
 * file per key. Changes are handed to the durable writer, and reads ask it for a pending change
 * before they look at the disk, so a caller sees its own last write or delete at once. A list is
 * stored as its count followed by its texts, a layout SaveList and ParseList must keep in step.
 */
#include "platform/FileUtil0.h"


#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/DataFolder.h"
#include "platform/DurableWriter.h"
#include "util/Files.h"
#include "util/Log.h"

namespace lumi {

std::mutex FileUtil0::tempLock;
int32_t FileUtil0::nextTempIndex = 0;

std::string FileUtil0::BackupPath() { return DataFolder::PathString() + "/foo"; }

bool FileUtil0::Exists(const std::string& path) {
  if (auto pending = DurableWriter::Main().Pending(path)) return pending->exists;
  // With the error code overload a failed lookup answers false instead of throwing; a directory is
  // false too.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::optional<Bytes> FileUtil0::ReadFileBytes(const std::string& path) {
  // The game's own last write, even before it reaches the disk.
  if (auto pending = DurableWriter::Main().Pending(path)) {
    if (!pending->exists) return std::nullopt;
    return Bytes(pending->bytes.begin(), pending->bytes.end());
  }
  if (!Exists(path)) return std::nullopt;
  return files::readWhole(path);
}

void FileUtil0::WriteFileBytes(const std::string& path, const Bytes& bytes) {
  int32_t n;
  {
    std::lock_guard<std::mutex> lock(tempLock);
    // Two writes of one path get different suffixes, such as .1 and .2, so their temporary names
    // differ.
    n = ++nextTempIndex;
  }
  // The old content is kept as the backup before the new file takes the path.
  DurableWriter::Main().Replace(path, std::string(bytes.begin(), bytes.end()), files::PRIVATE_FILE,
                                path + "." + std::to_string(n), BackupPath());
}

void FileUtil0::Delete(const std::string& path) { DurableWriter::Main().Remove(path); }

std::string PersistentList::PathFor(const std::string& key) { return DataFolder::PathString() + "/list_" + key; }

std::vector<std::string> PersistentList::ParseList(Bytes bytes) {
  Message message(std::move(bytes), Message::PastEnd::Throw);
  // Every text needs at least its 3-byte length.
  const int32_t count = message.readCount(3);
  std::vector<std::string> list;
  // A negative count has already thrown in readCount; the cast would make it a huge size.
  list.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) list.push_back(message.readString());
  message.expectEnd();
  return list;
}

std::vector<std::string> PersistentList::ReturnList(const std::string& key) {
  auto bytes = FileUtil0::ReadFileBytes(PathFor(key));
  if (!bytes) return {};
  std::vector<std::string> list;
  try {
    list = ParseList(std::move(*bytes));
  } catch (const std::out_of_range& e) {
    logging::warning("persistent list \"" + key + "\" is damaged (" + e.what() + "); reading it as empty");
    return {};
  }
  return list;
}

void PersistentList::SaveList(const std::string& key, const std::vector<std::string>& list) {
  Message message;
  message.write4Bytes(static_cast<int32_t>(list.size()));
  for (const auto& text : list) message.writeString(text);
  FileUtil0::WriteFileBytes(PathFor(key), message.returnBytes());
}

}  // namespace lumi
