#pragma once
// A TCP client connection for the league transport: blocking calls with a
// bound on how long each may wait, and a deadline for them all, so an attempt
// always ends, however slowly the peer trickles its bytes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace lumi {

class NetworkFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a TLS connection decides it has reached the league server: by its
// public key (SHA-256 of the key's DER, hex; any one of pins), else by a
// certificate chain to caFile's certificates (the system's when empty)
// naming the host.
struct TlsTrust {
  std::string caFile;
  std::vector<std::string> pins;
};

class TcpClient {
 public:
  TcpClient();
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // No wait of any call goes past this; one that would fails.
  void SetDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

  // host is an IPv4 literal or a name; throws NetworkFailure.
  void Connect(const std::string& host, int port, int timeoutMs);
  // After Connect: TLS 1.3 with the server, checked as trust says; from
  // here Write and ReadExactly go through it. Throws NetworkFailure.
  void StartTls(const std::string& host, const TlsTrust& trust, int timeoutMs);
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
  struct Tls;
  std::unique_ptr<Tls> tls_;
  int fd_ = -1;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

}  // namespace lumi
