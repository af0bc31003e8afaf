/*
 * Opens a non-blocking TCP socket and makes it behave as a blocking connection: each operation
 * tries the system or OpenSSL call first and sleeps in poll only when that call would block.
 * Connect comes first, StartTls may follow, then Write and ReadExactly go through the TLS session
 * if one is installed and straight to the socket otherwise. The per-wait timeout and the shared
 * deadline are both applied in waitFor, while the transfer and handshake loops also check the
 * deadline on each turn. Failures surface as NetworkFailure, except in Close, which returns its
 * error text.
 */
#include "league/TcpClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#ifndef LUMI_NO_TLS
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#endif
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace lumi {
namespace {

std::string errnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

#ifndef LUMI_NO_TLS
// Takes the earliest error on OpenSSL's per-thread queue and drops the rest, so that a later
// SSL_get_error on this thread is not misled by leftovers.
std::string sslErrorText() {
  const unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (e == 0) return "no detail";
  char text[256];
  ERR_error_string_n(e, text, sizeof text);
  return text;
}

#endif

// StartTls needs the distinction twice: server name indication carries host names only, and an
// address is matched against a certificate by a different call than a name.
bool isIpLiteral(const std::string& host) {
  in_addr v4{};
  in6_addr v6{};
  return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 || ::inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

#ifndef LUMI_NO_TLS
// SHA-256 over the key's DER form, as 64 lower-case hex digits; empty on failure. Pins are
// compared with it as plain text, so a pin written in upper case does not match.
std::string publicKeyHash(X509* certificate) {
  EVP_PKEY* key = X509_get0_pubkey(certificate);
  if (key == nullptr) return {};
  unsigned char* der = nullptr;
  // With der null, OpenSSL allocates the buffer itself, which is why it is released below before
  // the digest's result is looked at.
  const int length = i2d_PUBKEY(key, &der);
  if (length <= 0) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const bool ok = EVP_Digest(der, static_cast<size_t>(length), digest, &size, EVP_sha256(), nullptr) == 1;
  OPENSSL_free(der);
  if (!ok) return {};
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

#endif

}  // namespace

#ifndef LUMI_NO_TLS
struct TcpClient::Tls {
  std::shared_ptr<SSL_CTX> ctx;
  SSL* ssl = nullptr;
  // SSL_free leaves the descriptor open, since SSL_set_fd does not hand over its ownership;
  // TcpClient closes it separately.
  ~Tls() {
    if (ssl != nullptr) SSL_free(ssl);
  }
};
#else
// The browser has no sockets of its own to secure: its build has no TLS here.
struct TcpClient::Tls {};
#endif

#ifndef LUMI_NO_TLS
namespace {

// Making a context (and reading the CA file) costs more than the handshake
// itself, so one is kept for each trust the settings have named; a context
// is safe to share between threads once set up.
std::shared_ptr<SSL_CTX> contextFor(const TlsTrust& trust) {
  static std::mutex mutex;
  // Clearing the cache drops only its own references: a connection still using a context holds it
  // through Tls::ctx. A context is stored only after its setup succeeded, so a failed CA load is
  // tried again on the next call.
  static auto* cache = new std::map<std::string, std::shared_ptr<SSL_CTX>>();
  std::string key = trust.caFile;
  for (const auto& pin : trust.pins) key += "\n" + pin;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = cache->find(key); it != cache->end()) return it->second;
  ERR_clear_error();
  std::shared_ptr<SSL_CTX> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  if (!ctx || SSL_CTX_set_min_proto_version(ctx.get(), TLS1_3_VERSION) != 1) throw NetworkFailure("TLS: " + sslErrorText());
  // With pins the CA file is not read and the chain is not verified here; StartTls compares the
  // server's key after the handshake instead.
  if (trust.pins.empty()) {
    const bool loaded = trust.caFile.empty() ? SSL_CTX_set_default_verify_paths(ctx.get()) == 1
                                             : SSL_CTX_load_verify_locations(ctx.get(), trust.caFile.c_str(), nullptr) == 1;
    if (!loaded) throw NetworkFailure("TLS: cannot load the certificates to trust (" + trust.caFile + "): " + sslErrorText());
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  }
  // A handful of settings at most; a bound all the same.
  if (cache->size() >= 16) cache->clear();
  (*cache)[key] = ctx;
  return ctx;
}

}  // namespace

#endif

TcpClient::TcpClient() = default;

TcpClient::~TcpClient() {
  // The session goes before the descriptor it refers to.
  tls_.reset();
  if (fd_ >= 0) ::close(fd_);
}

#ifdef LUMI_NO_TLS
void TcpClient::StartTls(const std::string&, const TlsTrust&, int) { throw NetworkFailure("TLS is not part of this build"); }
#else
// Builds the session in a local object and installs it in tls_ as the last step, so a throw on the
// way frees it and leaves tls_ untouched. Needs a connected socket.
void TcpClient::StartTls(const std::string& host, const TlsTrust& trust, int timeoutMs) {
  if (fd_ < 0) throw NetworkFailure("TLS on a closed connection");
  auto tls = std::make_unique<Tls>();
  tls->ctx = contextFor(trust);
  const bool pinned = !trust.pins.empty();
  ERR_clear_error();
  tls->ssl = SSL_new(tls->ctx.get());
  if (tls->ssl == nullptr || SSL_set_fd(tls->ssl, fd_) != 1) throw NetworkFailure("TLS: " + sslErrorText());
  if (!isIpLiteral(host)) SSL_set_tlsext_host_name(tls->ssl, host.c_str());
  // Without pins a valid chain is not enough, because it could belong to another host; the name or
  // address set here is checked by OpenSSL as part of the handshake.
  if (!pinned) {
    const int named = isIpLiteral(host) ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls->ssl), host.c_str())
                                        : SSL_set1_host(tls->ssl, host.c_str());
    if (named != 1) throw NetworkFailure("TLS: cannot check the name " + host);
  }
  // On a non-blocking socket SSL_connect returns whenever it needs the peer, and is called again
  // once the socket is ready in the direction it asked for.
  for (;;) {
    checkDeadline("TLS handshake");
    const int r = SSL_connect(tls->ssl);
    if (r == 1) break;
    const int e = SSL_get_error(tls->ssl, r);
    if (e == SSL_ERROR_WANT_READ) {
      waitFor(POLLIN, timeoutMs, "TLS handshake");
    } else if (e == SSL_ERROR_WANT_WRITE) {
      waitFor(POLLOUT, timeoutMs, "TLS handshake");
    } else {
      // A rejected certificate has its own verify result, which explains the failure better than
      // the general error queue.
      const long verify = SSL_get_verify_result(tls->ssl);
      const std::string why = verify != X509_V_OK ? X509_verify_cert_error_string(verify) : sslErrorText();
      throw NetworkFailure("TLS handshake with " + host + " failed: " + why);
    }
  }
  // The handshake has shown that the server holds the private key of its certificate, so comparing
  // the public key's hash now identifies it. A missing certificate or a failed hash leaves the
  // hash empty and matches no pin.
  if (pinned) {
    X509* peer = SSL_get1_peer_certificate(tls->ssl);
    const std::string hash = peer != nullptr ? publicKeyHash(peer) : std::string();
    if (peer != nullptr) X509_free(peer);
    bool match = false;
    for (const auto& pin : trust.pins) match = match || (!hash.empty() && pin == hash);
    if (!match) throw NetworkFailure("TLS: the key of " + host + " is not a pinned one");
  }
  tls_ = std::move(tls);
}
#endif

