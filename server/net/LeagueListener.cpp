#include "net/LeagueListener.h"

#define ASIO_STANDALONE
#define ASIO_NO_DEPRECATED
#include <asio.hpp>
#include <asio/ssl.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "league/LogThrottle.h"
#include "net/ListenerShared.h"
#include "net/WebSocketConnection.h"
#include "league/protocol/LeagueProtocol.h"
#include "util/Log.h"

namespace lumi::server {

using asio::ip::tcp;

bool SplitHostPort(const std::string& text, std::string* host, int* port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  std::string h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  int p = 0;
  for (char c : text.substr(colon + 1)) {
    if (c < '0' || c > '9') return false;
    p = p * 10 + (c - '0');
    if (p > 65535) return false;
  }
  *host = h;
  *port = p;
  return true;
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost") return true;
  asio::error_code ec;
  const auto ip = asio::ip::make_address(host, ec);
  if (ec) return false;
  if (ip.is_v6() && ip.to_v6().is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, ip.to_v6()).is_loopback();
  return ip.is_loopback();
}

std::string NetworkOfAddress(const std::string& address) {
  asio::error_code ec;
  const auto ip = asio::ip::make_address(address, ec);
  if (ec) return address;
  auto v4 = [](const asio::ip::address_v4& a) {
    const auto b = a.to_bytes();
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + ".0/24";
  };
  if (ip.is_v4()) return v4(ip.to_v4());
  const auto v6 = ip.to_v6();
  if (v6.is_v4_mapped()) return v4(asio::ip::make_address_v4(asio::ip::v4_mapped, v6));
  auto b = v6.to_bytes();
  std::fill(b.begin() + 8, b.end(), 0);
  return asio::ip::address_v6(b).to_string() + "/64";
}

namespace {

}  // namespace

struct LeagueListener::Impl : ListenerShared {
  Impl(ListenerOptions o, RequestHandler& h) : ListenerShared(std::move(o), h) {}

  struct Loop {
    asio::io_context io{1};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
  };
  std::vector<std::unique_ptr<Loop>> loops;
  // For each address, a socket per loop (address-major), sharing the port
  // through SO_REUSEPORT: the kernel spreads the connections over them.
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors;
  std::vector<bool> acceptorTls;
  // Each acceptor's next peer, filled by its accept: no getpeername per connection.
  std::vector<tcp::endpoint> acceptedPeers;
  std::vector<bool> acceptorWebSocket;
  std::unique_ptr<asio::ssl::context> tls;
  std::vector<std::unique_ptr<asio::steady_timer>> retryTimers;
  bool started = false;

  void accept(size_t index);
  // Counts, limits and starts one accepted connection.
  void admit(size_t index, tcp::socket socket, const tcp::endpoint& remote);
};

namespace {

class Connection : public Sheddable, public std::enable_shared_from_this<Connection> {
 public:
  // With a TLS context the connection speaks TLS; without, plain TCP.
  Connection(tcp::socket socket, asio::ssl::context* tls, std::string address, std::string network, std::string peer,
             LeagueListener::Impl& owner)
      : timer_(socket.get_executor()),
        owner_(owner),
        address_(std::move(address)),
        network_(std::move(network)),
        peer_(std::move(peer)) {
    if (tls != nullptr) {
      tls_.emplace(std::move(socket), *tls);
    } else {
      plain_.emplace(std::move(socket));
    }
    ++owner_.open;
  }
  ~Connection() {
    if (!owner_.sheddable.leave(place_)) --owner_.shedding;
    owner_.perAddress.remove(address_);
    owner_.perNetwork.remove(network_);
    --owner_.open;
  }

  std::shared_ptr<Sheddable> keepAlive() override { return weak_from_this().lock(); }
  void shedOnItsLoop() override {
    asio::post(executor(), [self = shared_from_this()] { self->shed(); });
  }

