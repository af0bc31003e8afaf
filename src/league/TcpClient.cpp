#include "league/TcpClient.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumi {
namespace {

std::string errnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

}  // namespace

TcpClient::~TcpClient() {
  if (fd_ >= 0) ::close(fd_);
}

void TcpClient::checkDeadline(const char* what) const {
  if (std::chrono::steady_clock::now() >= deadline_) throw NetworkFailure(std::string(what) + ": the request's deadline has passed");
}

void TcpClient::waitFor(short events, int timeoutMs, const char* what) {
  pollfd p{fd_, events, 0};
  for (;;) {
    int wait = timeoutMs;
    bool deadlineFirst = false;
    if (deadline_ != std::chrono::steady_clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
      if (left <= 0) throw NetworkFailure(std::string(what) + ": the request's deadline has passed");
      if (left < wait) {
        wait = static_cast<int>(left);
        deadlineFirst = true;
      }
    }
    const int r = ::poll(&p, 1, wait);
    if (r > 0) return;
    if (r == 0 && deadlineFirst) throw NetworkFailure(std::string(what) + ": the request's deadline has passed");
    if (r == 0) throw NetworkFailure(std::string(what) + " timed out after " + std::to_string(timeoutMs) + " ms");
    if (errno != EINTR) throw NetworkFailure(errnoText(what, errno));
  }
}

void TcpClient::Connect(const std::string& host, int port, int timeoutMs) {
  if (fd_ >= 0) Close();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0 || found == nullptr) throw NetworkFailure("cannot resolve " + host + ": " + ::gai_strerror(rc));
  std::string lastError = "no address for " + host;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastError = errnoText("socket", errno);
      continue;
    }
    fd_ = fd;
    // The length and the body go out as two writes; without this the body
    // would wait for the delayed acknowledgement of the length.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    if (errno == EINPROGRESS) {
      try {
        waitFor(POLLOUT, timeoutMs, "connect");
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err == 0) break;
        lastError = errnoText("connect", err);
      } catch (const NetworkFailure& e) {
        lastError = e.what();
      }
    } else {
      lastError = errnoText("connect", errno);
    }
    ::close(fd);
    fd_ = -1;
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) throw NetworkFailure(lastError + " (" + host + ":" + service + ")");
}

void TcpClient::Write(const uint8_t* data, size_t size, int timeoutMs) {
  if (fd_ < 0) throw NetworkFailure("write on a closed connection");
  size_t done = 0;
  while (done < size) {
    checkDeadline("write");
    const ssize_t n = ::send(fd_, data + done, size - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitFor(POLLOUT, timeoutMs, "write");
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      throw NetworkFailure(errnoText("write", errno));
    }
  }
}

void TcpClient::ReadExactly(uint8_t* data, size_t size, int timeoutMs) {
  if (fd_ < 0) throw NetworkFailure("read on a closed connection");
  size_t done = 0;
  while (done < size) {
    checkDeadline("read");
    const ssize_t n = ::recv(fd_, data + done, size - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      throw NetworkFailure("connection closed after " + std::to_string(done) + " of " + std::to_string(size) + " bytes");
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      waitFor(POLLIN, timeoutMs, "read");
    } else if (errno != EINTR) {
      throw NetworkFailure(errnoText("read", errno));
    }
  }
}

std::string TcpClient::Close() {
  if (fd_ < 0) return {};
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return std::strerror(errno);
  return {};
}

}  // namespace lumi
