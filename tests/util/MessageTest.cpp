/*
 * Pins down the byte format and edge behaviour of Message, a buffer that is written and read
 * through one shared cursor, index. Tests write values and compare returnBytes() with literal
 * bytes, or start from literal bytes and read them back. Numbers are big-endian, strings carry a
 * 3-byte length and byte arrays a 4-byte one. Reads must follow the order and widths of the
 * writes, because the bytes hold no type tags.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "util/Message.h"

namespace lumi {
namespace {

Bytes bytesOf(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b.push_back(static_cast<uint8_t>(v));
  return b;
}

// 258 is 1 * 256 + 2, hence 0, 0, 1, 2; the string follows as length 0, 0, 3 and its bytes, and
// true is a single 1.
TEST(Message, WorkedExampleLayout) {
  Message m;
  m.write4Bytes(258);
  m.writeString("abc");
  m.writeBoolean(true);
  EXPECT_EQ(m.returnBytes(), bytesOf({0, 0, 1, 2, 0, 0, 3, 0x61, 0x62, 0x63, 1}));
}

TEST(Message, EncodingsOfEveryWidth) {
  Message m;
  m.writeByte(0x1FF);  // low 8 bits only
  // Only the low 16 bits survive, so 0x12345 is stored as 0x23, 0x45.
  m.write2Bytes(0x12345);
  m.write3Bytes(-1);
  m.write4Bytes(-2);
  m.write8Bytes(0x0102030405060708LL);
  m.writeDouble(1.0);
  EXPECT_EQ(m.returnBytes(), bytesOf({0xFF, 0x23, 0x45, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8,
                                      0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
}

TEST(Message, ReadsAreUnsignedOrSignedByWidth) {
  Message m(bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}));
  EXPECT_EQ(m.read2Bytes(), 65535);
  EXPECT_EQ(m.read3Bytes(), 16777215);
  EXPECT_EQ(m.read4Bytes(), -1);
  EXPECT_EQ(m.readByte(), 255);
  EXPECT_FALSE(m.readBoolean());  // only 1 is true
}

TEST(Message, RoundTripOfEveryType) {
  Message m;
  m.writeByte(200);
  m.writeBoolean(false);
  m.write2Bytes(65535);
  m.write3Bytes(16777215);
  m.write4Bytes(std::numeric_limits<int32_t>::min());
  m.write8Bytes(std::numeric_limits<int64_t>::min());
  m.writeDouble(-0.1);
  m.writeDouble(std::numeric_limits<double>::infinity());
  m.writeString("h\xC3\xA9llo");
  m.writeBytes(bytesOf({9, 8, 7}));
  // No length is stored here, so the reader has to know the count and ask for readBytes(2).
  m.writeBytesWithoutLength(bytesOf({5, 6}));
  // No rewind: the first single-byte read goes back to the start.
  EXPECT_EQ(m.readByte(), 200);
  EXPECT_FALSE(m.readBoolean());
  EXPECT_EQ(m.read2Bytes(), 65535);
  EXPECT_EQ(m.read3Bytes(), 16777215);
  EXPECT_EQ(m.read4Bytes(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(m.read8Bytes(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(m.readDouble(), -0.1);
  EXPECT_TRUE(std::isinf(m.readDouble()));
  EXPECT_EQ(m.readString(), "h\xC3\xA9llo");
  EXPECT_EQ(m.readBytes(), bytesOf({9, 8, 7}));
  EXPECT_EQ(m.readBytes(2), bytesOf({5, 6}));
}

// After the write the cursor stands at the end, 4. The read gives 7 only because it first returns
// to the start; from 4 it would find no bytes left.
TEST(Message, FirstReadRewindsAWrittenMessage) {
  Message m;
  m.write4Bytes(7);
  EXPECT_EQ(m.index, 4);
  EXPECT_EQ(m.read4Bytes(), 7);
}

TEST(Message, StringsCountBytesAndNullIsEmpty) {
  Message m;
  m.writeString(static_cast<const char*>(nullptr));
  m.writeString("");
  m.writeString("\xE2\x99\xA0");  // one character, three bytes
  EXPECT_EQ(m.returnBytes(), bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 3, 0xE2, 0x99, 0xA0}));
  EXPECT_EQ(m.readString(), "");
  EXPECT_EQ(m.readString(), "");
  EXPECT_EQ(m.readString(), "\xE2\x99\xA0");
}

// A default Message pads with zeros instead of throwing, and the cursor stays at the end, 2,
// however often it is read.
TEST(Message, ReadsPastTheEndGiveZeros) {
  Message m(bytesOf({1, 2}));
  EXPECT_EQ(m.read2Bytes(), 0x0102);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.readByte(), 0);
    EXPECT_EQ(m.index, 2);
  }
  EXPECT_EQ(m.read8Bytes(), 0);
  EXPECT_EQ(m.readString(), "");  // its length reads as 0
  EXPECT_TRUE(m.readBytes().empty());
}

TEST(Message, CountedReadsPastTheEndOrNegativeThrow) {
  {
    Message m(bytesOf({0, 0, 5, 'a', 'b'}));
    EXPECT_THROW(m.readString(), std::out_of_range);
  }
  {
    Message m(bytesOf({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_THROW(m.readBytes(), std::out_of_range);  // length -1
  }
  {
    // Adding this length, 2147483647, to a cursor of 4 would overflow 32 bits, so a bounds check
    // cannot rely on such a sum.
    Message m(bytesOf({0x7F, 0xFF, 0xFF, 0xFF}));
    EXPECT_THROW(m.readBytes(), std::out_of_range);  // 2 GiB asked of 4 bytes
  }
  Message m(bytesOf({1, 2, 3}));
  EXPECT_THROW(m.readBytes(4), std::out_of_range);
  EXPECT_THROW(m.readBytes(-1), std::out_of_range);
  // Succeeds from the first byte, which shows that the two refused reads left the cursor where it
  // was.
  EXPECT_EQ(m.readBytes(3), bytesOf({1, 2, 3}));
}

TEST(Message, FileReadersRefusePastTheEndAndCountsBeyondTheBytes) {
  {
    Message m(bytesOf({1, 2, 3}), Message::PastEnd::Throw);
    EXPECT_EQ(m.read2Bytes(), 0x0102);
    EXPECT_THROW(m.read2Bytes(), std::out_of_range);
    Message empty(Bytes{}, Message::PastEnd::Throw);
    EXPECT_THROW(empty.readString(), std::out_of_range);  // no zeros standing in for a length
  }
  // The ledger's damage: a count of 2^31 - 1 in five bytes.
  const struct {
    Bytes bytes;
    // The fewest bytes one record can take; the count times this must fit in what follows the
    // 4-byte count.
    int32_t minEach;
    bool fits;
  } counts[] = {
      {bytesOf({0x7F, 0xFF, 0xFF, 0xFF}), 1, false},
      {bytesOf({0xFF, 0xFF, 0xFF, 0xFF}), 1, false},  // negative
      {bytesOf({0, 0, 0, 2, 0, 0, 0, 0, 0}), 3, false},  // two texts need 6 bytes, 5 left
      {bytesOf({0, 0, 0, 2, 0, 0, 0, 0, 0, 0}), 3, true},
      {bytesOf({0, 0, 0, 0}), 17, true},
      {bytesOf({0, 0, 0, 1}), 0, false},  // a record is at least a byte
  };
  for (const auto& c : counts) {
    Message m(c.bytes, Message::PastEnd::Throw);
    if (c.fits) {
      EXPECT_GE(m.readCount(c.minEach), 0);
    } else {
      EXPECT_THROW(m.readCount(c.minEach), std::out_of_range) << c.bytes.size() << " bytes";
    }
  }
  // The string uses four of the five bytes, so expectEnd() throws until the last one is read, even
  // in a default Message.
  Message m(bytesOf({0, 0, 1, 'a', 9}));
  EXPECT_EQ(m.readString(), "a");
  EXPECT_THROW(m.expectEnd(), std::out_of_range);
  m.readByte();
  EXPECT_NO_THROW(m.expectEnd());
}

TEST(Message, GrowthDoublesFromTheCapacity) {
  Message bytes;
  for (int i = 0; i < 1500; ++i) {
    bytes.writeByte(i);
    if (i == 1022) {
      EXPECT_EQ(bytes.capacity(), 1024);
    }
    if (i == 1023) {
      EXPECT_EQ(bytes.capacity(), 2048);  // the 1,024th byte grows it
    }
  }
  EXPECT_EQ(bytes.returnBytes().size(), 1500u);
  EXPECT_EQ(bytes.capacity(), 2048);

  Message array;
  // One bulk write of 1500 bytes ends at 4096, while the same number written singly ends at 2048:
  // capacity depends on how the bytes arrive.
  array.writeBytesWithoutLength(Bytes(1500, 7));
  EXPECT_EQ(array.capacity(), 4096);

  Message exact;
  exact.checkSpace(1024);  // free space equal to the request still grows
  EXPECT_EQ(exact.capacity(), 2048);
  Message enough;
  enough.checkSpace(1023);
  EXPECT_EQ(enough.capacity(), 1024);
}

// With 10 bytes, index 8 passes as 8 + 1 < 10, but index 9 fails although one byte is still there.
TEST(Message, AvailableIsStrict) {
  Message m(Bytes(10, 0));
  m.index = 8;
  EXPECT_TRUE(m.available(1));
  m.index = 9;
  EXPECT_FALSE(m.available(1));
}

TEST(Message, BuiltFromBytesCanBeExtended) {
  Message m(bytesOf({0, 0, 0, 1}));
  // Reading starts at the front of the given bytes, so the cursor is moved to the end before
  // appending.
  m.moveIndexToEndOfMessage();
  m.write4Bytes(2);
  EXPECT_EQ(m.returnBytes(), bytesOf({0, 0, 0, 1, 0, 0, 0, 2}));
  Message empty{Bytes{}};
  // Doubling zero gives zero, so growth cannot rest on doubling alone here.
  empty.write2Bytes(0xABCD);  // growth from a zero capacity
  EXPECT_EQ(empty.returnBytes(), bytesOf({0xAB, 0xCD}));
}

// The length is kept apart from the cursor: moving index back to 2 still returns the 8 bytes
// written.
TEST(Message, ReturnBytesIgnoresTheCursor) {
  Message m;
  m.write4Bytes(1);
  m.write4Bytes(2);
  m.index = 2;
  EXPECT_EQ(m.returnBytes().size(), 8u);
}

}  // namespace
}  // namespace lumi
