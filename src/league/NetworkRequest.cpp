/*
 * Sends league requests on background threads and hands each result back to callbacks on the frame
 * loop. The caller's side gathers settings and session data into an Exchange and adds a scene
 * object that holds the callbacks; the thread works on the Exchange alone and tries further
 * servers on failure. When it is done it sets finished and posts to the mailbox, and deliver then
 * runs one callback and discards the object. Requests of one kind go one at a time, with at most
 * one more waiting, while plain requests each get their own thread. A count of running threads
 * lets the process wait for them at exit.
 */
#include "league/NetworkRequest.h"

#include <pthread.h>

#include <array>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <thread>

#include "league/NetworkTools.h"
#include "league/Networking.h"
#include "league/LeagueTransport.h"
#include "league/TcpClient.h"
#include "league/protocol/LeagueProtocol.h"
#include "platform/FrameLoop.h"
#include "platform/Session.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "platform/Util.h"
#include "util/Log.h"

namespace lumi {
namespace {

// running counts request threads and is guarded by mutex; idle is signalled when it drops to zero.
struct Threads {
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;
};

// Never destroyed: a detached request thread may outlive static destruction.
Threads& threads() {
  static auto* t = new Threads();
  return *t;
}

int timeoutSetting(const char* key, int fallback) {
  const int64_t v = Settings::GetInt(key, fallback);
  // Zero, negative values and anything from an hour (3600000 ms) up give the fallback.
  return v > 0 && v < 3600000 ? static_cast<int>(v) : fallback;
}

// "league.tls": "on", "off", or "auto" (TLS except to a loopback address,
// where nothing crosses a network).
bool tlsFor(const std::string& mode, const std::string& host) {
  // Any mode other than these two, an unset one included, is handled as "auto".
  if (mode == "on") return true;
  if (mode == "off") return false;
  return !(host.rfind("127.", 0) == 0 || host == "localhost" || host == "::1");
}

TlsTrust tlsTrust(const NetworkRequest::Exchange& exchange) {
  TlsTrust trust;
  trust.caFile = exchange.tlsCaFile;
  trust.pins = exchange.tlsPins;
  return trust;
}

LeagueExchange& installedExchange() {
  // Never destroyed, as with threads(): a request thread may still read it while statics are torn
  // down.
  static auto* exchange = new LeagueExchange();
  return *exchange;
}

// A reply frame that came whole from an installed exchange, read as the TCP one reads it.
Message replyOfFrame(const Bytes& frame) {
  // Five bytes are the least a frame can have: one for the status and four for the body's length.
  if (frame.size() < 5) throw NetworkFailure("reply frame of " + std::to_string(frame.size()) + " bytes");
  if (frame[0] != protocol::TRANSPORT_OK) throw NetworkFailure("INVALID STATUS RECEIVED");
  const uint32_t m = protocol::readUint32(frame.data() + 1);
  if (m > protocol::MAX_REPLY_BODY) throw NetworkFailure("reply of " + std::to_string(m) + " bytes is too large");
  // The stated length must match exactly: a 12-byte frame has to announce 7. Both a cut-off body
  // and trailing bytes are refused.
  if (m != frame.size() - 5) throw NetworkFailure("reply frame's length is not its body's");
  return Message(Bytes(frame.begin() + 5, frame.end()));
}

// One attempt: the frames of the league protocol over a fresh connection.
Message exchangeOnce(const NetworkRequest::Exchange& exchange, const std::string& server, int defaultPort, const Bytes& request, int connectMs, int readMs,
                     std::chrono::steady_clock::time_point deadline) {
  const auto [host, port] = NetworkTools::SplitAddress(server, defaultPort);
  // An installed exchange replaces the whole TCP path below. It gets the address, the TLS
  // decision, the time limits and a finished frame, and must keep to them itself.
  if (const LeagueExchange& installed = installedExchange()) {
    return replyOfFrame(installed({host, port, tlsFor(exchange.tlsMode, host), protocol::requestFrame(request), connectMs, readMs, deadline}));
  }
  TcpClient client;
  // Set before connecting, so that one deadline covers the connection, the TLS handshake and the
  // reads and writes together.
  client.SetDeadline(deadline);
  try {
    client.Connect(host, port, connectMs);
    if (tlsFor(exchange.tlsMode, host)) client.StartTls(host, tlsTrust(exchange), connectMs);
    // The length goes out with its highest byte first: a request of 300 bytes is announced as 0,
    // 0, 1, 44.
    uint8_t length[4] = {static_cast<uint8_t>(request.size() >> 24), static_cast<uint8_t>(request.size() >> 16),
                         static_cast<uint8_t>(request.size() >> 8), static_cast<uint8_t>(request.size())};
    client.Write(length, 4, readMs);
    client.Write(request.data(), request.size(), readMs);
    std::array<uint8_t, 5> header{};
    client.ReadExactly(header.data(), header.size(), readMs);
    if (header[0] != protocol::TRANSPORT_OK) throw NetworkFailure("INVALID STATUS RECEIVED");
    const uint32_t m = protocol::readUint32(header.data() + 1);
    if ((m & 0x80000000u) != 0) throw NetworkFailure("reply length with the top bit set");
    if (m > protocol::MAX_REPLY_BODY) throw NetworkFailure("reply of " + std::to_string(m) + " bytes is too large");
    // Grown as the bytes come: a length alone allocates nothing.
    constexpr size_t CHUNK = 64 * 1024;
    Bytes body;
    // A reply of 150000 bytes is read in steps of 65536, 65536 and 18928. Storage grows by one
    // step at a time, so a server that announces much and sends little costs at most one unfilled
    // chunk.
    while (body.size() < m) {
      const size_t have = body.size();
      const size_t next = std::min<size_t>(CHUNK, m - have);
      body.resize(have + next);
      client.ReadExactly(body.data() + have, next, readMs);
    }
    // The reply is already complete, so a failed close is at most logged and does not cost the
    // caller the answer.
    const std::string closeError = client.Close();
    if (!closeError.empty() && exchange.verbose) logging::info("ERROR CLOSING CLIENT: " + closeError);
    return Message(std::move(body));
  } catch (...) {
    // The connection is closed here as well, and the first error is the one passed on; a close
    // error is only logged.
    const std::string closeError = client.Close();
    if (!closeError.empty() && exchange.verbose) logging::info("ERROR CLOSING CLIENT: " + closeError);
    throw;
  }
}

}  // namespace

// Request threads read this function without a lock, which is why it may change only while none is
// running.
void SetLeagueExchange(LeagueExchange exchange) { installedExchange() = std::move(exchange); }

// exchange_ is not copied, so the copy does not take part in the original's request or receive its
// result.
NetworkRequest::NetworkRequest(const NetworkRequest& other)
    : ComponentOf<NetworkRequest>(other),
      messageCallback(other.messageCallback),
      errorCallbackOnNoConnected(other.errorCallbackOnNoConnected),
      port(other.port) {}

void NetworkRequest::SendMessageToRandomServer(MessageCallback messageCallback, ErrorCallback errorCallbackOnNoConnected,
                                               const Message& args, int port) {
  SendMessageToServer(NetworkTools::returnRandomServer(), std::move(messageCallback), std::move(errorCallbackOnNoConnected),
                      args, port);
}

namespace {
// A request thread still running when the process ends would touch the
// frame loop, the settings and the log while their statics are destroyed.
// Registered after those exist, so it runs before their destructors: the
// process waits (bounded) for the threads first.
constexpr int EXIT_WAIT_MS = 3000;
void waitForRequestsAtExit() {
  // A static initializer runs once, so the exit handler is registered with the first request and
  // not again.
  static const bool registered = [] {
    FrameLoop::Main();
    (void)timeoutSetting("league.connect_timeout_ms", NetworkRequest::DEFAULT_CONNECT_TIMEOUT_MS);
    (void)timeoutSetting("league.read_timeout_ms", NetworkRequest::DEFAULT_READ_TIMEOUT_MS);
    (void)timeoutSetting("league.request_timeout_ms", NetworkRequest::DEFAULT_REQUEST_TIMEOUT_MS);
    logging::debug("league requests: the process waits for them at exit");
    return std::atexit([] { NetworkRequest::WaitForIdle(EXIT_WAIT_MS); }) == 0;
  }();
  (void)registered;
}
}  // namespace

// For each kind, the exchange on its way and the one waiting for it. Shared
// by the main thread (sending) and the request threads (taking the next).
struct NetworkRequest::Kinds {
  // waiting is filled only while running is set. When running is empty, nothing waits and the next
  // request has to start a thread.
  struct Kind {
    std::shared_ptr<NetworkRequest::Exchange> running;
    std::shared_ptr<NetworkRequest::Exchange> waiting;
  };
  std::mutex mutex;
  std::map<int, Kind> byKind;
};

namespace {

// Shared with the request threads the session started, which may outlive it.
struct KindsState {
  std::shared_ptr<NetworkRequest::Kinds> kinds = std::make_shared<NetworkRequest::Kinds>();
};
// Uses the current session, so it is for the sending side; request threads go through
// exchange->kinds instead.
NetworkRequest::Kinds& kinds() { return *Session::Current().state<KindsState>().kinds; }

// Everything the thread will need is read here, on the caller's side. The thread can then finish
// without asking the session or the settings, even if either has changed meanwhile.
std::shared_ptr<NetworkRequest::Exchange> newExchange(const std::string& server, const Message& args, int port, int kind) {
  auto exchange = std::make_shared<NetworkRequest::Exchange>();
  exchange->server = server;
  exchange->port = port;
  exchange->kind = kind;
  // The message is turned into bytes now, so later changes to args do not affect what is sent.
  exchange->request = args.returnBytes();
  exchange->servers = NetworkTools::Current();
  exchange->kinds = Session::Current().state<KindsState>().kinds;
  exchange->connectMs = timeoutSetting("league.connect_timeout_ms", NetworkRequest::DEFAULT_CONNECT_TIMEOUT_MS);
  exchange->readMs = timeoutSetting("league.read_timeout_ms", NetworkRequest::DEFAULT_READ_TIMEOUT_MS);
  exchange->requestMs = timeoutSetting("league.request_timeout_ms", NetworkRequest::DEFAULT_REQUEST_TIMEOUT_MS);
  exchange->tlsMode = Settings::Get("league.tls");
  exchange->tlsCaFile = Settings::Get("league.tls_ca");
  exchange->tlsPins = NetworkTools::ParseServerList(Settings::Get("league.tls_pins"));
  exchange->mailbox = FrameLoop::Main().mailbox();
  exchange->verbose = Util::forceLog();
  return exchange;
}

// A scene object of the current scene that delivers the exchange's result to these callbacks.
Handle addRequest(const std::string& server, MessageCallback messageCallback, ErrorCallback errorCallbackOnNoConnected, int port,
                  const std::shared_ptr<NetworkRequest::Exchange>& exchange) {
  SceneObject* object = Scenes::CreateRoot(server);
  auto* request = object->Add<NetworkRequest>();
  request->messageCallback = std::move(messageCallback);
  request->errorCallbackOnNoConnected = std::move(errorCallbackOnNoConnected);
  request->port = port;
  request->attach(exchange);
  Handle handle(object);
  // Locked because the exchange may already be running or done when a caller joins it. If
  // runExchange has copied the handles by then, this object is not in the post and its own Update
  // finds the result.
  std::lock_guard<std::mutex> lock(exchange->mutex);
  exchange->handles.push_back(handle);
  return handle;
}

void runExchange(std::shared_ptr<NetworkRequest::Exchange> exchange) {
  // The clock starts when the exchange runs, so time spent waiting behind another of its kind does
  // not count against it.
  exchange->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(exchange->requestMs);
  NetworkRequest::SendMessage0(*exchange);
  // Set last, with release order: whoever sees finished as true also sees the result that
  // SendMessage0 stored.
  exchange->finished.store(true, std::memory_order_release);
  std::vector<Handle> handles;
  {
    std::lock_guard<std::mutex> lock(exchange->mutex);
    handles = exchange->handles;
  }
  // Delivered early in the next frame; Update covers a request that was
  // inactive at that moment.
  exchange->mailbox->Post([handles] {
    for (const Handle& handle : handles) {
      if (SceneObject* o = handle.get()) {
        if (auto* r = o->Get<NetworkRequest>()) r->deliver();
      }
    }
  });
}

void startThread(std::shared_ptr<NetworkRequest::Exchange> exchange) {
  waitForRequestsAtExit();
  {
    std::lock_guard<std::mutex> lock(threads().mutex);
    // Counted before the thread exists, so WaitForIdle cannot see zero between the start and the
    // thread's first step.
    ++threads().running;
  }
  std::thread([exchange]() mutable {
    // OpenSSL writes to the socket without MSG_NOSIGNAL: a server gone away
    // must fail the write here, not raise SIGPIPE in the game.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    // A request of a kind hands its thread to the one that waited for it.
    while (exchange) {
      runExchange(exchange);
      const int kind = exchange->kind;
      // Copied before the exchange is let go, because the exchange may hold the last reference to
      // the queues and their mutex is needed next.
      const std::shared_ptr<NetworkRequest::Kinds> queues = exchange->kinds;
      exchange.reset();
      if (kind < 0) break;
      std::lock_guard<std::mutex> lock(queues->mutex);
      auto& k = queues->byKind[kind];
      exchange = std::move(k.waiting);
      k.waiting.reset();
      // Taking the waiting exchange and marking it as running happen under one lock, so a sender
      // sees either the old pair or the new one. With nothing waiting, running becomes empty; that
      // ends the loop and also breaks the reference cycle between the queues and the exchange.
      k.running = exchange;
    }
    Threads& t = threads();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (--t.running == 0) t.idle.notify_all();
  }).detach();
}

}  // namespace

void NetworkRequest::SendMessageToServer(const std::string& server, MessageCallback messageCallback,
                                         ErrorCallback errorCallbackOnNoConnected, const Message& args, int port) {
  // Kind -1 stands for no kind: the request skips the queues and its thread ends after one
  // exchange.
  auto exchange = newExchange(server, args, port, -1);
  addRequest(server, std::move(messageCallback), std::move(errorCallbackOnNoConnected), port, exchange);
  startThread(std::move(exchange));
}

void NetworkRequest::SendOneOfKind(int kind, MessageCallback messageCallback, ErrorCallback errorCallbackOnNoConnected,
                                   const Message& args, int port) {
  std::shared_ptr<Exchange> start;
  std::shared_ptr<Exchange> exchange;
  {
    std::lock_guard<std::mutex> lock(kinds().mutex);
    auto& k = kinds().byKind[kind];
    // Three quick requests of one kind: the first starts a thread, the second waits, and the third
    // puts its body into the second's exchange. Two exchanges are made, and the second's reply
    // goes to both later callers.
    if (!k.running) {
      exchange = newExchange(NetworkTools::returnRandomServer(), args, port, kind);
      k.running = exchange;
      start = exchange;
    } else if (!k.waiting) {
      exchange = newExchange(NetworkTools::returnRandomServer(), args, port, kind);
      k.waiting = exchange;
    } else {
      // The latest body goes; those who asked before share its result.
      exchange = k.waiting;
      // The locks are taken in the order queues, then exchange; the reverse order elsewhere could
      // deadlock. A thread takes the waiting exchange under the queues' lock, so the body cannot
      // be replaced once it has been taken.
      std::lock_guard<std::mutex> exchangeLock(exchange->mutex);
      exchange->request = args.returnBytes();
    }
  }
  addRequest(exchange->server, std::move(messageCallback), std::move(errorCallbackOnNoConnected), port, exchange);
  // The thread starts after the queues' lock is released and after the callbacks are attached. A
  // request that waits needs no thread, since the running one picks it up.
  if (start) startThread(std::move(start));
}

int NetworkRequest::Waiting() {
  std::lock_guard<std::mutex> lock(kinds().mutex);
  int n = 0;
  for (const auto& [kind, k] : kinds().byKind) n += k.waiting ? 1 : 0;
  return n;
}

// Gives 0 or 1, as a kind has room for one waiting exchange; find is used so that asking does not
// add an entry.
int NetworkRequest::Waiting(int kind) {
  std::lock_guard<std::mutex> lock(kinds().mutex);
  auto it = kinds().byKind.find(kind);
  return it != kinds().byKind.end() && it->second.waiting ? 1 : 0;
}

void NetworkRequest::SendMessage0(Exchange& exchange) {
  std::string server;
  Bytes request;
  {
    // Copied under the lock and then used without it, so that the main thread's queries do not
    // block for the length of a network call.
    std::lock_guard<std::mutex> lock(exchange.mutex);
    exchange.connectionFailed = false;
    exchange.messageResponse.reset();
    server = exchange.server;
    request = exchange.request;
  }
  const int connectMs = exchange.connectMs;
  const int readMs = exchange.readMs;
  const auto deadline = exchange.deadline;
  for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) {
    // Checked before each attempt, so a slow failure can use up the time and leave fewer than
    // ATTEMPTS tries. A deadline that has already passed ends in connectionFailed.
    if (std::chrono::steady_clock::now() >= deadline) {
      logging::debug("league request to " + server + ": its deadline passed after " + std::to_string(attempt - 1) + " attempts");
      break;
    }
    {
      std::lock_guard<std::mutex> lock(exchange.mutex);
      exchange.serversTried.push_back(server);
    }
    try {
      Message reply = exchangeOnce(exchange, server, exchange.port, request, connectMs, readMs, deadline);
      std::lock_guard<std::mutex> lock(exchange.mutex);
      exchange.messageResponse.emplace(std::move(reply));
      return;
    } catch (const std::exception& e) {
      if (exchange.verbose) logging::info(std::string("NETWORK ERROR: ") + e.what());
      logging::debug("league request to " + server + " failed (attempt " + std::to_string(attempt) + "): " + e.what());
      // Marked before the next pick, so that returnRandomServer can take the failure into account.
      // The server list comes from the exchange and not from the session.
      NetworkTools::markServerAsBad(*exchange.servers, server);
      if (attempt < ATTEMPTS) {
        server = NetworkTools::returnRandomServer(*exchange.servers);
        std::lock_guard<std::mutex> lock(exchange.mutex);
        exchange.server = server;
      }
    }
  }
  // Reached when the attempts are used up or the deadline has passed; a good reply returns from
  // inside the loop.
  std::lock_guard<std::mutex> lock(exchange.mutex);
  exchange.connectionFailed = true;
}

