#pragma once
// Whole files in the persistent data folder. A write goes through a temporary
// file that is renamed into place, so the path always holds a complete file.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "util/Message.h"

namespace lumi {

class FileUtil0 {
 public:
  static bool Exists(const std::string& path);
  // The whole file, or nothing when it does not exist.
  static std::optional<Bytes> ReadFileBytes(const std::string& path);
  // Replaces the file's content. The previous content is kept as the backup
  // "/foo" in the data folder. Made through the durable writer: once its
  // thread runs, queued there (errors are logged); before, file system
  // errors are thrown to the caller.
  static void WriteFileBytes(const std::string& path, const Bytes& bytes);
  static void Delete(const std::string& path);

  static std::string BackupPath();

  static std::mutex tempLock;
  static int32_t nextTempIndex;
};

class PersistentList {
 public:
  static std::string PathFor(const std::string& key);
  // The stored list; empty when there is none or it cannot be read.
  static std::vector<std::string> ReturnList(const std::string& key);
  // A list file's texts; throws std::out_of_range when it is damaged (a
  // negative count, more texts counted than bytes, bytes after the last).
  static std::vector<std::string> ParseList(Bytes bytes);
  static void SaveList(const std::string& key, const std::vector<std::string>& list);
};

}  // namespace lumi
