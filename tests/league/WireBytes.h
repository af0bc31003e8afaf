#pragma once
// Request bytes written out by hand, apart from Message, so a test can hold
// the layout the game has always sent.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "util/Message.h"

namespace lumi::test {

inline Bytes u16(int v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
inline Bytes u64(int64_t v) {
  Bytes out;
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> shift));
  return out;
}
// A string: a 3-byte length, then its bytes.
inline Bytes str(std::string_view s) {
  Bytes out;
  out.reserve(3 + s.size());
  for (int shift = 16; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(s.size() >> shift));
  for (char c : s) out.push_back(static_cast<uint8_t>(c));
  return out;
}
// A block: a 4-byte length, then its bytes.
inline Bytes block(const Bytes& b) {
  Bytes out;
  out.reserve(4 + b.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(b.size() >> shift));
  for (uint8_t c : b) out.push_back(c);
  return out;
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace lumi::test