  // On the connection's loop, after the shedding queue gave it away.
  void shed() {
    if (done_) return;
    ++owner_.shed;
    finish();
  }

  tcp::socket::executor_type executor() { return socket().get_executor(); }

  // Bytes the kernel holds for it that no read has taken yet (asked from the
  // accepting thread, so through the descriptor kept at the start).
  bool bytesWaiting() const override {
    int n = 0;
    return fd_ >= 0 && ::ioctl(fd_, FIONREAD, &n) == 0 && n > 0;
  }

  void start() {
    asio::error_code ec;
    fd_ = socket().native_handle();
    socket().set_option(tcp::no_delay(true), ec);
    started_ = std::chrono::steady_clock::now();
    owner_.sheddable.join(this, place_, SheddingQueue::AWAITING_FRAME);
    in_.resize(FIRST_READ);
    have_ = 0;
    if (!tls_) {
      // The frame has usually come with the connection: taken at once, the
      // request needs no deadline, and one answered here no wait at all.
      const ssize_t n = ::recv(fd_, in_.data(), in_.size(), MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return finish();
      have_ = n > 0 ? static_cast<size_t>(n) : 0;
      if (frameState() != MORE) return consume();
    }
    // The handshake counts against the first frame's deadline.
    arm(std::chrono::milliseconds(std::min(owner_.options.firstFrameTimeoutMs, owner_.options.requestTimeoutMs)), "no whole request");
    if (!tls_) return readSome();
    auto self = shared_from_this();
    tls_->async_handshake(asio::ssl::stream_base::server, [self](const asio::error_code& e) {
      if (self->done_) return;
      if (e) {
        ++self->owner_.failedHandshakes;
        self->owner_.log.write(logging::Level::Info, "handshake failed", self->peer_ + ": closed: TLS handshake failed: " + e.message());
        return self->finish();
      }
      self->readSome();
    });
  }

 private:
  void arm(std::chrono::steady_clock::duration after, const char* what) {
    auto self = shared_from_this();
    timer_.expires_after(after);
    timer_.async_wait([self, what](const asio::error_code& e) {
      if (!e) self->timedOut(what);
    });
  }

  tcp::socket& socket() { return tls_ ? tls_->next_layer() : *plain_; }

  // The frame as it comes: the header and as much of the body as a read
  // brings (nearly always all of it, in one read), then the rest.
  static constexpr size_t FIRST_READ = 512;

  void readSome() {
    auto self = shared_from_this();
    const auto buffer = asio::buffer(in_.data() + have_, in_.size() - have_);
    auto handler = [self](const asio::error_code& e, size_t n) { self->onData(e, n); };
    if (tls_) {
      tls_->async_read_some(buffer, std::move(handler));
    } else {
      plain_->async_read_some(buffer, std::move(handler));
    }
  }

  enum FrameState { MORE, WHOLE, OVERSIZED };
  FrameState frameState() const {
    if (have_ < 4) return MORE;
    const uint32_t length = protocol::readUint32(in_.data());
    if (length > protocol::MAX_REQUEST_BODY) return OVERSIZED;
    return have_ < 4 + static_cast<size_t>(length) ? MORE : WHOLE;
  }

  void onData(const asio::error_code& ec, size_t n) {
    if (ec || done_) return finish();
    have_ += n;
    consume();
  }

  void consume() {
    if (have_ < 4) return readSome();
    const uint32_t length = protocol::readUint32(in_.data());
    if (length > protocol::MAX_REQUEST_BODY) {
      ++owner_.refusedFrames;
      owner_.log.write(logging::Level::Warning, "oversized frame",
                       peer_ + ": closed: request frame of " + std::to_string(length) + " bytes is over the limit of " +
                           std::to_string(protocol::MAX_REQUEST_BODY));
      return finish();
    }
    const size_t whole = 4 + static_cast<size_t>(length);
    if (have_ < whole) {
      if (in_.size() < whole) in_.resize(whole);
      return readSome();
    }
    // Anything after the frame is no part of it.
    body_.assign(in_.begin() + 4, in_.begin() + static_cast<std::ptrdiff_t>(whole));
    onBody({}, 0);
  }

  void onBody(const asio::error_code& ec, size_t /*n*/) {
    if (ec || done_) return finish();
    // Given away to a new connection just before its frame came in.
    if (!owner_.sheddable.leave(place_)) return finish();
    // The standings the game asks for most are often in memory: answered
    // here, they never wait for the hand-off to a database thread and back.
    if (auto fromMemory = owner_.handler.answerFromMemory(body_)) return replyFromLoop(std::move(*fromMemory));
    // The frame is in: from here the request's own deadline holds.
    armRequestDeadline();
    if (!RequestHandler::NeedsDatabase(body_)) return reply(owner_.handler.handle(body_, peer_));
    auto self = shared_from_this();
    phase_.store(IN_DATABASE);
    const bool queued = owner_.database->submit([self] { self->answerFromDatabaseThread(); });
    if (!queued) {
      phase_.store(ON_LOOP);
      ++owner_.databaseBusy;
      owner_.log.write(logging::Level::Warning, "database busy",
                       "database work queue full (" + std::to_string(owner_.options.databaseQueue) + "); sending clients to the other server");
      reply({protocol::TRANSPORT_FAILED, {}});
    }
  }

  // On a database thread. The reply (a few hundred bytes into an empty
  // socket buffer) nearly always leaves in one send from here, which spares
  // the client a wake-up of the loop; the loop then only closes. While the
  // request is with the database the loop does nothing with the socket but
  // its deadline, and the phase decides which of the two acts.
  void answerFromDatabaseThread() {
    auto self = shared_from_this();
    // Closed at its deadline while it waited in the queue: no one waits for the answer.
    if (phase_.load() == TIMED_OUT) {
      asio::post(executor(), [self] { self->finish(); });
      return;
    }
    Reply r = owner_.handler.handle(body_, peer_);
    int expected = IN_DATABASE;
    if (!phase_.compare_exchange_strong(expected, REPLYING)) {
      // The deadline closed it meanwhile.
      asio::post(executor(), [self] { self->finish(); });
      return;
    }
    Bytes frame = protocol::replyFrame(r.transportStatus, r.body);
    if (tls_) {
      // The TLS session belongs to the loop: the reply is sealed and sent there.
      asio::post(executor(), [self, frame = std::move(frame)]() mutable {
        self->phase_.store(ON_LOOP);
        self->arm(std::chrono::milliseconds(self->owner_.options.requestTimeoutMs), "no reply sent");
        self->writeFrame(std::move(frame));
      });
      return;
    }
    const ssize_t sent = ::send(socket().native_handle(), frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == static_cast<ssize_t>(frame.size())) {
      ++owner_.served;
      ::shutdown(socket().native_handle(), SHUT_WR);
      asio::post(executor(), [self] { self->finish(); });
      return;
    }
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      asio::post(executor(), [self] { self->finish(); });
      return;
    }
    frame.erase(frame.begin(), frame.begin() + (sent > 0 ? sent : 0));
    asio::post(executor(), [self, rest = std::move(frame)]() mutable {
      self->phase_.store(ON_LOOP);
      self->arm(std::chrono::milliseconds(self->owner_.options.requestTimeoutMs), "no reply sent");
      self->writeFrame(std::move(rest));
    });
  }