// Needed besides waitFor because a loop whose calls keep making progress would not reach poll, and
// so would not notice the deadline.
void TcpClient::checkDeadline(const char* what) const {
  if (std::chrono::steady_clock::now() >= deadline_) throw NetworkFailure(std::string(what) + ": the request's deadline has passed");
}

// Waits for the shorter of timeoutMs and the time left. With timeoutMs 5000 and 1200 ms left it
// polls for 1200 ms, and running out is then reported as the deadline, not as a timeout.
void TcpClient::waitFor(short events, int timeoutMs, const char* what) {
  pollfd p{fd_, events, 0};
  for (;;) {
    int wait = timeoutMs;
    bool deadlineFirst = false;
    if (deadline_ != std::chrono::steady_clock::time_point::max()) {
      // Rounded up, so that 0.4 ms left becomes a 1 ms wait rather than counting as already
      // passed.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
      if (left <= 0) throw NetworkFailure(std::string(what) + ": the request's deadline has passed");
      if (left < wait) {
        wait = static_cast<int>(left);
        deadlineFirst = true;
      }
    }
    const int r = ::poll(&p, 1, wait);
    // An error or hang-up on the socket also ends the poll with a positive result; the caller's
    // next socket call finds out which it was.
    if (r > 0) return;
    if (r == 0 && deadlineFirst) throw NetworkFailure(std::string(what) + ": the request's deadline has passed");
    if (r == 0) throw NetworkFailure(std::string(what) + " timed out after " + std::to_string(timeoutMs) + " ms");
    // A signal restarts the loop: the deadline's remainder is computed afresh, while timeoutMs
    // starts over.
    if (errno != EINTR) throw NetworkFailure(errnoText(what, errno));
  }
}

