#pragma once
// A scripted league server on loopback for the transport's failure cases: it
// reads each request frame and then does whatever the test's script says
// (a reply, a wrong status, a body cut short, silence).
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "util/Message.h"

namespace lumi::test {

class FakePeer {
 public:
  // Runs on the connection's own thread once the request has been read.
  using Script = std::function<void(int fd, const Bytes& request)>;

  explicit FakePeer(Script script, const std::string& host = "127.0.0.1");
  ~FakePeer();
  FakePeer(const FakePeer&) = delete;
  FakePeer& operator=(const FakePeer&) = delete;

  std::string address() const { return host_ + ":" + std::to_string(port_); }
  int port() const { return port_; }
  int connections() const { return connections_.load(); }
  std::vector<Bytes> requests() const;
  void setScript(Script script);

  // Script pieces.
  static void Send(int fd, const Bytes& bytes);
  static void Reply(int fd, int transportStatus, const Bytes& body);
  // Waits (bounded) until the client closes its end.
  static void WaitForClientToClose(int fd, int maxMs = 10000);

  static Script Replying(int status);
  static Script ReplyingWith(int transportStatus, Bytes body);

 private:
  void acceptLoop();
  void serve(int fd);

  std::string host_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  Script script_;
  std::vector<Bytes> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// A loopback address:port where nothing listens.
std::string RefusingAddress();

}  // namespace lumi::test
