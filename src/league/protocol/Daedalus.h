#pragma once
// The small stream cipher of the points report. Each byte is XORed with two
// values of one keystream that does not depend on the data (a forward pass,
// then a backward pass from the same state), so running it twice restores the
// bytes and encrypt and decrypt are the same operation.
#include <cstdint>

#include "util/Message.h"

namespace lumi {

class Daedalus {
 public:
  // Throw std::invalid_argument("KEY CANNOT BE NEGATIVE") for a negative key.
  static void encrypt(Bytes& bytes, int64_t key) { encryptDecrypt(bytes, key); }
  static void decrypt(Bytes& bytes, int64_t key) { encryptDecrypt(bytes, key); }
  static void encryptDecrypt(Bytes& bytes, int64_t key);
};

}  // namespace lumi
