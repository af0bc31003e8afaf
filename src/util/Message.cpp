#include "util/Message.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "util/Log.h"

namespace lumi {

Message::Message() : buffer_(INITIAL_CAPACITY, 0) {}

Message::Message(Bytes bytes, PastEnd pastEnd)
    : maxIndex(static_cast<int32_t>(bytes.size())),
      alreadyAtIndexZero(true),
      buffer_(std::move(bytes)),
      throwPastEnd_(pastEnd == PastEnd::Throw) {}

void Message::checkSpace(int32_t size) {
  const int64_t c = capacity();
  // The comparison is strict, so an exact fit grows too: at capacity 1024 and index 1020, four
  // more bytes need 1028 and the buffer doubles to 2048.
  if (c - index > size) return;
  const int64_t needed = c + static_cast<int64_t>(size);
  // A buffer built from an empty array has nothing to double from.
  int64_t next = c > 0 ? c : INITIAL_CAPACITY;
  while (next < needed) next *= 2;
  if (next > INT32_MAX) throw std::length_error("Message larger than 2 GiB");
  buffer_.resize(static_cast<size_t>(next), 0);
}

void Message::put(uint8_t b) {
  buffer_[static_cast<size_t>(index)] = b;
  ++index;
}

void Message::writeByte(int32_t value) {
  checkSpace(1);
  put(static_cast<uint8_t>(value & 0xFF));
  // maxIndex only rises here, so moving index back to overwrite earlier bytes does not shorten the
  // message.
  if (index > maxIndex) maxIndex = index;
}

void Message::writeBoolean(bool value) { writeByte(value ? 1 : 0); }

// Keeps the low 16 bits, so -1 comes back from read2Bytes as 65535.
void Message::write2Bytes(int32_t value) {
  checkSpace(2);
  put(static_cast<uint8_t>((value >> 8) & 0xFF));
  put(static_cast<uint8_t>(value & 0xFF));
  if (index > maxIndex) maxIndex = index;
}

void Message::write3Bytes(int32_t value) {
  checkSpace(3);
  put(static_cast<uint8_t>((value >> 16) & 0xFF));
  put(static_cast<uint8_t>((value >> 8) & 0xFF));
  put(static_cast<uint8_t>(value & 0xFF));
  if (index > maxIndex) maxIndex = index;
}

void Message::write4Bytes(int32_t value) {
  checkSpace(4);
  const auto u = static_cast<uint32_t>(value);
  for (int shift = 24; shift >= 0; shift -= 8) put(static_cast<uint8_t>((u >> shift) & 0xFF));
  if (index > maxIndex) maxIndex = index;
}

void Message::write8Bytes(int64_t value) {
  checkSpace(8);
  const auto u = static_cast<uint64_t>(value);
  for (int shift = 56; shift >= 0; shift -= 8) put(static_cast<uint8_t>((u >> shift) & 0xFF));
  if (index > maxIndex) maxIndex = index;
}

void Message::writeDouble(double value) { write8Bytes(std::bit_cast<int64_t>(value)); }

void Message::writeString(std::string_view text) {
  write3Bytes(static_cast<int32_t>(text.size()));
  writeBytesWithoutLength(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void Message::writeString(const char* text) { writeString(text == nullptr ? std::string_view() : std::string_view(text)); }

void Message::writeBytes(const Bytes& bytes) {
  if (static_cast<int64_t>(bytes.size()) > MAX_BYTES_ARRAY) {
    logging::warning("Message.writeBytes refused an array of " + std::to_string(bytes.size()) +
                     " bytes (the limit is " + std::to_string(MAX_BYTES_ARRAY) + ")");
    return;
  }
  write4Bytes(static_cast<int32_t>(bytes.size()));
  writeBytesWithoutLength(bytes);
}

void Message::writeBytesWithoutLength(const uint8_t* data, size_t size) {
  // An empty array may have a null data pointer, which must not reach memcpy.
  if (size == 0) return;
  if (size > static_cast<size_t>(INT32_MAX)) throw std::length_error("Message write larger than 2 GiB");
  checkSpace(static_cast<int32_t>(size));
  std::memcpy(buffer_.data() + index, data, size);
  index += static_cast<int32_t>(size);
  if (index > maxIndex) maxIndex = index;
}

int32_t Message::readByte() {
  if (index >= capacity()) {
    if (throwPastEnd_) throw std::out_of_range("Message: read past the end at " + std::to_string(index));
    return 0;
  }
  if (!alreadyAtIndexZero) {
    index = 0;
    alreadyAtIndexZero = true;
  }
  return buffer_[static_cast<size_t>(index++)];
}

bool Message::readBoolean() { return readByte() == 1; }

int32_t Message::read2Bytes() {
  // Read in its own statement because C++ does not fix the order in which the operands of | are
  // evaluated.
  const int32_t hi = readByte();
  return (hi << 8) | readByte();
}

int32_t Message::read3Bytes() {
  const int32_t b0 = readByte();
  const int32_t b1 = readByte();
  return (b0 << 16) | (b1 << 8) | readByte();
}

int32_t Message::read4Bytes() {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u = (u << 8) | static_cast<uint32_t>(readByte());
  return static_cast<int32_t>(u);
}

int64_t Message::read8Bytes() {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u = (u << 8) | static_cast<uint64_t>(readByte());
  return static_cast<int64_t>(u);
}

double Message::readDouble() { return std::bit_cast<double>(read8Bytes()); }

// Checked before anything is allocated, so a corrupt count cannot ask for gigabytes.
void Message::copyOut(int32_t length, uint8_t* out) {
  if (length > 0) std::memcpy(out, buffer_.data() + index, static_cast<size_t>(length));
  index += length;
}

void Message::checkCounted(int32_t length) const {
  if (length < 0) throw std::out_of_range("Message: negative byte count " + std::to_string(length));
  // Adding in 64 bits keeps a length near INT32_MAX from overflowing and slipping under the limit.
  if (index < 0 || static_cast<int64_t>(index) + length > capacity()) {
    throw std::out_of_range("Message: read of " + std::to_string(length) + " bytes at " + std::to_string(index) +
                            " runs past the buffer of " + std::to_string(capacity()));
  }
}

std::string Message::readString() {
  const int32_t length = read3Bytes();
  checkCounted(length);
  std::string text(static_cast<size_t>(length), '\0');
  copyOut(length, reinterpret_cast<uint8_t*>(text.data()));
  return text;
}

Bytes Message::readBytes() { return readBytes(read4Bytes()); }

Bytes Message::readBytes(int32_t length) {
  checkCounted(length);
  Bytes out(static_cast<size_t>(length));
  copyOut(length, out.data());
  return out;
}

int32_t Message::readCount(int32_t minBytesEach) {
  const int32_t count = read4Bytes();
  if (count < 0) throw std::out_of_range("Message: negative count " + std::to_string(count));
  const int64_t left = std::max<int64_t>(remaining(), 0);
  if (static_cast<int64_t>(count) * std::max(minBytesEach, 1) > left) {
    throw std::out_of_range("Message: a count of " + std::to_string(count) + " does not fit in the " +
                            std::to_string(left) + " bytes left");
  }
  return count;
}

void Message::expectEnd() const {
  if (remaining() > 0) throw std::out_of_range("Message: " + std::to_string(remaining()) + " bytes after the last field");
}

// Cuts at maxIndex, so unused capacity is left out wherever index stands.
Bytes Message::returnBytes() const { return Bytes(buffer_.begin(), buffer_.begin() + maxIndex); }

}  // namespace lumi
