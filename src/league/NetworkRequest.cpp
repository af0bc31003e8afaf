/*
 * Sends a league request on a thread of its own and brings the reply or the failure back to a
 * callback through the frame loop. SendMessageToServer makes a scene object that holds the
 * callbacks and starts a detached thread; the two share an Exchange. SendMessage0 tries up to
 * ATTEMPTS times, picking a server again after a failure, and the finished flag then lets deliver
 * run one callback and destroy the object. A count of running threads lets the process wait for
 * them at exit.
 */
#include "league/NetworkRequest.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "league/NetworkTools.h"
#include "league/Networking.h"
#include "league/TcpClient.h"
#include "league/protocol/LeagueProtocol.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "platform/Util.h"
#include "util/Log.h"

namespace lumi {
namespace {

// The mutex guards running, and idle is signalled when the count falls to zero.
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

// Accepts 1 to 3599999 ms. Zero, a negative value or an hour and more gives the fallback, so a bad
// setting can't turn into an endless wait.
int timeoutSetting(const char* key, int fallback) {
  const int64_t v = Settings::GetInt(key, fallback);
  return v > 0 && v < 3600000 ? static_cast<int>(v) : fallback;
}

// One attempt: the frames of the league protocol over a fresh connection.
Message exchangeOnce(const std::string& server, int defaultPort, const Bytes& request, int connectMs, int readMs) {
  const auto [host, port] = NetworkTools::SplitAddress(server, defaultPort);
  TcpClient client;
  try {
    client.Connect(host, port, connectMs);
    // The length goes out with its highest byte first: a request of 300 bytes is sent as 0, 0, 1,
    // 44.
    uint8_t length[4] = {static_cast<uint8_t>(request.size() >> 24), static_cast<uint8_t>(request.size() >> 16),
                         static_cast<uint8_t>(request.size() >> 8), static_cast<uint8_t>(request.size())};
    client.Write(length, 4, readMs);
    client.Write(request.data(), request.size(), readMs);
    // A reply opens with one status byte and a four-byte length. Both are checked before the body
    // is allocated, so a bad length can't ask for a huge buffer.
    std::array<uint8_t, 5> header{};
    client.ReadExactly(header.data(), header.size(), readMs);
    if (header[0] != protocol::TRANSPORT_OK) throw NetworkFailure("INVALID STATUS RECEIVED");
    const uint32_t m = protocol::readUint32(header.data() + 1);
    if ((m & 0x80000000u) != 0) throw NetworkFailure("reply length with the top bit set");
    if (m > protocol::MAX_REPLY_BODY) throw NetworkFailure("reply of " + std::to_string(m) + " bytes is too large");
    Bytes body(m);
    // A length of 0 is a valid reply and gives an empty Message.
    if (m > 0) client.ReadExactly(body.data(), m, readMs);
    const std::string closeError = client.Close();
    if (!closeError.empty()) Util::Log("ERROR CLOSING CLIENT: " + closeError);
    return Message(std::move(body));
  } catch (...) {
    // The connection is closed before the failure goes on to SendMessage0, which decides about
    // another attempt. A close error is only logged, here and after a full reply, so it neither
    // hides the first failure nor costs the reply.
    const std::string closeError = client.Close();
    if (!closeError.empty()) Util::Log("ERROR CLOSING CLIENT: " + closeError);
    throw;
  }
}

}  // namespace

// The exchange is left out on purpose of the copy's use: without one, deliver returns at once and
// server() is empty, so a copy doesn't answer for the original's request.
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
  static const bool registered = [] {
    FrameLoop::Main();
    (void)timeoutSetting("league.connect_timeout_ms", NetworkRequest::DEFAULT_CONNECT_TIMEOUT_MS);
    (void)timeoutSetting("league.read_timeout_ms", NetworkRequest::DEFAULT_READ_TIMEOUT_MS);
    logging::debug("league requests: the process waits for them at exit");
    return std::atexit([] { NetworkRequest::WaitForIdle(EXIT_WAIT_MS); }) == 0;
  }();
  (void)registered;
}
}  // namespace

void NetworkRequest::SendMessageToServer(const std::string& server, MessageCallback messageCallback,
                                         ErrorCallback errorCallbackOnNoConnected, const Message& args, int port) {
  // Done before the thread starts, so that the exit handler is in place by the time there is a
  // thread to wait for.
  waitForRequestsAtExit();
  SceneObject* object = Scenes::CreateRoot(server);
  auto* request = object->Add<NetworkRequest>();
  request->messageCallback = std::move(messageCallback);
  request->errorCallbackOnNoConnected = std::move(errorCallbackOnNoConnected);
  request->port = port;
  // Shared ownership keeps the exchange alive for the thread even if the scene object is destroyed
  // during the request.
  auto exchange = std::make_shared<Exchange>();
  exchange->server = server;
  exchange->port = port;
  exchange->request = args.returnBytes();
  request->exchange_ = exchange;

  Handle handle(object);
  {
    std::lock_guard<std::mutex> lock(threads().mutex);
    // Counted before the thread exists. If the thread counted itself, WaitForIdle could see zero
    // between its creation and its first step.
    ++threads().running;
  }
  std::thread([exchange, handle] {
    SendMessage0(*exchange);
    // Pairs with the acquire load in deliver: whoever sees true also sees the results written
    // before it.
    exchange->finished.store(true, std::memory_order_release);
    // Delivered early in the next frame; Update covers a request that was
    // inactive at that moment.
    FrameLoop::Main().Post([handle] {
      if (SceneObject* o = handle.get()) {
        if (auto* r = o->Get<NetworkRequest>()) r->deliver();
      }
    });
    Threads& t = threads();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Comes after the post, so a count of zero also means that each finished request has queued
    // its delivery.
    if (--t.running == 0) t.idle.notify_all();
  }).detach();
}

