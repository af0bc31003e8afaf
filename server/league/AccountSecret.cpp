#include "league/AccountSecret.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace lumi::server {
namespace {

std::string hex(const unsigned char* bytes, size_t n) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out += DIGITS[bytes[i] >> 4];
    out += DIGITS[bytes[i] & 15];
  }
  return out;
}

}  // namespace

std::string NewAccountSecret() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) throw std::runtime_error("no random bytes for an account secret");
  return hex(bytes.data(), bytes.size());
}

namespace {
// Fetched once: the implicit fetch behind EVP_sha256() takes a lock shared by
// every thread on every call.
const EVP_MD* sha256() {
  static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return md;
}

}  // namespace

std::string HashAccountSecret(std::string_view secret) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  const EVP_MD* md = sha256();
  if (md == nullptr || EVP_Digest(secret.data(), secret.size(), digest.data(), &length, md, nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return hex(digest.data(), length);
}

bool SecretMatches(std::string_view secret, std::string_view storedHash) {
  const std::string hash = HashAccountSecret(secret);
  // Both are hex digests of one length; a stored value of another length never matches.
  if (storedHash.size() != hash.size()) return false;
  return CRYPTO_memcmp(hash.data(), storedHash.data(), hash.size()) == 0;
}

}  // namespace lumi::server
