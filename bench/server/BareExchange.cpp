/*
 * Answers each complete request on loopback with the same prebuilt reply frame, whatever the
 * request's body says, from one or more epoll threads. Start opens a listener, an epoll set and a
 * wake eventfd per thread, kept at the same index in three vectors, and then starts the threads;
 * run accepts, counts in the request, sends the reply and closes. Stop wakes and joins the threads
 * before it closes those descriptors, so the vectors stay unchanged while a loop runs. A
 * connection stays with the thread that accepted it.
 */
#include "BareExchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "league/protocol/LeagueProtocol.h"

namespace lumi::bench {
namespace {

int listenOn(int port, bool share) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Has to be set before bind: it lets each thread's listener hold the same port, and the kernel
  // spreads new connections among them.
  if (share) ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int boundPort(int fd) {
  sockaddr_in addr{};
  socklen_t length = sizeof addr;
  return ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0 ? ntohs(addr.sin_port) : 0;
}

// One connection: the request frame so far, then what of the reply is left to send.
struct Exchange {
  // Kept across reads, since even these four bytes may arrive in pieces.
  uint8_t header[4];
  size_t have = 0;  // bytes of header and body read
  size_t bodyLength = 0;
  size_t sent = 0;  // of the reply, once the frame is in
  bool replying = false;
};

}  // namespace

// The body has at least one byte so that body[0] can hold the status: a replyBytes of 0 still
// gives a one-byte body.
BareExchange::BareExchange(int threads, size_t replyBytes) : threads_(threads < 1 ? 1 : threads) {
  Bytes body(replyBytes == 0 ? 1 : replyBytes, 0);
  body[0] = static_cast<uint8_t>(protocol::SUCCESS);
  reply_ = protocol::replyFrame(protocol::TRANSPORT_OK, body);
}

BareExchange::~BareExchange() { Stop(); }

void BareExchange::Start(int port) {
  if (!loops_.empty()) return;
  auto fail = [this](const std::string& why) {
    for (int fd : listeners_) ::close(fd);
    for (int fd : epolls_) ::close(fd);
    for (int fd : wakes_) ::close(fd);
    listeners_.clear();
    epolls_.clear();
    wakes_.clear();
    throw std::runtime_error("bare exchange: " + why + ": " + std::strerror(errno));
  };
  for (int i = 0; i < threads_; ++i) {
    const int fd = listenOn(port, true);
    if (fd < 0) fail("cannot listen on 127.0.0.1:" + std::to_string(port));
    listeners_.push_back(fd);
    // With port 0 the first listener gets a free port from the system, and the later ones bind to
    // that same number.
    if (port == 0) port = boundPort(fd);
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (ep < 0 || wake < 0) fail("no epoll or eventfd");
    epolls_.push_back(ep);
    wakes_.push_back(wake);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
    ev.data.fd = wake;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, wake, &ev);
  }
  port_ = port;
  // Threads start only once all the descriptors exist: run reads the vectors without a lock, and
  // fail can close everything while no loop is using it.
  for (size_t i = 0; i < static_cast<size_t>(threads_); ++i) loops_.emplace_back([this, i] { run(i); });
}

void BareExchange::Stop() {
  if (loops_.empty()) return;
  // Each loop waits without a timeout on its own epoll set, so each needs its own wake-up before
  // join can return.
  for (int wake : wakes_) {
    const uint64_t one = 1;
    (void)!::write(wake, &one, sizeof one);
  }
  for (auto& t : loops_) t.join();
  loops_.clear();
  for (int fd : listeners_) ::close(fd);
  for (int fd : epolls_) ::close(fd);
  for (int fd : wakes_) ::close(fd);
  listeners_.clear();
  epolls_.clear();
  wakes_.clear();
}

void BareExchange::run(size_t loop) {
  const int listener = listeners_[loop], ep = epolls_[loop], wake = wakes_[loop];
  std::unordered_map<int, Exchange> open;
  auto close = [&](int fd) {
    ::epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    open.erase(fd);
  };
  // Sends what is left of the reply; true when the connection is done with.
  auto send = [&](int fd, Exchange& x) {
    // x.sent outlives the call: if 3,000 of 8,000 bytes went out before the socket filled, the
    // next call goes on from byte 3,000.
    while (x.sent < reply_.size()) {
      const ssize_t n = ::send(fd, reply_.data() + x.sent, reply_.size() - x.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        epoll_event ev{};
        ev.events = EPOLLOUT;
        ev.data.fd = fd;
        ::epoll_ctl(ep, EPOLL_CTL_MOD, fd, &ev);
        return false;
      }
      if (n <= 0) return true;
      x.sent += static_cast<size_t>(n);
    }
    ++served_;
    ::shutdown(fd, SHUT_WR);
    return true;
  };
  auto receive = [&](int fd, Exchange& x) {
    uint8_t buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
      if (n <= 0) return true;
      // The body is counted but not stored. With a 10-byte body the frame is complete at have =
      // 14, however the reads split it.
      for (ssize_t i = 0; i < n; ++i, ++x.have) {
        if (x.have < 4) x.header[x.have] = buffer[i];
      }
      if (x.have >= 4) {
        x.bodyLength = protocol::readUint32(x.header);
        // An announced length over the limit ends the connection without a reply.
        if (x.bodyLength > protocol::MAX_REQUEST_BODY) return true;
        if (x.have >= 4 + x.bodyLength) {
          x.replying = true;
          return send(fd, x);
        }
      }
    }
  };
  epoll_event events[256];
  for (;;) {
    const int n = ::epoll_wait(ep, events, 256, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return;
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == wake) {
        // Connections still open are known only to this loop, so it closes them here; the
        // listener, epoll set and eventfd are left to Stop.
        for (auto& [c, x] : open) ::close(c);
        return;
      }
      if (fd == listener) {
        for (;;) {
          const int c = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
          // No connection waiting is the usual way out of this loop. The listener is
          // level-triggered, so one that is still queued is reported again by the next wait.
          if (c < 0) break;
          const int one = 1;
          ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          Exchange& x = open[c];
          // The frame has often arrived with the connection.
          if (receive(c, x)) {
            ::close(c);
            // The system reuses descriptor numbers, so an entry left behind would hand its old
            // counts to a later connection.
            open.erase(c);
            continue;
          }
          epoll_event ev{};
          ev.events = EPOLLIN;
          ev.data.fd = c;
          ::epoll_ctl(ep, EPOLL_CTL_ADD, c, &ev);
        }
        continue;
      }
      auto it = open.find(fd);
      if (it == open.end()) continue;
      const bool done = it->second.replying ? send(fd, it->second) : receive(fd, it->second);
      if (done) close(fd);
    }
  }
}

}  // namespace lumi::bench
