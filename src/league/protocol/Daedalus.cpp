#include "league/protocol/Daedalus.h"

#include <stdexcept>

namespace lumi {
namespace {

uint64_t step(uint64_t s) {
  s ^= s << 21;
  s ^= s >> 35;
  s ^= s << 4;
  return s;
}

}  // namespace

void Daedalus::encryptDecrypt(Bytes& bytes, int64_t key) {
  if (key < 0) throw std::invalid_argument("KEY CANNOT BE NEGATIVE");
  // A zero state would give a keystream of zeros.
  uint64_t s = key == 0 ? 1 : static_cast<uint64_t>(key);
  for (auto& b : bytes) {
    s = step(s);
    b ^= static_cast<uint8_t>(s & 0xFF);
  }
  for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
    s = step(s);
    *it ^= static_cast<uint8_t>(s & 0xFF);
  }
}

}  // namespace lumi
