#include "util/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace lumi::files {

namespace {

// Reads a regular file whole with plain system calls, which never throw:
// nothing for a missing file, nothing with the reason for anything else.
template <typename Buffer>
std::optional<Buffer> readAll(const std::filesystem::path& path, std::string* error) {
  const auto failed = [&](const std::string& why) -> std::optional<Buffer> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  if (error != nullptr) error->clear();
  // Not blocking: a pipe in the file's place must not hold the game up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return failed(std::generic_category().message(errno));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool folder = S_ISDIR(info.st_mode);
    ::close(fd);
    return failed(folder ? "it is a folder" : "it is not a regular file");
  }
  Buffer bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return failed(std::generic_category().message(err));
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> readWhole(const std::filesystem::path& path, std::string* error) {
  return readAll<std::vector<uint8_t>>(path, error);
}

std::optional<std::string> readWholeText(const std::filesystem::path& path, std::string* error) {
  return readAll<std::string>(path, error);
}

void writeAndSync(const std::filesystem::path& path, const uint8_t* data, size_t size, unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + path.string());
  // A file left from an earlier run keeps its mode through O_CREAT.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    const int err = errno;
    ::close(fd);
    throw std::system_error(err, std::generic_category(), "chmod " + path.string());
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ::unlink(path.c_str());
      throw std::system_error(err, std::generic_category(), "write " + path.string());
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    throw std::system_error(err, std::generic_category(), "fsync " + path.string());
  }
  if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), "close " + path.string());
}

void makePrivateFolders(const std::filesystem::path& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return;
  makePrivateFolders(folder.parent_path());
  ::mkdir(folder.c_str(), 0700);
}

void appendText(const std::filesystem::path& path, std::string_view text, unsigned mode, bool sync) {
  if (path.has_parent_path()) makePrivateFolders(path.parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + path.string());
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      throw std::system_error(err, std::generic_category(), "write " + path.string());
    }
    done += static_cast<size_t>(n);
  }
  if (sync && ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    throw std::system_error(err, std::generic_category(), "fsync " + path.string());
  }
  if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), "close " + path.string());
}

void syncDirectory(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which means the current folder. Failures are
  // ignored here, so callers get no word of them.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void replaceAtomically(const std::filesystem::path& path, const uint8_t* data, size_t size, unsigned mode) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  writeAndSync(temp, data, size, mode);
  std::filesystem::rename(temp, path);
  syncDirectory(path.parent_path());
}

}  // namespace lumi::files
