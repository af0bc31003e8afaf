/*
 * Serves one request and one reply over a WebSocket, then closes. Bytes read from the socket are
 * fed to the session, whose callbacks check the opening request, hand over the message and collect
 * output; flush() writes that output after the session call returns. The message is answered on
 * the loop or by a database pool job that posts its reply back to the loop. Pending reads, writes,
 * timers and jobs hold the connection by shared pointer, so it is destroyed once the last of them
 * lets go. Its state belongs to the socket's loop, except the queue place, guarded by the queue's
 * mutex, and one atomic flag the pool reads.
 */
#include "net/WebSocketConnection.h"

#include <asio.hpp>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>

#include "league/protocol/LeagueProtocol.h"
#include "net/WebSocketSession.h"
#include "util/Log.h"

namespace lumi::server {

using asio::ip::tcp;

namespace {

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  const size_t from = s.find_first_not_of(" \t");
  if (from == std::string::npos) return {};
  // The second argument is a length: for two spaces, "ab" and a space, from is 2 and the last kept
  // index 3, so 3 + 1 - 2 = 2 characters.
  return s.substr(from, s.find_last_not_of(" \t") + 1 - from);
}

}  // namespace

bool OriginAllowed(const std::string& origin, const std::vector<std::string>& allowed) {
  if (origin.empty()) return true;
  const std::string o = lower(origin);
  for (const auto& entry : allowed) {
    const std::string e = lower(trimmed(entry));
    if (e == "*" || e == o) return true;
    // The size check comes first because e.size() - 2 would wrap for a shorter entry.
    if (e.size() > 2 && e.compare(e.size() - 2, 2, ":*") == 0) {
      const std::string prefix = e.substr(0, e.size() - 1);  // "scheme://host:"
      if (o.size() > prefix.size() && o.size() <= prefix.size() + 5 && o.compare(0, prefix.size(), prefix) == 0 &&
          std::all_of(o.begin() + static_cast<std::ptrdiff_t>(prefix.size()), o.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return true;
      }
    }
  }
  return false;
}

std::string ForwardedAddress(const std::string& header) {
  const size_t comma = header.rfind(',');
  const std::string last = trimmed(comma == std::string::npos ? header : header.substr(comma + 1));
  asio::error_code ec;
  const auto ip = asio::ip::make_address(last, ec);
  // The parsed address is printed again rather than returned as sent, so different spellings of
  // one IPv6 address share one count.
  return ec ? std::string() : ip.to_string();
}

namespace {

class WebSocketConnection : public Sheddable, public std::enable_shared_from_this<WebSocketConnection> {
 public:
  WebSocketConnection(tcp::socket socket, std::string address, std::string network, bool counted, ListenerShared& owner)
      : socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        owner_(owner),
        address_(std::move(address)),
        network_(std::move(network)),
        counted_(counted) {
    ++owner_.open;
  }
  ~WebSocketConnection() override {
    // Leaving unlinks the raw pointer before the object is gone, so take() cannot meet it
    // afterwards. False means it was taken to be shed, and only here is its share of shedding
    // given back, even if onMessage() already saw the same answer.
    if (!owner_.sheddable.leave(place_)) --owner_.shedding;
    if (counted_) {
      owner_.perAddress.remove(address_);
      owner_.perNetwork.remove(network_);
    }
    --owner_.open;
  }

  bool bytesWaiting() const override {
    int n = 0;
    return fd_ >= 0 && ::ioctl(fd_, FIONREAD, &n) == 0 && n > 0;
  }
  // Gives null once the last owner is gone, where shared_from_this() would throw; take() relies on
  // that.
  std::shared_ptr<Sheddable> keepAlive() override { return weak_from_this().lock(); }
  void shedOnItsLoop() override {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      // The connection may have ended by itself between being taken and this running; it then does
      // not count as shed.
      if (self->done_) return;
      ++self->owner_.shed;
      self->finish();
    });
  }

  // Must run on an object already owned by a shared pointer, since arm() and read() call
  // shared_from_this(); the constructor could not do this.
  void start() {
    asio::error_code ec;
    // Kept apart so that bytesWaiting(), called from another thread, need not touch the socket
    // object.
    fd_ = socket_.native_handle();
    const auto remote = socket_.remote_endpoint(ec);
    port_ = ec ? 0 : remote.port();
    peer_ = ec ? std::string("unknown peer") : address_ + ":" + std::to_string(port_);
    socket_.set_option(tcp::no_delay(true), ec);
    started_ = std::chrono::steady_clock::now();
    owner_.sheddable.join(this, place_, SheddingQueue::AWAITING_FRAME);
    // The opening handshake counts against the first frame's deadline.
    arm(std::chrono::milliseconds(std::min(owner_.options.firstFrameTimeoutMs, owner_.options.requestTimeoutMs)), "no whole request");
    // The handlers run inside the session's calls, which the connection's
    // own handlers make while they hold it: a plain pointer is enough.
    WebSocketSession::Handlers h;
    h.validate = [this](const std::string& origin, const std::string& forwardedFor) { return validate(origin, forwardedFor); };
    h.binaryMessage = [this](std::vector<uint8_t>&& payload) { onMessage(std::move(payload)); };
    h.refused = [this](const std::string& why) { refused(why); };
    // Only collects: the caller flushes after its session call, so the pieces produced by one call
    // leave in one write.
    h.output = [this](const char* data, size_t size) {
      if (!done_) out_.insert(out_.end(), data, data + size);
    };
    h.finished = [this] {
      sessionOver_ = true;
      // With output still pending, the write's completion in flush() sees sessionOver_ and closes
      // instead; closing here would cut that output off.
      if (!writing_ && out_.empty()) finish();
    };
    // The 4 extra bytes are the length prefix in front of the largest body.
    session_ = std::make_unique<WebSocketSession>(protocol::MAX_REQUEST_BODY + 4, std::move(h));
    read();
  }

 private:
  // Setting a new expiry cancels the wait still pending, which then ends with an error and does
  // nothing, so a connection has one deadline at a time. A duration already negative expires at
  // once.
  void arm(std::chrono::steady_clock::duration after, const char* what) {
    auto self = shared_from_this();
    timer_.expires_after(after);
    timer_.async_wait([self, what](const asio::error_code& e) {
      if (!e) self->timedOut(what);
    });
  }

  void read() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(in_), [self](const asio::error_code& e, size_t n) {
      if (self->done_) return;
      if (e) {
        self->session_->endOfInput();
        return self->finish();
      }
      const bool more = self->session_->feed(self->in_.data(), n);
      self->flush();
      // The next read starts only after feed() has consumed in_, so one buffer is enough. When
      // reading stops, a write's completion or the deadline ends the connection.
      if (more && !self->done_ && !self->sessionOver_) self->read();
    });
  }

  void flush() {
    if (done_ || writing_ || out_.empty()) return;
    writing_ = true;
    // The write refers to sending_ until it completes, so output produced meanwhile goes to out_,
    // which may reallocate freely. The writing_ flag keeps writes from overlapping.
    sending_.swap(out_);
    out_.clear();
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(sending_), [self](const asio::error_code& e, size_t) {
      self->writing_ = false;
      self->sending_.clear();
      if (e) return self->finish();
      // A reply counts as served once written whole. If the handshake answer completes while the
      // reply waits in out_, out_ is not empty and nothing is counted yet.
      if (self->out_.empty() && self->replyQueued_) {
        self->replyQueued_ = false;
        ++self->owner_.served;
      }
      if (!self->out_.empty()) return self->flush();
      if (self->sessionOver_) return self->finish();
      if (self->closing_) self->lingerForTheClose();
    });
  }

  // Our close frame is out. The client answers with its own, then the
  // session ends; the connection is closed only then, since closing it
  // with the client's bytes unread would reset it and could take the
  // reply with it. A client that never answers is let go shortly.
  void lingerForTheClose() {
    if (shutDown_) return;
    shutDown_ = true;
    asio::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    const auto deadline = started_ + std::chrono::milliseconds(owner_.options.requestTimeoutMs);
    const auto left = deadline - std::chrono::steady_clock::now();
    // The wait never outlasts the request's own deadline: with a 10000 ms limit and the reply out
    // at 9400 ms, 600 ms remain rather than LINGER_MS.
    arm(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(LINGER_MS)), "no close");
  }

  // Returns 0 to accept or the HTTP status to refuse with. The origin is checked before any
  // counting, so a refused page takes up no place in the limits.
  int validate(const std::string& origin, const std::string& forwardedFor) {
    if (!OriginAllowed(origin, owner_.options.webSocketOrigins)) {
      ++owner_.refusedOrigins;
      owner_.log.write(logging::Level::Warning, "origin " + origin, peer_ + ": refused: a page of origin \"" + origin + "\" is not allowed");
      return 403;
    }
    if (counted_) return accepted();
    // From the proxy in front: its client is counted as if it came itself.
    const std::string forwarded = ForwardedAddress(forwardedFor);
    // Without a usable forwarded address, the connection's own address and network are counted
    // instead.
    if (!forwarded.empty()) {
      address_ = forwarded;
      network_ = NetworkOfAddress(forwarded);
      peer_ = address_ + ":" + std::to_string(port_) + " (forwarded)";
    }
    if (!owner_.perAddress.add(address_, owner_.options.maxConnectionsPerAddress)) {
      ++owner_.overAddressLimit;
      owner_.log.write(logging::Level::Warning, "address limit " + address_,
                       address_ + ": over " + std::to_string(owner_.options.maxConnectionsPerAddress) +
                           " open connections from one address; closing new ones");
      return 503;
    }
    if (!owner_.perNetwork.add(network_, owner_.options.maxConnectionsPerNetwork)) {
      // Undoes the address count just added: counted_ is still false, so the destructor would not.
      owner_.perAddress.remove(address_);
      ++owner_.overNetworkLimit;
      owner_.log.write(logging::Level::Warning, "network limit " + network_,
                       network_ + ": over " + std::to_string(owner_.options.maxConnectionsPerNetwork) +
                           " open connections from one network; closing new ones");
      return 503;
    }
    // Set only once both counts are in, so the destructor removes exactly what was added, under
    // the same address_ and network_.
    counted_ = true;
    return accepted();
  }

  int accepted() {
    opened_ = true;
    return 0;
  }

  void refused(const std::string& why) {
    if (done_) return;
    closing_ = true;
    // Whether the handshake had been accepted decides which counter the refusal goes to.
    if (opened_) {
      ++owner_.refusedFrames;
    } else {
      ++owner_.failedHandshakes;
    }
    owner_.log.write(logging::Level::Warning, "browser request refused", peer_ + ": closed: " + why);
  }

  void onMessage(std::vector<uint8_t>&& payload) {
    if (done_) return;
    opened_ = true;
    if (gotRequest_) {
      // One exchange per connection, as over TCP.
      refused("a second message");
      session_->closeGoingAway();
      flush();
      return;
    }
    gotRequest_ = true;
    // Given away to a new connection just before its frame came in.
    if (!owner_.sheddable.leave(place_)) return finish();
    // The first 4 bytes must give the size of the rest: a message of 104 bytes has to announce
    // 100. A shorter message is refused before size() - 4 could wrap.
    const uint32_t length = payload.size() >= 4 ? protocol::readUint32(payload.data()) : 0;
    if (payload.size() < 4 || length != payload.size() - 4) {
      refused("a message of " + std::to_string(payload.size()) + " bytes that is not one request frame");
      session_->closeGoingAway();
      flush();
      return;
    }
    Bytes body(payload.begin() + 4, payload.end());
    // The frame is in: from here the request's own deadline holds.
    arm(started_ + std::chrono::milliseconds(owner_.options.requestTimeoutMs) - std::chrono::steady_clock::now(), "no reply sent");
    if (!RequestHandler::NeedsDatabase(body)) return reply(owner_.handler.handle(body, peer_));
    auto self = shared_from_this();
    const bool queued = owner_.database->submit([self, body = std::move(body)] {
      // Closed at its deadline while it waited in the queue: no one waits for
      // the answer. The connection goes on its own loop, not here.
      if (self->abandoned_.load()) {
        asio::post(self->socket_.get_executor(), [self] {});
        return;
      }
      Reply r = self->owner_.handler.handle(body, self->peer_);
      // The session and the buffers have no lock, so the reply is handed back to the loop instead
      // of being sent from the pool's thread.
      asio::post(self->socket_.get_executor(), [self, r = std::move(r)]() mutable { self->reply(std::move(r)); });
    });
    if (!queued) {
      ++owner_.databaseBusy;
      owner_.log.write(logging::Level::Warning, "database busy",
                       "database work queue full (" + std::to_string(owner_.options.databaseQueue) + "); sending clients to the other server");
      // The job was not run, so the client gets an immediate answer with an empty body instead of
      // waiting for its deadline.
      reply({protocol::TRANSPORT_FAILED, {}});
    }
  }

  void reply(Reply r) {
    // The deadline may have closed the connection while the database job ran.
    if (done_) return;
    replyQueued_ = true;
    closing_ = true;
    // Back in the queue, now as a slow sender: a full server may close it if the client does not
    // take its reply.
    owner_.sheddable.join(this, place_, SheddingQueue::SENDING_REPLY);
    session_->sendAndClose(protocol::replyFrame(r.transportStatus, r.body));
    flush();
  }

  void timedOut(const char* what) {
    if (done_) return;
    // The reply is out and only the client's close was awaited.
    if (shutDown_) return finish();
    ++owner_.timedOut;
    owner_.log.write(logging::Level::Info, what, peer_ + ": closed: " + what + " in time");
    finish();
  }

  // May run inside a session callback, so it closes the socket but leaves session_ to the
  // destructor. Closing ends the pending operations, whose handlers then release the connection;
  // repeated calls do nothing.
  void finish() {
    if (done_) return;
    done_ = true;
    abandoned_.store(true);
    timer_.cancel();
    asio::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  // Declared before timer_, which is built from this socket's executor.
  tcp::socket socket_;
  asio::steady_timer timer_;
  ListenerShared& owner_;
  std::string address_;
  std::string network_;
  // Whether address_ and network_ count against the limits.
  bool counted_;
  int fd_ = -1;
  unsigned short port_ = 0;
  std::string peer_;
  // Both the request deadline and the linger limit are measured from here.
  std::chrono::steady_clock::time_point started_;
  std::unique_ptr<WebSocketSession> session_;
  std::array<uint8_t, 4096> in_{};
  std::vector<char> out_;
  std::vector<char> sending_;
  static constexpr int LINGER_MS = 1000;
  bool writing_ = false;
  bool closing_ = false;
  bool shutDown_ = false;
  bool sessionOver_ = false;
  bool opened_ = false;
  bool gotRequest_ = false;
  bool replyQueued_ = false;
  bool done_ = false;
  // Mirrors done_ for the pool's threads, which may not read the plain flag.
  std::atomic<bool> abandoned_{false};
};

}  // namespace

void ServeWebSocket(tcp::socket socket, std::string address, std::string network, bool counted, ListenerShared& shared) {
  // No owner is kept here: the read and the timer begun by start() hold the connection from then
  // on.
  std::make_shared<WebSocketConnection>(std::move(socket), std::move(address), std::move(network), counted, shared)->start();
}

}  // namespace lumi::server