  void reply(Reply r) { writeFrame(protocol::replyFrame(r.transportStatus, r.body)); }

  void armRequestDeadline() {
    arm(started_ + std::chrono::milliseconds(owner_.options.requestTimeoutMs) - std::chrono::steady_clock::now(), "no reply sent");
  }

  // On the loop: a plain reply that fits the socket's buffer (nearly all do)
  // leaves in one send and the connection closes, with no write to wait for
  // and no new deadline; anything else is written as usual.
  void replyFromLoop(Reply r) {
    Bytes frame = protocol::replyFrame(r.transportStatus, r.body);
    if (!tls_) {
      const ssize_t sent = ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent == static_cast<ssize_t>(frame.size())) {
        ++owner_.served;
        ::shutdown(fd_, SHUT_WR);
        return finish();
      }
      if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return finish();
      frame.erase(frame.begin(), frame.begin() + (sent > 0 ? sent : 0));
    }
    armRequestDeadline();
    writeFrame(std::move(frame));
  }

  void writeFrame(Bytes frame) {
    if (done_) return;
    out_ = std::move(frame);
    owner_.sheddable.join(this, place_, SheddingQueue::SENDING_REPLY);
    auto self = shared_from_this();
    auto written = [self](const asio::error_code& e, size_t) {
      self->owner_.sheddable.leave(self->place_);
      if (e) return self->finish();
      ++self->owner_.served;
      if (self->tls_) {
        // close_notify, then the client's end (or the deadline) closes it;
        // a full server may take its place meanwhile.
        self->owner_.sheddable.join(self.get(), self->place_, SheddingQueue::SENDING_REPLY);
        self->tls_->async_shutdown([self](const asio::error_code&) { self->finish(); });
        return;
      }
      asio::error_code ignored;
      self->socket().shutdown(tcp::socket::shutdown_send, ignored);
      self->finish();
    };
    if (tls_) {
      asio::async_write(*tls_, asio::buffer(out_), std::move(written));
    } else {
      asio::async_write(*plain_, asio::buffer(out_), std::move(written));
    }
  }

