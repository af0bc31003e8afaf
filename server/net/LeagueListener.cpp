#include "net/LeagueListener.h"

#define ASIO_STANDALONE
#define ASIO_NO_DEPRECATED
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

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

struct LeagueListener::Impl {
  Impl(ListenerOptions o, RequestHandler& h) : options(std::move(o)), handler(h) {}

  ListenerOptions options;
  RequestHandler& handler;
  // Before io: connections still queued in it count themselves out when it goes.
  std::atomic<uint64_t> accepted{0}, served{0}, timedOut{0}, refusedFrames{0}, overCapacity{0};
  std::atomic<int64_t> open{0};
  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors;
  std::vector<std::unique_ptr<asio::steady_timer>> retryTimers;
  std::vector<std::thread> threads;
  bool started = false;

  void accept(size_t index);
};

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, LeagueListener::Impl& owner)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), owner_(owner) {
    ++owner_.open;
  }
  ~Connection() { --owner_.open; }

  void start() {
    asio::error_code ec;
    const auto remote = socket_.remote_endpoint(ec);
    peer_ = ec ? std::string("unknown peer") : remote.address().to_string() + ":" + std::to_string(remote.port());
    socket_.set_option(tcp::no_delay(true), ec);
    auto self = shared_from_this();
    timer_.expires_after(std::chrono::milliseconds(owner_.options.requestTimeoutMs));
    timer_.async_wait([self](const asio::error_code& e) {
      if (!e) self->timedOut();
    });
    asio::async_read(socket_, asio::buffer(header_), [self](const asio::error_code& e, size_t n) { self->onHeader(e, n); });
  }

 private:
  void onHeader(const asio::error_code& ec, size_t /*n*/) {
    if (ec || done_) return finish();
    const uint32_t length = protocol::readUint32(header_.data());
    if (length > protocol::MAX_REQUEST_BODY) {
      ++owner_.refusedFrames;
      logging::warning(peer_ + ": closed: request frame of " + std::to_string(length) + " bytes is over the limit of " +
                       std::to_string(protocol::MAX_REQUEST_BODY));
      return finish();
    }
    body_.resize(length);
    if (length == 0) return onBody({}, 0);
    auto self = shared_from_this();
    asio::async_read(socket_, asio::buffer(body_), [self](const asio::error_code& e, size_t n) { self->onBody(e, n); });
  }

  void onBody(const asio::error_code& ec, size_t /*n*/) {
    if (ec || done_) return finish();
    Reply reply = owner_.handler.handle(body_, peer_);
    out_ = protocol::replyFrame(reply.transportStatus, reply.body);
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(out_), [self](const asio::error_code& e, size_t) {
      if (!e) {
        ++self->owner_.served;
        asio::error_code ignored;
        self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
      }
      self->finish();
    });
  }

  void timedOut() {
    if (done_) return;
    ++owner_.timedOut;
    logging::info(peer_ + ": closed: no whole request within " + std::to_string(owner_.options.requestTimeoutMs) + " ms");
    finish();
  }

  void finish() {
    if (done_) return;
    done_ = true;
    timer_.cancel();
    asio::error_code ignored;
    socket_.close(ignored);
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  LeagueListener::Impl& owner_;
  std::array<uint8_t, 4> header_{};
  Bytes body_;
  Bytes out_;
  std::string peer_;
  bool done_ = false;
};

bool outOfDescriptors(const asio::error_code& ec) {
  return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
         ec.value() == ENFILE;
}

}  // namespace

void LeagueListener::Impl::accept(size_t index) {
  tcp::acceptor& acceptor = *acceptors[index];
  acceptor.async_accept(asio::make_strand(io), [this, index](const asio::error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptors[index]->is_open()) return;
    if (ec) {
      if (outOfDescriptors(ec)) {
        // Try again shortly instead of spinning; open connections finish meanwhile.
        logging::warning("accept paused: " + ec.message());
        retryTimers[index]->expires_after(std::chrono::milliseconds(100));
        retryTimers[index]->async_wait([this, index](const asio::error_code& e) {
          if (!e) accept(index);
        });
        return;
      }
      logging::warning("accept failed: " + ec.message());
      accept(index);
      return;
    }
    ++accepted;
    if (open.load() >= options.maxConnections) {
      if (overCapacity.fetch_add(1) % 1000 == 0) {
        logging::warning("over " + std::to_string(options.maxConnections) + " open connections; closing new ones");
      }
      asio::error_code ignored;
      socket.close(ignored);
    } else {
      std::make_shared<Connection>(std::move(socket), *this)->start();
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
  for (const auto& address : s.options.listen) {
    std::string host;
    int port = 0;
    if (!SplitHostPort(address, &host, &port)) throw std::runtime_error("not a HOST:PORT address: " + address);
    asio::error_code ec;
    const auto ip = asio::ip::make_address(host, ec);
    if (ec) throw std::runtime_error("not an IP address: " + host);
    auto acceptor = std::make_unique<tcp::acceptor>(s.io);
    const tcp::endpoint endpoint(ip, static_cast<uint16_t>(port));
    acceptor->open(endpoint.protocol(), ec);
    if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor->bind(endpoint, ec);
    if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("cannot listen on " + address + ": " + ec.message());
    s.acceptors.push_back(std::move(acceptor));
    s.retryTimers.push_back(std::make_unique<asio::steady_timer>(s.io));
  }
  s.work.emplace(s.io.get_executor());
  for (size_t i = 0; i < s.acceptors.size(); ++i) s.accept(i);
  const int n = s.options.threads < 1 ? 1 : s.options.threads;
  for (int i = 0; i < n; ++i) {
    s.threads.emplace_back([&s] {
      for (;;) {
        try {
          s.io.run();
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
  s.work.reset();
  s.io.stop();
  for (auto& t : s.threads) t.join();
  s.threads.clear();
  // No loop thread runs now, so the acceptors can be closed from here.
  for (auto& a : s.acceptors) {
    asio::error_code ignored;
    a->close(ignored);
  }
  s.started = false;
}

std::vector<std::string> LeagueListener::Endpoints() const {
  std::vector<std::string> out;
  for (const auto& a : impl_->acceptors) {
    asio::error_code ec;
    const auto e = a->local_endpoint(ec);
    if (!ec) out.push_back(e.address().to_string() + ":" + std::to_string(e.port()));
  }
  return out;
}

int LeagueListener::Port(size_t index) const {
  if (index >= impl_->acceptors.size()) return 0;
  asio::error_code ec;
  const auto e = impl_->acceptors[index]->local_endpoint(ec);
  return ec ? 0 : e.port();
}

LeagueListener::Stats LeagueListener::stats() const {
  const Impl& s = *impl_;
  return {s.accepted.load(), s.served.load(), s.timedOut.load(), s.refusedFrames.load(), s.overCapacity.load(), s.open.load()};
}

}  // namespace lumi::server