void NetworkRequest::Update(float /*dt*/) { deliver(); }

void NetworkRequest::deliver() {
  // Both the mailbox post and Update come here, so delivered_ makes sure the callbacks run only
  // once. The acquire load pairs with the release store in runExchange.
  if (delivered_ || !exchange_ || !exchange_->finished.load(std::memory_order_acquire)) return;
  SceneObject* self = object();
  // An inactive object keeps its result, and a later Update delivers it once the object is active
  // again.
  if (self == nullptr || self->destroyed() || !self->ActiveInHierarchy()) return;
  delivered_ = true;
  bool failed = false;
  std::optional<Message> response;
  {
    std::lock_guard<std::mutex> lock(exchange_->mutex);
    failed = exchange_->connectionFailed;
    // Copied: requests of a kind that waited together share one exchange.
    response = exchange_->messageResponse;
  }
  // Discarded before the callback runs, so a callback that throws can never
  // see the same result again.
  MessageCallback onReply = std::move(messageCallback);
  ErrorCallback onError = std::move(errorCallbackOnNoConnected);
  // The callbacks were moved to locals first, as they must outlive the object that held them.
  SceneObject::Destroy(self);
  try {
    if (failed) {
      Util::Log("CONNECTION FAILED");
      if (onError) onError();
    } else if (response && onReply) {
      onReply(*response);
    }
  } catch (const std::exception& e) {
    logging::error(std::string("a league reply handler failed: ") + e.what());
  }
}

std::string NetworkRequest::server() const {
  if (!exchange_) return {};
  std::lock_guard<std::mutex> lock(exchange_->mutex);
  // Changes with each retry, so it can differ from the server the scene object was named after.
  return exchange_->server;
}

bool NetworkRequest::connectionFailed() const {
  if (!exchange_) return false;
  std::lock_guard<std::mutex> lock(exchange_->mutex);
  // Stays false while attempts are still being made; a single failed attempt does not set it.
  return exchange_->connectionFailed;
}

bool NetworkRequest::hasResponse() const {
  if (!exchange_) return false;
  std::lock_guard<std::mutex> lock(exchange_->mutex);
  return exchange_->messageResponse.has_value();
}

// Counts threads, not requests: one that waits for another of its kind is not included, as it will
// use the same thread.
int NetworkRequest::InFlight() {
  std::lock_guard<std::mutex> lock(threads().mutex);
  return threads().running;
}

bool NetworkRequest::WaitForIdle(int timeoutMs) {
  Threads& t = threads();
  std::unique_lock<std::mutex> lock(t.mutex);
  // Returns true once no thread is running and false when the time runs out first. With none
  // running it returns at once.
  return t.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return t.running == 0; });
}

}  // namespace lumi