  void timedOut(const char* what) {
    if (done_) return;
    int phase = phase_.load();
    if (phase == IN_DATABASE && !phase_.compare_exchange_strong(phase, TIMED_OUT)) phase = phase_.load();
    // A database thread is sending the reply: it closes the connection when done.
    if (phase == REPLYING) return;
    ++owner_.timedOut;
    owner_.log.write(logging::Level::Info, what, peer_ + ": closed: " + what + " in time");
    finish();
  }

  void finish() {
    if (done_) return;
    done_ = true;
    timer_.cancel();
    asio::error_code ignored;
    socket().close(ignored);
  }

  std::optional<tcp::socket> plain_;
  std::optional<asio::ssl::stream<tcp::socket>> tls_;
  asio::steady_timer timer_;
  LeagueListener::Impl& owner_;
  std::string address_;
  std::string network_;
  int fd_ = -1;                 // set before the connection joins the queue
  std::chrono::steady_clock::time_point started_;
  Bytes in_;
  size_t have_ = 0;
  Bytes body_;
  Bytes out_;
  std::string peer_;
  bool done_ = false;
  // Who may touch the socket: the loop, or (while the request is with the
  // database) a database thread once it has the reply.
  enum Phase { ON_LOOP, IN_DATABASE, REPLYING, TIMED_OUT };
  std::atomic<int> phase_{ON_LOOP};
};

std::string openSslError() {
  const unsigned long e = ERR_get_error();
  if (e == 0) return "no detail";
  char text[256];
  ERR_error_string_n(e, text, sizeof text);
  return text;
}

// TLS 1.3 only, no compression, no renegotiation; no early data, so a
// request captured on the way can never be played again.
std::unique_ptr<asio::ssl::context> makeServerTlsContext(const std::string& certificate, const std::string& key) {
  if (certificate.empty() || key.empty()) throw std::runtime_error("TLS needs a certificate chain file and a key file (--tls-cert, --tls-key)");
  auto ctx = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
  SSL_CTX* native = ctx->native_handle();
  if (SSL_CTX_set_min_proto_version(native, TLS1_3_VERSION) != 1) throw std::runtime_error("this OpenSSL has no TLS 1.3");
  SSL_CTX_set_options(native, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
  SSL_CTX_set_max_early_data(native, 0);
  // One exchange per connection and no resumption: tickets would only cost.
  SSL_CTX_set_num_tickets(native, 0);
  ERR_clear_error();
  if (SSL_CTX_use_certificate_chain_file(native, certificate.c_str()) != 1) {
    throw std::runtime_error("cannot use the TLS certificate chain " + certificate + ": " + openSslError());
  }
  if (SSL_CTX_use_PrivateKey_file(native, key.c_str(), SSL_FILETYPE_PEM) != 1) {
    throw std::runtime_error("cannot use the TLS key " + key + ": " + openSslError());
  }
  if (SSL_CTX_check_private_key(native) != 1) throw std::runtime_error("the TLS key " + key + " does not belong to the certificate " + certificate);
  return ctx;
}

bool outOfDescriptors(const asio::error_code& ec) {
  return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
         ec.value() == ENFILE;
}

}  // namespace

void LeagueListener::Impl::admit(size_t index, tcp::socket socket, const tcp::endpoint& remote) {
  ++accepted;
  const bool peerError = remote.port() == 0;
  const std::string address = peerError ? std::string("unknown") : remote.address().to_string();
  const std::string network = NetworkOfAddress(address);
  const auto close = [&socket] {
    asio::error_code ignored;
    socket.close(ignored);
  };
  const bool webSocket = acceptorWebSocket[index];
  // A proxy in front of the browser listener forwards its clients' addresses:
  // each is counted once its connection's opening request shows it.
  const bool deferred = webSocket && options.webSocketForwardedFor && IsLoopbackHost(address);
  if (!deferred && !perAddress.add(address, options.maxConnectionsPerAddress)) {
    ++overAddressLimit;
    log.write(logging::Level::Warning, "address limit " + address,
              address + ": over " + std::to_string(options.maxConnectionsPerAddress) + " open connections from one address; closing new ones");
    close();
  } else if (!deferred && !perNetwork.add(network, options.maxConnectionsPerNetwork)) {
    perAddress.remove(address);
    ++overNetworkLimit;
    log.write(logging::Level::Warning, "network limit " + network,
              network + ": over " + std::to_string(options.maxConnectionsPerNetwork) + " open connections from one network; closing new ones");
    close();
  } else {
    bool room = open.load() - shedding.load() < options.maxConnections;
    if (!room) {
      if (auto victim = sheddable.take()) {
        ++shedding;
        victim->shedOnItsLoop();
        room = true;
        log.write(logging::Level::Info, "shedding",
                  "over " + std::to_string(options.maxConnections) + " open connections; closing the oldest idle ones for new ones");
      }
    }
    if (room && webSocket) {
      ServeWebSocket(std::move(socket), address, network, !deferred, *this);
    } else if (room) {
      std::string peer = peerError ? std::string("unknown peer") : address + ":" + std::to_string(remote.port());
      std::make_shared<Connection>(std::move(socket), acceptorTls[index] ? tls.get() : nullptr, address, network, std::move(peer), *this)
          ->start();
    } else {
      if (!deferred) {
        perAddress.remove(address);
        perNetwork.remove(network);
      }
      if (overCapacity.fetch_add(1) % 1000 == 0) {
        logging::warning("over " + std::to_string(options.maxConnections) + " open connections, none of them idle; closing new ones");
      }
      close();
    }
  }
}

void LeagueListener::Impl::accept(size_t index) {
  tcp::acceptor& acceptor = *acceptors[index];
  // Every loop accepts on a socket of its own and serves what it accepts:
  // no connection is handed from one loop's thread to another's.
  acceptor.async_accept(acceptedPeers[index], [this, index](const asio::error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptors[index]->is_open()) return;
    if (ec) {
      if (outOfDescriptors(ec)) {
        // Try again shortly instead of spinning; open connections finish meanwhile.
        log.write(logging::Level::Warning, "accept paused", "accept paused: " + ec.message());
        retryTimers[index]->expires_after(std::chrono::milliseconds(100));
        retryTimers[index]->async_wait([this, index](const asio::error_code& e) {
          if (!e) accept(index);
        });
        return;
      }
      log.write(logging::Level::Warning, "accept failed", "accept failed: " + ec.message());
      accept(index);
      return;
    }
    admit(index, std::move(socket), acceptedPeers[index]);
    // More waiting: taken now, without a wait for readiness each (the
    // acceptor is non-blocking), a few at a time so the loop's other work
    // is not held back.
    for (int more = 0; more < 16; ++more) {
      asio::error_code again;
      tcp::endpoint peer;
      tcp::socket next = acceptors[index]->accept(peer, again);
      if (again) break;
      admit(index, std::move(next), peer);
    }
    accept(index);
  });
}