void TcpClient::Connect(const std::string& host, int port, int timeoutMs) {
  // Reusing the object must also drop an old session, or Write would send through it instead of
  // the new socket.
  if (fd_ >= 0 || tls_) Close();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0 || found == nullptr) throw NetworkFailure("cannot resolve " + host + ": " + ::gai_strerror(rc));
  std::string lastError = "no address for " + host;
  // Tries the IPv4 addresses in turn until one connects. A failure is kept in lastError and the
  // loop moves on, so the final exception describes the last attempt.
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastError = errnoText("socket", errno);
      continue;
    }
    // Set before the connection is made because waitFor polls fd_; it goes back to -1 when this
    // address fails, which is how the check after the loop knows that none worked.
    fd_ = fd;
    // The length and the body go out as two writes; without this the body
    // would wait for the delayed acknowledgement of the length.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    if (errno == EINPROGRESS) {
      try {
        waitFor(POLLOUT, timeoutMs, "connect");
        // Writable means only that the attempt has finished; SO_ERROR tells whether it succeeded.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err == 0) break;
        lastError = errnoText("connect", err);
      } catch (const NetworkFailure& e) {
        lastError = e.what();
      }
    } else {
      lastError = errnoText("connect", errno);
    }
    ::close(fd);
    fd_ = -1;
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) throw NetworkFailure(lastError + " (" + host + ":" + service + ")");
}

// Returns once all bytes are handed to the socket layer, not when the peer has them. timeoutMs
// bounds each wait, not the whole call.
void TcpClient::Write(const uint8_t* data, size_t size, int timeoutMs) {
  if (fd_ < 0) throw NetworkFailure("write on a closed connection");
  size_t done = 0;
#ifndef LUMI_NO_TLS
  while (tls_ && done < size) {
    checkDeadline("write");
    // The length is an int, so large buffers go in pieces of at most 1 MiB. When OpenSSL asks to
    // wait, done has not moved, and the retry passes the same data and length as SSL_write
    // requires.
    const int n = SSL_write(tls_->ssl, data + done, static_cast<int>(std::min<size_t>(size - done, 1 << 20)));
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    const int e = SSL_get_error(tls_->ssl, n);
    if (e == SSL_ERROR_WANT_WRITE) {
      waitFor(POLLOUT, timeoutMs, "write");
    } else if (e == SSL_ERROR_WANT_READ) {
      waitFor(POLLIN, timeoutMs, "write");
    } else {
      throw NetworkFailure("TLS write: " + sslErrorText());
    }
  }
#endif
  // Plain path; after a TLS write done already equals size and this loop does not run.
  while (done < size) {
    checkDeadline("write");
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a signal that
    // would end the process.
    const ssize_t n = ::send(fd_, data + done, size - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitFor(POLLOUT, timeoutMs, "write");
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      throw NetworkFailure(errnoText("write", errno));
    }
  }
}

void TcpClient::ReadExactly(uint8_t* data, size_t size, int timeoutMs) {
  if (fd_ < 0) throw NetworkFailure("read on a closed connection");
  size_t done = 0;
#ifndef LUMI_NO_TLS
  // Reads before polling, because OpenSSL may already hold decrypted bytes that poll on the socket
  // cannot see.
  while (tls_ && done < size) {
    checkDeadline("read");
    const int n = SSL_read(tls_->ssl, data + done, static_cast<int>(std::min<size_t>(size - done, 1 << 20)));
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    const int e = SSL_get_error(tls_->ssl, n);
    if (e == SSL_ERROR_WANT_READ) {
      waitFor(POLLIN, timeoutMs, "read");
    } else if (e == SSL_ERROR_WANT_WRITE) {
      waitFor(POLLOUT, timeoutMs, "read");
    } else if (e == SSL_ERROR_ZERO_RETURN || (e == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)) {
      // Worded like the plain path's end of stream: if 1 byte of a 4-byte length arrived, it says
      // "connection closed after 1 of 4 bytes".
      throw NetworkFailure("connection closed after " + std::to_string(done) + " of " + std::to_string(size) + " bytes");
    } else {
      throw NetworkFailure("TLS read: " + sslErrorText());
    }
  }
#endif
  while (done < size) {
    checkDeadline("read");
    const ssize_t n = ::recv(fd_, data + done, size - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      throw NetworkFailure("connection closed after " + std::to_string(done) + " of " + std::to_string(size) + " bytes");
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      waitFor(POLLIN, timeoutMs, "read");
    } else if (errno != EINTR) {
      throw NetworkFailure(errnoText("read", errno));
    }
  }
}

std::string TcpClient::Close() {
#ifndef LUMI_NO_TLS
  if (tls_) {
    // close_notify if it goes out at once; the reply is already in.
    SSL_shutdown(tls_->ssl);
    ERR_clear_error();
    tls_.reset();
  }
#endif
  if (fd_ < 0) return {};
  const int fd = fd_;
  // Cleared before closing, so that even a failed close is not repeated by the destructor on a
  // number that may by then belong to another file.
  fd_ = -1;
  if (::close(fd) != 0) return std::strerror(errno);
  return {};
}

}  // namespace lumi
