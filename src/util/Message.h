#pragma once
// The one binary format of the game: data files, saved state and every league
// server message. Big-endian integers, doubles as 8-byte bit patterns, texts as a
// 3-byte byte length plus UTF-8. Files made offline and server replies depend on
// this byte layout, so it must not drift.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

using Bytes = std::vector<uint8_t>;

class Message {
 public:
  static constexpr int32_t INITIAL_CAPACITY = 1024;
  // Arrays above this are refused by writeBytes (nothing is written).
  static constexpr int64_t MAX_BYTES_ARRAY = 100000000;

  // Empty, for writing.
  Message();
  // What a fixed-width read past the end yields: zeros (the league's replies
  // rely on that for fields an older server does not send), or an
  // std::out_of_range, for files, whose every field must be there.
  enum class PastEnd { Zeros, Throw };

  // From bytes, for reading. The bytes are taken over, not copied: pass an
  // rvalue (std::move) for large data files.
  explicit Message(Bytes bytes, PastEnd pastEnd = PastEnd::Zeros);

  int32_t index = 0;
  int32_t maxIndex = 0;
  bool alreadyAtIndexZero = false;

  int32_t capacity() const { return static_cast<int32_t>(buffer_.size()); }
  const Bytes& buffer() const { return buffer_; }

  void checkSpace(int32_t size);

  void writeByte(int32_t value);
  void writeBoolean(bool value);
  void write2Bytes(int32_t value);
  void write3Bytes(int32_t value);
  void write4Bytes(int32_t value);
  void write8Bytes(int64_t value);
  void writeDouble(double value);
  void writeString(std::string_view text);
  // A null text is written as the empty text.
  void writeString(const char* text);
  void writeBytes(const Bytes& bytes);
  void writeBytesWithoutLength(const uint8_t* data, size_t size);
  void writeBytesWithoutLength(const Bytes& bytes) { writeBytesWithoutLength(bytes.data(), bytes.size()); }

  int32_t readByte();
  bool readBoolean();
  int32_t read2Bytes();
  int32_t read3Bytes();
  int32_t read4Bytes();
  int64_t read8Bytes();
  double readDouble();
  // Throws std::out_of_range when the counted bytes run past the buffer.
  std::string readString();
  Bytes readBytes();
  Bytes readBytes(int32_t length);

  // A 4-byte count of records each at least minBytesEach long (at least
  // one); throws std::out_of_range when it is negative or more than the
  // bytes left hold, so a damaged count cannot ask for more than the file has.
  int32_t readCount(int32_t minBytesEach);
  // Bytes not yet read (of a message built from bytes).
  int32_t remaining() const { return maxIndex - index; }
  // Throws std::out_of_range when bytes are left after the last field.
  void expectEnd() const;

  Bytes returnBytes() const;
  bool available(int32_t size) const { return capacity() - index > size; }
  void moveIndexToEndOfMessage() { index = maxIndex; }

 private:
  void put(uint8_t b);
  void checkCounted(int32_t length) const;
  void copyOut(int32_t length, uint8_t* out);
  Bytes buffer_;
  bool throwPastEnd_ = false;
};

}  // namespace lumi
