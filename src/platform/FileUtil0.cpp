#include "platform/FileUtil0.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/DataFolder.h"
#include "util/Files.h"
#include "util/Log.h"

namespace lumi {

std::mutex FileUtil0::tempLock;
int32_t FileUtil0::nextTempIndex = 0;

std::string FileUtil0::BackupPath() { return DataFolder::PathString() + "/foo"; }

bool FileUtil0::Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::optional<Bytes> FileUtil0::ReadFileBytes(const std::string& path) {
  if (!Exists(path)) return std::nullopt;
  return files::readWhole(path);
}

void FileUtil0::WriteFileBytes(const std::string& path, const Bytes& bytes) {
  int32_t n;
  {
    std::lock_guard<std::mutex> lock(tempLock);
    n = ++nextTempIndex;
  }
  const std::string temp = path + "." + std::to_string(n);
  files::writeAndSync(temp, bytes.data(), bytes.size(), files::PRIVATE_FILE);
  try {
    if (Exists(path)) {
      // Keep the old content as the backup before the new file takes the
      // path; the rename below is atomic, so the path is never empty.
      const std::string backup = BackupPath();
      const std::string backupTemp = backup + ".new." + std::to_string(n);
      std::error_code ec;
      std::filesystem::remove(backupTemp, ec);
      if (::link(path.c_str(), backupTemp.c_str()) != 0) {
        std::filesystem::copy_file(path, backupTemp, std::filesystem::copy_options::overwrite_existing);
      }
      std::filesystem::rename(backupTemp, backup);
    }
    std::filesystem::rename(temp, path);
    files::syncDirectory(std::filesystem::path(path).parent_path());
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    throw;
  }
}

void FileUtil0::Delete(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) throw std::filesystem::filesystem_error("delete", path, ec);
}

std::string PersistentList::PathFor(const std::string& key) { return DataFolder::PathString() + "/list_" + key; }

std::vector<std::string> PersistentList::ParseList(Bytes bytes) {
  Message message(std::move(bytes), Message::PastEnd::Throw);
  // Every text needs at least its 3-byte length.
  const int32_t count = message.readCount(3);
  std::vector<std::string> list;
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
