#pragma once
// Helpers for tests of the league server: a scratch database of either back
// end, a real server on loopback, and a raw client that speaks the frames.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/Database.h"
#include "league/LeagueService.h"
#include "league/RequestHandler.h"
#include "net/LeagueListener.h"
#include "support/TestSupport.h"

namespace lumi::test {

// The environment variable naming a PostgreSQL server for the back-end tests.
constexpr const char* POSTGRES_URL_VARIABLE = "LUMI_TEST_POSTGRES_URL";
std::optional<std::string> PostgresUrl();

// A database of its own for one test: a SQLite file in a temporary folder, or
// a schema of its own on the PostgreSQL server (dropped afterwards).
class ScratchDatabase {
 public:
  // kind "sqlite" or "postgresql"; for "postgresql" without the variable,
  // available() is false and the test should skip.
  explicit ScratchDatabase(const std::string& kind, size_t poolSize = 4);
  ~ScratchDatabase();
  bool available() const { return available_; }
  const std::string& url() const { return url_; }
  // Another pool on the same database (a second server process).
  std::unique_ptr<server::Database> open(size_t poolSize = 4) const;
  std::unique_ptr<server::Database> open(const server::DatabaseOptions& options) const;

 private:
  bool available_ = false;
  std::string url_;
  std::string baseUrl_;
  std::string schema_;
  std::unique_ptr<TempDir> dir_;
};

// A league server on loopback backed by a database, with a clock the test sets.
class RunningServer {
 public:
  RunningServer(server::Database& db, server::LeagueSettings settings = {}, std::vector<std::string> listen = {"127.0.0.1:0"},
                int requestTimeoutMs = 5000, int64_t pointsKey = -1);
  // With listener options of the test's own (their addresses are used as given).
  RunningServer(server::Database& db, server::ListenerOptions options, server::LeagueSettings settings = {});
  ~RunningServer();
  int port(size_t i = 0) const { return listener_->Port(i); }
  std::string address(size_t i = 0) const { return listener_->Endpoints().at(i); }
  server::LeagueService& service() { return *service_; }
  server::LeagueListener& listener() { return *listener_; }
  std::atomic<int64_t> now{1700000000};

 private:
  std::unique_ptr<server::LeagueService> service_;
  std::unique_ptr<server::RequestHandler> handler_;
  std::unique_ptr<server::LeagueListener> listener_;
};

struct RawReply {
  int transportStatus = -1;
  Bytes body;
  // True when the server closed without a whole reply.
  bool closedEarly = false;
};

// Sends raw bytes on a fresh connection and reads until the server closes
// (bounded by timeoutMs).
// source, when given, is the loopback address the connection comes from.
RawReply SendRaw(int port, const Bytes& bytes, int timeoutMs = 3000, const std::string& host = "127.0.0.1",
                 const std::string& source = "");
// Frames a body and sends it.
RawReply SendRequest(int port, const Bytes& body, int timeoutMs = 3000);

// Request bodies as the game builds them.
Bytes Body(int code);
Bytes Body(int code, const std::vector<std::string>& strings);

// A self-signed certificate for the given IP addresses and its key, as PEM
// files in a folder of its own; spkiSha256 is the hex SHA-256 of the public key.
struct TestCertificate {
  std::shared_ptr<TempDir> dir;
  std::string certificateFile;
  std::string keyFile;
  std::string spkiSha256;
};
TestCertificate MakeTestCertificate(const std::vector<std::string>& ips = {"127.0.0.1", "127.0.0.2"});

// A frame over TLS to 127.0.0.1, trusting caFile; maxVersion (an OpenSSL
// TLS1_x_VERSION, 0 for any) lets a test offer an older protocol only.
// closedEarly when the handshake or the exchange failed.
RawReply SendTls(int port, const Bytes& frame, const std::string& caFile, int maxVersion = 0, int timeoutMs = 3000);

// A connected socket for tests that hold a connection open; -1 on failure.
int ConnectLoopback(int port, const std::string& host = "127.0.0.1", const std::string& source = "");
// True when the peer has closed the connection within timeoutMs.
bool WaitForClose(int fd, int timeoutMs);

}  // namespace lumi::test