void NetworkRequest::SendMessage0(Exchange& exchange) {
  std::string server;
  Bytes request;
  {
    // Works on copies taken under the lock, so the lock is not held during network calls and
    // server() doesn't block on them.
    std::lock_guard<std::mutex> lock(exchange.mutex);
    exchange.connectionFailed = false;
    exchange.messageResponse.reset();
    server = exchange.server;
    request = exchange.request;
  }
  const int connectMs = timeoutSetting("league.connect_timeout_ms", DEFAULT_CONNECT_TIMEOUT_MS);
  const int readMs = timeoutSetting("league.read_timeout_ms", DEFAULT_READ_TIMEOUT_MS);
  for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) {
    {
      std::lock_guard<std::mutex> lock(exchange.mutex);
      // One entry per attempt; a server picked twice is listed twice.
      exchange.serversTried.push_back(server);
    }
    try {
      Message reply = exchangeOnce(server, exchange.port, request, connectMs, readMs);
      std::lock_guard<std::mutex> lock(exchange.mutex);
      exchange.messageResponse.emplace(std::move(reply));
      return;
    } catch (const std::exception& e) {
      Util::Log(std::string("NETWORK ERROR: ") + e.what());
      logging::debug("league request to " + server + " failed (attempt " + std::to_string(attempt) + "): " + e.what());
      // Marked before the next pick is made. After the last attempt there is no new pick, so
      // server() goes on naming the one tried last.
      NetworkTools::markServerAsBad(server);
      if (attempt < ATTEMPTS) {
        server = NetworkTools::returnRandomServer();
        std::lock_guard<std::mutex> lock(exchange.mutex);
        exchange.server = server;
      }
    }
  }
  std::lock_guard<std::mutex> lock(exchange.mutex);
  // Reached only when no attempt returned a reply; a success has left the function above with the
  // flag still false.
  exchange.connectionFailed = true;
}

void NetworkRequest::Update(float /*dt*/) { deliver(); }

void NetworkRequest::deliver() {
  // The posted task and Update both come here, so a second call must do nothing. An inactive
  // object returns below without setting delivered_, which keeps the result for a later frame.
  if (delivered_ || !exchange_ || !exchange_->finished.load(std::memory_order_acquire)) return;
  SceneObject* self = object();
  if (self == nullptr || self->destroyed() || !self->ActiveInHierarchy()) return;
  delivered_ = true;
  bool failed = false;
  std::optional<Message> response;
  {
    std::lock_guard<std::mutex> lock(exchange_->mutex);
    failed = exchange_->connectionFailed;
    response = std::move(exchange_->messageResponse);
  }
  // Discarded before the callback runs, so a callback that throws can never
  // see the same result again.
  MessageCallback onReply = std::move(messageCallback);
  ErrorCallback onError = std::move(errorCallbackOnNoConnected);
  // The object goes before the callback runs; from here on only the locals are needed. The reply
  // is a local too, so a handler may use its reference only during the call.
  SceneObject::Destroy(self);
  try {
    if (failed) {
      Util::Log("CONNECTION FAILED");
      if (onError) onError();
    } else if (response && onReply) {
      onReply(*response);
    }
  } catch (const std::exception& e) {
    // A handler's exception ends in the log and doesn't reach the frame loop. The error callback
    // is not run for it, since the connection itself worked.
    logging::error(std::string("a league reply handler failed: ") + e.what());
  }
}

std::string NetworkRequest::server() const {
  if (!exchange_) return {};
  // Returns a copy made under the lock, because the thread may change the server between attempts.
  std::lock_guard<std::mutex> lock(exchange_->mutex);
  return exchange_->server;
}

bool NetworkRequest::connectionFailed() const {
  if (!exchange_) return false;
  std::lock_guard<std::mutex> lock(exchange_->mutex);
  // Also false while attempts are still running, so false alone doesn't mean success.
  return exchange_->connectionFailed;
}

bool NetworkRequest::hasResponse() const {
  if (!exchange_) return false;
  std::lock_guard<std::mutex> lock(exchange_->mutex);
  return exchange_->messageResponse.has_value();
}

int NetworkRequest::InFlight() {
  std::lock_guard<std::mutex> lock(threads().mutex);
  // Counts threads, not callbacks: at zero a reply may still be waiting for its frame.
  return threads().running;
}

bool NetworkRequest::WaitForIdle(int timeoutMs) {
  Threads& t = threads();
  std::unique_lock<std::mutex> lock(t.mutex);
  // Returns at once when nothing is running, and false when time runs out first. The predicate is
  // checked again on each wake-up, so a spurious one doesn't end the wait.
  return t.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return t.running == 0; });
}

}  // namespace lumi
