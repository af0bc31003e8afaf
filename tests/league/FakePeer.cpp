/*
 * Runs a small TCP server inside the test process. An acceptor thread starts one worker per
 * connection, and the worker reads a four-byte length and a body, records the body, runs the
 * current script and closes the connection. The mutex guards the script and the recorded requests,
 * which tests may touch while workers run.
 */
#include "FakePeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "league/protocol/LeagueProtocol.h"

namespace lumi::test {
namespace {

// A stream may deliver in pieces, so this loops until n bytes are in. The timeout applies to each
// wait, not to the whole read.
bool readExactly(int fd, uint8_t* out, size_t n, int timeoutMs) {
  size_t done = 0;
  pollfd p{fd, POLLIN, 0};
  while (done < n) {
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    const ssize_t r = ::recv(fd, out + done, n - done, 0);
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

int listenOn(const std::string& host, int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    throw std::runtime_error("fake peer cannot listen on " + host);
  }
  // The address was bound with port 0, so the port the system picked has to be asked for.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

FakePeer::FakePeer(Script script, const std::string& host) : host_(host), script_(std::move(script)) {
  listenFd_ = listenOn(host, &port_);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

FakePeer::~FakePeer() {
  // The acceptor sees the flag within one 20 ms poll. Joining it first means no worker is added
  // while the list is walked.
  stopping_ = true;
  acceptor_.join();
  ::close(listenFd_);
  for (auto& w : workers_) w.join();
}

void FakePeer::acceptLoop() {
  pollfd p{listenFd_, POLLIN, 0};
  while (!stopping_) {
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void FakePeer::serve(int fd) {
  uint8_t header[4];
  Bytes body;
  if (readExactly(fd, header, 4, 5000)) {
    body.resize(protocol::readUint32(header));
    if (body.size() <= protocol::MAX_REQUEST_BODY && (body.empty() || readExactly(fd, body.data(), body.size(), 5000))) {
      Script script;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(body);
        // Copied so that it runs without the lock; setScript then affects later requests only.
        script = script_;
      }
      if (script) script(fd, body);
    }
  }
  ::close(fd);
}

std::vector<Bytes> FakePeer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void FakePeer::setScript(Script script) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(script);
}

// MSG_NOSIGNAL keeps a client that has already closed from killing the test process with SIGPIPE.
void FakePeer::Send(int fd, const Bytes& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

void FakePeer::Reply(int fd, int transportStatus, const Bytes& body) { Send(fd, protocol::replyFrame(transportStatus, body)); }

void FakePeer::WaitForClientToClose(int fd, int maxMs) {
  pollfd p{fd, POLLIN, 0};
  // Each round counts as 50 ms even when data arrives early, so 10000 allows at most 200 rounds.
  for (int waited = 0; waited < maxMs; waited += 50) {
    if (::poll(&p, 1, 50) > 0) {
      uint8_t b[64];
      if (::recv(fd, b, sizeof b, 0) <= 0) return;
    }
  }
}

FakePeer::Script FakePeer::Replying(int status) { return ReplyingWith(protocol::TRANSPORT_OK, Bytes{static_cast<uint8_t>(status)}); }

FakePeer::Script FakePeer::ReplyingWith(int transportStatus, Bytes body) {
  return [transportStatus, body](int fd, const Bytes&) { Reply(fd, transportStatus, body); };
}

std::string RefusingAddress() {
  int port = 0;
  const int fd = listenOn("127.0.0.1", &port);
  ::close(fd);
  return "127.0.0.1:" + std::to_string(port);
}

}  // namespace lumi::test
