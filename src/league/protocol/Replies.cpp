/*
 * Turns two reply structs into bodies and back. encode() puts SUCCESS first, while decode()
 * expects the caller to have taken that status byte already.
 */
#include "league/protocol/Replies.h"

#include <algorithm>

namespace lumi::protocol {

Bytes SuggestedNamesReply::encode() const {
  Message m;
  m.writeByte(SUCCESS);
  m.write4Bytes(static_cast<int32_t>(names.size()));
  for (const auto& n : names) m.writeString(n);
  return m.returnBytes();
}

SuggestedNamesReply SuggestedNamesReply::decode(Message& reply, size_t most) {
  const int32_t count = reply.read4Bytes();
  // A negative count becomes 0 before the cast, which would otherwise make it a huge size. A count
  // of 50 with most at 3 reads three names.
  const size_t shown = std::min(static_cast<size_t>(std::max(count, 0)), most);
  SuggestedNamesReply r;
  for (size_t i = 0; i < shown; ++i) r.names.push_back(reply.readString());
  return r;
}

Bytes CreateUserReply::encode() const {
  Message m;
  m.writeByte(SUCCESS);
  m.writeString(secret);
  return m.returnBytes();
}

CreateUserReply CreateUserReply::decode(Message& reply) { return {readTrailingText(reply)}; }

std::string readTrailingText(Message& reply) {
  // A string needs at least its 3-byte length.
  if (reply.remaining() < 3) return {};
  return reply.readString();
}

}  // namespace lumi::protocol
