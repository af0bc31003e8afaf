#pragma once
// A TCP client connection for the league transport: blocking calls with a
// bound on how long each may wait, so an attempt always ends.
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
  int fd_ = -1;
};

}  // namespace lumi
