#pragma once
// A TCP client connection for the league transport: blocking calls with a
// bound on how long each may wait, and a deadline for them all, so an attempt
// always ends, however slowly the peer trickles its bytes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace lumi {

class NetworkFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TcpClient {
 public:
  TcpClient() = default;
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // No wait of any call goes past this; one that would fails.
  void SetDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

  // host is an IPv4 literal or a name; throws NetworkFailure.
  void Connect(const std::string& host, int port, int timeoutMs);
  void Write(const uint8_t* data, size_t size, int timeoutMs);
  // Exactly size bytes; the end of the stream before that is a failure.
  // timeoutMs bounds each wait for more bytes.
  void ReadExactly(uint8_t* data, size_t size, int timeoutMs);
  // Empty when the close went well, else the error text.
  std::string Close();
  bool open() const { return fd_ >= 0; }

 private:
  void waitFor(short events, int timeoutMs, const char* what);
  void checkDeadline(const char* what) const;
  int fd_ = -1;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

}  // namespace lumi
