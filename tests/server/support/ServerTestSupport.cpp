/*
 * Sets up both ends of a league server test. A ScratchDatabase gives a URL, open() makes a pool on
 * it, and RunningServer migrates that pool's schema, then starts service, handler and listener
 * over it. The client helpers share ConnectLoopback: SendRaw and SendTls write one frame, read
 * until the server stops sending, then split what came into a status byte, a four-byte length and
 * the body. MakeTestCertificate supplies the PEM files that SendTls can trust. The database must
 * outlive the server, which takes it by reference.
 */
#include "support/ServerTestSupport.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/time.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "db/Schema.h"
#include "league/protocol/LeagueProtocol.h"

namespace lumi::test {

std::optional<std::string> PostgresUrl() {
  const char* url = std::getenv(POSTGRES_URL_VARIABLE);
  if (url == nullptr || url[0] == '\0') return std::nullopt;
  return std::string(url);
}

ScratchDatabase::ScratchDatabase(const std::string& kind, size_t poolSize) {
  if (kind == "sqlite") {
    dir_ = std::make_unique<TempDir>();
    url_ = "sqlite:" + (dir_->path() / "league.db").string();
    available_ = true;
    return;
  }
  auto base = PostgresUrl();
  if (!base) return;
  static std::atomic<int> counter{0};
  // Process id plus counter keeps parallel test processes and several databases in one process
  // apart: process 4242 gets lumi_test_4242_0, then lumi_test_4242_1. The drop below clears a
  // schema left by an earlier process with the same id.
  schema_ = "lumi_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
  baseUrl_ = *base;
  {
    auto admin = server::Database::Open(baseUrl_, 1);
    auto s = admin->acquire();
    // The name is made here from digits, never from input.
    s->execute("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
    s->execute("CREATE SCHEMA " + schema_);
  }
  // The schema travels in the URL, so every pool opened from it resolves unqualified table names
  // there. %3D is an escaped equals sign, needed because the option sits inside a query value; the
  // separator depends on whether the base URL already has a query.
  url_ = baseUrl_ + (baseUrl_.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
  available_ = true;
  (void)poolSize;
}

ScratchDatabase::~ScratchDatabase() {
  // Empty for SQLite, whose folder goes with dir_, and for an unavailable database: neither has a
  // schema to drop.
  if (schema_.empty()) return;
  // An exception leaving a destructor would end the test program, so a failed drop leaves the
  // schema behind instead.
  try {
    auto admin = server::Database::Open(baseUrl_, 1);
    admin->acquire()->execute("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
  } catch (const std::exception&) {
  }
}

std::unique_ptr<server::Database> ScratchDatabase::open(size_t poolSize) const { return server::Database::Open(url_, poolSize); }
std::unique_ptr<server::Database> ScratchDatabase::open(const server::DatabaseOptions& options) const {
  return server::Database::Open(url_, options);
}

RunningServer::RunningServer(server::Database& db, server::LeagueSettings settings, std::vector<std::string> listen,
                             int requestTimeoutMs, int64_t pointsKey) {
  server::MigrateSchema(db);
  // The clock reads the atomic member at each call, so a test can move the time while listener
  // threads run. now is declared before the service and so outlives it.
  service_ = std::make_unique<server::LeagueService>(db, std::move(settings), [this] { return now.load(); });
  handler_ = std::make_unique<server::RequestHandler>(*service_, pointsKey < 0 ? protocol::LOCAL_POINTS_KEY : pointsKey);
  server::ListenerOptions options;
  options.listen = std::move(listen);
  options.threads = 2;
  options.requestTimeoutMs = requestTimeoutMs;
  listener_ = std::make_unique<server::LeagueListener>(options, *handler_);
  listener_->Start();
}

RunningServer::RunningServer(server::Database& db, server::ListenerOptions options, server::LeagueSettings settings) {
  server::MigrateSchema(db);
  service_ = std::make_unique<server::LeagueService>(db, std::move(settings), [this] { return now.load(); });
  handler_ = std::make_unique<server::RequestHandler>(*service_, protocol::LOCAL_POINTS_KEY);
  listener_ = std::make_unique<server::LeagueListener>(options, *handler_);
  listener_->Start();
}

// Stops the listener while handler and service still exist; the members are then destroyed in
// reverse order, listener first.
RunningServer::~RunningServer() { listener_->Stop(); }

int ConnectLoopback(int port, const std::string& host, const std::string& source) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (!source.empty()) {
    // The port stays 0, so the system picks a free one and only the source address is fixed.
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  // Sends small writes at once instead of holding them back to be merged, which matters to tests
  // that send a frame in pieces.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool WaitForClose(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[256];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero is an orderly close and a negative result a reset; both count as closed. Data that
    // arrives first is thrown away and the wait goes on.
    if (n <= 0) return true;
  }
}

RawReply SendRaw(int port, const Bytes& bytes, int timeoutMs, const std::string& host, const std::string& source) {
  RawReply reply;
  const int fd = ConnectLoopback(port, host, source);
  if (fd < 0) {
    reply.closedEarly = true;
    return reply;
  }
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  Bytes in;
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    if (::poll(&p, 1, timeoutMs) <= 0) break;
    uint8_t buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.insert(in.end(), buf, buf + n);
  }
  ::close(fd);
  // Without five bytes there is no length to read, but a lone status byte is still reported. The
  // check also keeps the unsigned subtraction below from wrapping.
  if (in.size() < 5) {
    reply.closedEarly = true;
    if (!in.empty()) reply.transportStatus = in[0];
    return reply;
  }
  reply.transportStatus = in[0];
  const uint32_t m = protocol::readUint32(in.data() + 1);
  // With 9 bytes received and a stated length of 10, only 4 body bytes came, so the reply is
  // marked as cut short.
  if (in.size() - 5 < m) reply.closedEarly = true;
  reply.body.assign(in.begin() + 5, in.end());
  return reply;
}

RawReply SendRequest(int port, const Bytes& body, int timeoutMs) { return SendRaw(port, protocol::requestFrame(body), timeoutMs); }

Bytes Body(int code) { return Body(code, {}); }

Bytes Body(int code, const std::vector<std::string>& strings) {
  Message m;
  m.write2Bytes(code);
  for (const auto& s : strings) m.writeString(s);
  return m.returnBytes();
}

}  // namespace lumi::test

namespace lumi::test {

TestCertificate MakeTestCertificate(const std::vector<std::string>& ips) {
  TestCertificate out;
  // Shared, so the PEM files last as long as any copy of the returned certificate.
  out.dir = std::make_shared<TempDir>();
  out.certificateFile = (out.dir->path() / "cert.pem").string();
  out.keyFile = (out.dir->path() / "key.pem").string();
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (key == nullptr) throw std::runtime_error("no test key");
  X509* cert = X509_new();
  // Versions count from zero: 2 means X.509 v3, the version that allows the extension added below.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("lumileague test"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  std::string san;
  for (const auto& ip : ips) san += (san.empty() ? "" : ",") + std::string("IP:") + ip;
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
  if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, san.c_str())) {
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // The signature covers every field and extension, so signing comes after all of them are set.
  X509_sign(cert, key, EVP_sha256());
  FILE* f = std::fopen(out.certificateFile.c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);
  f = std::fopen(out.keyFile.c_str(), "w");
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  unsigned char* der = nullptr;
  // With der null, OpenSSL allocates the buffer, hence the OPENSSL_free. The hash covers the DER
  // public key structure with its algorithm, not just the bare key bytes.
  const int length = i2d_PUBKEY(key, &der);
  unsigned char digest[32];
  SHA256(der, static_cast<size_t>(length), digest);
  OPENSSL_free(der);
  static const char* hex = "0123456789abcdef";
  for (unsigned char b : digest) {
    out.spkiSha256 += hex[b >> 4];
    out.spkiSha256 += hex[b & 15];
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

RawReply SendTls(int port, const Bytes& frame, const std::string& caFile, int maxVersion, int timeoutMs) {
  RawReply reply;
  reply.closedEarly = true;
  const int fd = ConnectLoopback(port);
  if (fd < 0) return reply;
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000. It bounds each
  // blocking read or write, the handshake's included.
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (maxVersion != 0) SSL_CTX_set_max_proto_version(ctx, maxVersion);
  SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  SSL* ssl = SSL_new(ctx);
  SSL_set_fd(ssl, fd);
  X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
  Bytes in;
  // A refused certificate or protocol version fails in SSL_connect, leaving in empty and
  // closedEarly true.
  if (SSL_connect(ssl) == 1 && SSL_write(ssl, frame.data(), static_cast<int>(frame.size())) == static_cast<int>(frame.size())) {
    uint8_t buf[4096];
    for (;;) {
      const int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) break;
      in.insert(in.end(), buf, buf + n);
    }
  }
  SSL_free(ssl);
  SSL_CTX_free(ctx);
  ::close(fd);
  if (in.size() < 5) return reply;
  reply.transportStatus = in[0];
  const uint32_t m = protocol::readUint32(in.data() + 1);
  reply.closedEarly = in.size() - 5 < m;
  // Keeps at most the stated length: 12 bytes received with a length of 4 give a 4-byte body.
  reply.body.assign(in.begin() + 5, in.begin() + 5 + std::min<size_t>(m, in.size() - 5));
  return reply;
}

}  // namespace lumi::test
