#pragma once
// Each account's secret: issued once to the device that signs up (or, for an
// account older than secrets, to the device it was created on), sent back by
// the game with every request that names the account, and kept by the server
// only as a hash.
#include <string>
#include <string_view>

namespace lumi::server {

// Longer than any secret the server issues; a longer field is malformed.
constexpr size_t MAX_SECRET_BYTES = 128;
// A claim sent with a signup must be at least this long to be worth guessing at.
constexpr size_t MIN_CLAIM_BYTES = 32;

// 32 random bytes from the system's source, as 64 lower-case hex digits.
// Throws std::runtime_error when the source fails.
std::string NewAccountSecret();
// SHA-256 of the secret, hex. The secret is random and long, so no salt or
// slow hash is needed to keep it from being guessed from the hash.
std::string HashAccountSecret(std::string_view secret);
// Compares the secret's hash with the stored one in constant time.
bool SecretMatches(std::string_view secret, std::string_view storedHash);

}  // namespace lumi::server