LeagueListener::LeagueListener(ListenerOptions options, RequestHandler& handler)
    : impl_(std::make_unique<Impl>(std::move(options), handler)) {}

LeagueListener::~LeagueListener() { Stop(); }

void LeagueListener::Start() {
  Impl& s = *impl_;
  if (s.started) return;
  // Started again after a stop: the old sockets and timers go before their loops.
  s.acceptors.clear();
  s.acceptorTls.clear();
  s.acceptorWebSocket.clear();
  s.retryTimers.clear();
  s.loops.clear();
  const int n = s.options.threads < 1 ? 1 : s.options.threads;
  for (int i = 0; i < n; ++i) s.loops.push_back(std::make_unique<Impl::Loop>());
  const auto failed = [&s](const std::string& address, const std::string& why) {
    // Every socket and timer goes before the loops they belong to.
    s.acceptors.clear();
    s.acceptorTls.clear();
    s.acceptorWebSocket.clear();
    s.retryTimers.clear();
    s.loops.clear();
    throw std::runtime_error("cannot listen on " + address + ": " + why);
  };
  enum Kind { PLAIN, TLS, WEBSOCKET };
  std::vector<std::pair<std::string, Kind>> addresses;
  for (const auto& a : s.options.listen) addresses.emplace_back(a, PLAIN);
  for (const auto& a : s.options.tlsListen) addresses.emplace_back(a, TLS);
  for (const auto& a : s.options.webSocketListen) addresses.emplace_back(a, WEBSOCKET);
  if (!s.options.tlsListen.empty()) {
    try {
      s.tls = makeServerTlsContext(s.options.tlsCertificateFile, s.options.tlsKeyFile);
    } catch (...) {
      s.loops.clear();
      throw;
    }
  }
  for (const auto& [address, kind] : addresses) {
    const bool tls = kind == TLS;
    std::string host;
    int port = 0;
    if (!SplitHostPort(address, &host, &port)) failed(address, "not a HOST:PORT address");
    asio::error_code ec;
    const auto ip = asio::ip::make_address(host, ec);
    if (ec) failed(address, "not an IP address: " + host);
    if (!tls && !s.options.plainBeyondLoopback && !IsLoopbackHost(host)) {
      failed(address, kind == WEBSOCKET ? "the browser listener serves loopback only; put a TLS proxy in front of it or allow it with server.plain_beyond_loopback"
                                        : "plain TCP serves loopback only; serve this address with TLS (--tls-listen) or allow it with server.plain_beyond_loopback");
    }
    tcp::endpoint endpoint(ip, static_cast<uint16_t>(port));
    {
      // First without SO_REUSEPORT: a port another server (or this one)
      // already serves is refused here instead of being shared with it.
      tcp::acceptor probe(s.loops[0]->io);
      probe.open(endpoint.protocol(), ec);
      if (!ec) probe.set_option(tcp::acceptor::reuse_address(true), ec);
      if (!ec) probe.bind(endpoint, ec);
    }  // the probe goes before any loop does
    if (ec) failed(address, ec.message());
    for (auto& loop : s.loops) {
      auto acceptor = std::make_unique<tcp::acceptor>(loop->io);
      acceptor->open(endpoint.protocol(), ec);
      if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
      if (!ec) acceptor->set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>(true), ec);
      if (!ec) acceptor->bind(endpoint, ec);
      if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
      if (!ec) acceptor->non_blocking(true, ec);
      // Port 0: the first socket's port is the address's port.
      if (!ec && endpoint.port() == 0) endpoint.port(acceptor->local_endpoint(ec).port());
      if (ec) {
        acceptor.reset();
        failed(address, ec.message());
      }
      s.acceptors.push_back(std::move(acceptor));
      s.acceptorTls.push_back(tls);
      s.acceptorWebSocket.push_back(kind == WEBSOCKET);
      s.retryTimers.push_back(std::make_unique<asio::steady_timer>(loop->io));
    }
  }
  s.acceptedPeers.assign(s.acceptors.size(), tcp::endpoint());
  s.database = std::make_unique<WorkPool>(s.options.effectiveDatabaseThreads(), static_cast<size_t>(std::max(1, s.options.databaseQueue)));
  for (auto& loop : s.loops) loop->work.emplace(loop->io.get_executor());
  for (size_t i = 0; i < s.acceptors.size(); ++i) s.accept(i);
  for (auto& loop : s.loops) {
    Impl::Loop* l = loop.get();
    l->thread = std::thread([l] {
      for (;;) {
        try {
          l->io.run();
          return;
        } catch (const std::exception& e) {
          // A handler must never take the loop down with it.
          logging::error(std::string("league server loop: ") + e.what());
        }
      }
    });
  }
  s.started = true;
}

