#pragma once
// The WebSocket protocol of one browser connection, without its socket:
// bytes read from the socket go in, bytes to write come out through a
// callback, and the opening handshake, the frames, their masking, sizes and
// the closing handshake are WebSocket++'s (its iostream transport), so the
// listener keeps its own sockets, loops, deadlines and limits. WebSocket++
// 0.8 does not build as C++20, so this header holds nothing but standard
// types and its one source file is built as C++17.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumi::server {

class WebSocketSession {
 public:
  struct Handlers {
    // The opening handshake's request, with its Origin header ("" when it
    // has none) and its X-Forwarded-For header: 0 accepts it, an HTTP status
    // (403, 503...) refuses it.
    std::function<int(const std::string& origin, const std::string& forwardedFor)> validate;
    // A whole binary message.
    std::function<void(std::vector<uint8_t>&& payload)> binaryMessage;
    // A text message, an oversized or malformed frame, a failed handshake:
    // the session closes itself; why names it for the log.
    std::function<void(const std::string& why)> refused;
    // Bytes to write to the socket, in order.
    std::function<void(const char* data, size_t size)> output;
    // The session is over (closed both ways, or failed): once its output is
    // written, the socket may close.
    std::function<void()> finished;
  };

  // Messages (and frames) over maxMessage bytes are refused unread.
  WebSocketSession(size_t maxMessage, Handlers handlers);
  ~WebSocketSession();
  WebSocketSession(const WebSocketSession&) = delete;
  WebSocketSession& operator=(const WebSocketSession&) = delete;

  // Bytes from the socket, all of them taken unless the session stopped
  // reading (then false).
  bool feed(const uint8_t* data, size_t size);
  // The socket's reading side ended.
  void endOfInput();
  // One binary message, then the closing handshake.
  void sendAndClose(const std::vector<uint8_t>& payload);
  // The closing handshake with "going away" (a server making room, a deadline).
  void closeGoingAway();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumi::server
