#pragma once
// One league request in flight: a scene object that sends a request message on
// a thread of its own (up to three attempts, moving to the other server after
// a failure) and hands the reply or the failure to the caller's callback on the
// main thread. A request belongs to the scene it was sent from; if that scene
// is left first, no callback runs. All attempts together end by a deadline,
// and a reply's body is allocated as its bytes arrive.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "league/NetworkTools.h"
#include "platform/FrameLoop.h"
#include "platform/SceneObject.h"
#include "util/Message.h"

namespace lumi {

using MessageCallback = std::function<void(Message&)>;
using ErrorCallback = std::function<void()>;

class NetworkRequest : public ComponentOf<NetworkRequest> {
 public:
  static constexpr int ATTEMPTS = 3;
  // Defaults of "league.connect_timeout_ms" and "league.read_timeout_ms". The
  // read bound is per wait for more bytes and generous: it only exists so that
  // a reply that never comes ends the attempt instead of hanging the thread.
  static constexpr int DEFAULT_CONNECT_TIMEOUT_MS = 5000;
  static constexpr int DEFAULT_READ_TIMEOUT_MS = 20000;
  // Default of "league.request_timeout_ms": every attempt of one request,
  // connecting, sending and reading, ends within this.
  static constexpr int DEFAULT_REQUEST_TIMEOUT_MS = 30000;

  // What the request thread publishes; the main thread reads it once finished is set.
  // The exchanges of each kind in flight (SendOneOfKind), per session.
  struct Kinds;
  struct Exchange {
    std::mutex mutex;
    std::string server;
    int port = 0;
    Bytes request;
    std::optional<Message> messageResponse;
    bool connectionFailed = false;
    std::vector<std::string> serversTried;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    // The request code it is one of (SendOneOfKind), else -1.
    int kind = -1;
    // The request objects waiting for this result.
    std::vector<Handle> handles;
    // The sending session's server choice and kinds, which its thread keeps.
    std::shared_ptr<NetworkTools::Choice> servers;
    std::shared_ptr<Kinds> kinds;
    // What the thread needs of the sending session's settings and frame
    // loop, taken when the request is made: the thread may outlive the
    // session, and reads nothing of it.
    int connectMs = 0, readMs = 0, requestMs = 0;
    std::string tlsMode;
    std::string tlsCaFile;
    std::vector<std::string> tlsPins;
    std::shared_ptr<FrameLoop::Mailbox> mailbox;
    bool verbose = false;  // the session's diagnostic lines on
    std::atomic<bool> finished{false};
  };

  NetworkRequest() = default;
  // A clone is a record of the request, never a second delivery of its result.
  NetworkRequest(const NetworkRequest& other);

  static void SendMessageToRandomServer(MessageCallback messageCallback, ErrorCallback errorCallbackOnNoConnected,
                                        const Message& args, int port);
  static void SendMessageToServer(const std::string& server, MessageCallback messageCallback,
                                  ErrorCallback errorCallbackOnNoConnected, const Message& args, int port);

  // At most one request of a kind (a request code) in flight: one sent while
  // another of its kind runs waits for it (on that one's thread, which
  // sends it next), and replaces the body of any that waited before it,
  // whose callbacks then run with its result. Each belongs to the scene it
  // was sent from, like any request. Main thread only.
  static void SendOneOfKind(int kind, MessageCallback messageCallback, ErrorCallback errorCallbackOnNoConnected,
                            const Message& args, int port);
  // Requests of that kind waiting for the one in flight (0 or 1).
  static int Waiting(int kind);
  // Of all kinds.
  static int Waiting();

  // The body of the request's thread: up to three attempts.
  static void SendMessage0(Exchange& exchange);

  void Update(float dt) override;

  MessageCallback messageCallback;
  ErrorCallback errorCallbackOnNoConnected;
  int port = 0;
  std::string server() const;
  bool connectionFailed() const;
  bool hasResponse() const;
  const std::shared_ptr<Exchange>& exchange() const { return exchange_; }
  void attach(std::shared_ptr<Exchange> exchange) { exchange_ = std::move(exchange); }
  // Hands a finished result to its callback, once (main thread).
  void deliver();

  // Request threads still running (tests wait for them before tearing down).
  static int InFlight();
  static bool WaitForIdle(int timeoutMs);

 private:
  std::shared_ptr<Exchange> exchange_;
  bool delivered_ = false;
};

}  // namespace lumi