void LeagueListener::Stop() {
  Impl& s = *impl_;
  if (!s.started) return;
  for (auto& loop : s.loops) {
    loop->work.reset();
    loop->io.stop();
  }
  for (auto& loop : s.loops) loop->thread.join();
  // No loop runs now: what the database threads still finish is posted to a
  // stopped loop and dropped with it.
  s.database.reset();
  for (auto& a : s.acceptors) {
    asio::error_code ignored;
    a->close(ignored);
  }
  s.started = false;
}

std::vector<std::string> LeagueListener::Endpoints() const {
  std::vector<std::string> out;
  const size_t perAddress = std::max<size_t>(1, impl_->loops.size());
  for (size_t i = 0; i < impl_->acceptors.size(); i += perAddress) {
    asio::error_code ec;
    const auto e = impl_->acceptors[i]->local_endpoint(ec);
    if (!ec) out.push_back(e.address().to_string() + ":" + std::to_string(e.port()));
  }
  return out;
}

int LeagueListener::Port(size_t index) const {
  const size_t at = index * std::max<size_t>(1, impl_->loops.size());
  if (at >= impl_->acceptors.size()) return 0;
  asio::error_code ec;
  const auto e = impl_->acceptors[at]->local_endpoint(ec);
  return ec ? 0 : e.port();
}

LeagueListener::Stats LeagueListener::stats() const {
  const Impl& s = *impl_;
  Stats out;
  out.accepted = s.accepted.load();
  out.served = s.served.load();
  out.timedOut = s.timedOut.load();
  out.refusedFrames = s.refusedFrames.load();
  out.failedHandshakes = s.failedHandshakes.load();
  out.overCapacity = s.overCapacity.load();
  out.overAddressLimit = s.overAddressLimit.load();
  out.overNetworkLimit = s.overNetworkLimit.load();
  out.refusedOrigins = s.refusedOrigins.load();
  out.shed = s.shed.load();
  out.databaseBusy = s.databaseBusy.load();
  out.shedding = s.shedding.load();
  out.open = s.open.load();
  return out;
}

}  // namespace lumi::server
