/*
 * Writes each league request as a two-byte code followed by its fields, and reads it back under
 * sizes the caller allows. Encoders write straight into a Message. Decoders go through Fields,
 * which keeps no position of its own but advances the Message it refers to, so fields must be
 * asked for in the order they were written. Optional fields come last and count as absent when the
 * body is used up. Decoders call end() after the last field, and a broken rule throws Malformed,
 * so no half-read request is returned.
 */
#include "league/protocol/Requests.h"

namespace lumi::protocol {
namespace {

Message withCode(int code) {
  Message m;
  m.write2Bytes(code);
  return m;
}

void writeProof(Message& m, const AccountProof& proof) {
  // A counter without a secret is dropped: the decoder takes the first trailing field as text, so
  // a lone counter's first bytes would be read as a length.
  if (proof.secret.empty()) return;
  m.writeString(proof.secret);
  if (proof.counter) m.write8Bytes(*proof.counter);
}

// Reads fields with the size each may have, before anything is allocated.
class Fields {
 public:
  Fields(Message& m, const FieldLimits& limits) : m_(m), limits_(limits) {}
  std::string text(size_t maxBytes, const char* what) {
    if (m_.maxIndex - m_.index < 3) throw Malformed(std::string(what) + " missing");
    const auto length = static_cast<size_t>(m_.read3Bytes());
    // The limit is tested before the string is built. A limit left at 0 accepts only an empty
    // text.
    if (length > maxBytes) throw Malformed(std::string(what) + " of " + std::to_string(length) + " bytes is too long");
    if (length > static_cast<size_t>(m_.maxIndex - m_.index)) throw Malformed(std::string(what) + " runs past the body");
    // Copies directly from the buffer, so the index has to be moved by hand below, or the next
    // field would start inside this text.
    std::string out(reinterpret_cast<const char*>(m_.buffer().data() + m_.index), length);
    m_.index += static_cast<int32_t>(length);
    if (limits_.validText != nullptr && !limits_.validText(out)) throw Malformed(std::string(what) + " is not UTF-8");
    return out;
  }
  Bytes block(size_t maxBytes, const char* what) {
    if (m_.maxIndex - m_.index < 4) throw Malformed(std::string(what) + " missing");
    const int32_t length = m_.read4Bytes();
    // Unlike the three-byte text length, this one can be negative, so the sign is tested before
    // the cast to size_t.
    if (length < 0 || static_cast<size_t>(length) > maxBytes) throw Malformed(std::string(what) + " has a bad length");
    if (length > m_.maxIndex - m_.index) throw Malformed(std::string(what) + " runs past the body");
    return m_.readBytes(length);
  }
  // A field the game adds at the end; empty when the body ends before it.
  std::string optionalText(size_t maxBytes, const char* what) { return m_.index == m_.maxIndex ? std::string() : text(maxBytes, what); }
  // Nullopt when the body ends before the counter (a game older than counters).
  std::optional<int64_t> optionalCounter() {
    if (m_.index == m_.maxIndex) return std::nullopt;
    // One to seven bytes left over are an error, not a missing counter.
    if (m_.maxIndex - m_.index < 8) throw Malformed("request counter cut short");
    const int64_t counter = m_.read8Bytes();
    if (counter <= 0) throw Malformed("request counter " + std::to_string(counter) + " is not positive");
    return counter;
  }
  AccountProof proof() {
    AccountProof p;
    // The secret must be read first. When the body ends before it, the index stays at the end and
    // the counter comes back as nullopt too.
    p.secret = optionalText(limits_.secret, "account secret");
    p.counter = optionalCounter();
    return p;
  }
  int byte(const char* what) {
    if (m_.maxIndex - m_.index < 1) throw Malformed(std::string(what) + " missing");
    return m_.readByte();
  }
  int twoBytes(const char* what) {
    if (m_.maxIndex - m_.index < 2) throw Malformed(std::string(what) + " missing");
    return m_.read2Bytes();
  }
  void end() {
    if (m_.index != m_.maxIndex) throw Malformed(std::to_string(m_.maxIndex - m_.index) + " unexpected bytes at the end");
  }
  const FieldLimits& limits() const { return limits_; }

 private:
  Message& m_;
  const FieldLimits& limits_;
};

}  // namespace

Message GenerateNamesRequest::encode() const { return withCode(CODE); }

GenerateNamesRequest GenerateNamesRequest::decode(Message& body, const FieldLimits& limits) {
  // This request has no fields, so a single byte after the code is refused.
  Fields(body, limits).end();
  return {};
}

Message CreateUserRequest::encode() const {
  Message m = withCode(CODE);
  m.writeString(deviceId);
  m.writeString(username);
  // An empty claim is left out altogether, not written as a zero length; decode() gives an empty
  // string for it either way.
  if (!claim.empty()) m.writeString(claim);
  return m;
}

CreateUserRequest CreateUserRequest::decode(Message& body, const FieldLimits& limits) {
  Fields in(body, limits);
  CreateUserRequest r;
  r.deviceId = in.text(limits.deviceId, "device id");
  r.username = in.text(limits.name, "username");
  // The claim shares the limit of an account secret, as it may be one.
  r.claim = in.optionalText(limits.secret, "signup claim");
  in.end();
  return r;
}

Message CreateNewLeagueRequest::encode() const {
  Message m = withCode(CODE);
  m.writeString(username);
  m.writeString(title);
  writeProof(m, proof);
  return m;
}

CreateNewLeagueRequest CreateNewLeagueRequest::decode(Message& body, const FieldLimits& limits) {
  Fields in(body, limits);
  CreateNewLeagueRequest r;
  r.username = in.text(limits.name, "username");
  r.title = in.text(limits.title, "league title");
  // Has to stay the last field: the proof is recognised only by bytes remaining after the title.
  r.proof = in.proof();
  in.end();
  return r;
}

Message AppStartedRequest::encode() const {
  Message m = withCode(CODE);
  m.writeString(deviceId);
  m.writeString(username);
  m.writeString(pushToken);
  if (!secret.empty()) m.writeString(secret);
  return m;
}

AppStartedRequest AppStartedRequest::decode(Message& body, const FieldLimits& limits) {
  Fields in(body, limits);
  AppStartedRequest r;
  r.deviceId = in.text(limits.deviceId, "device id");
  r.username = in.text(limits.name, "username");
  r.pushToken = in.text(limits.pushToken, "push token");
  r.secret = in.optionalText(limits.secret, "account secret");
  in.end();
  return r;
}

Message SyncStatsRequest::encode() const {
  Message m = withCode(CODE);
  m.writeString(username);
  m.writeString(variation);
  if (!secret.empty()) m.writeString(secret);
  return m;
}

SyncStatsRequest SyncStatsRequest::decode(Message& body, const FieldLimits& limits) {
  Fields in(body, limits);
  SyncStatsRequest r;
  r.username = in.text(limits.name, "username");
  r.variation = in.text(limits.variation, "variation");
  r.secret = in.optionalText(limits.secret, "account secret");
  in.end();
  return r;
}

Message UpdatePointsRequest::encode() const {
  Message m = withCode(CODE);
  m.writeBytes(record);
  writeProof(m, proof);
  return m;
}

UpdatePointsRequest UpdatePointsRequest::decode(Message& body, const FieldLimits& limits) {
  Fields in(body, limits);
  UpdatePointsRequest r;
  // Only the block's length is checked here. The record stays enciphered, and its contents are
  // judged by decodePointsRecord.
  r.record = in.block(limits.pointsRecord, "points record");
  r.proof = in.proof();
  in.end();
  return r;
}

Message NameChangeRequest::encode() const {
  Message m = withCode(CODE);
  m.writeString(username);
  m.writeString(newName);
  writeProof(m, proof);
  return m;
}

NameChangeRequest NameChangeRequest::decode(Message& body, const FieldLimits& limits) {
  Fields in(body, limits);
  NameChangeRequest r;
  r.username = in.text(limits.name, "username");
  r.newName = in.text(limits.name, "new name");
  r.proof = in.proof();
  in.end();
  return r;
}

Message AdRevenueRequest::encode() const {
  Message m = withCode(tournament ? TOURNAMENT_AD_REVENUE : AD_REVENUE3);
  // Only the low byte travels: 300 goes out as 44, and -1 as 255.
  m.writeByte(experiment & 0xFF);
  m.writeByte(variation & 0xFF);
  m.write2Bytes(android);
  return m;
}

AdRevenueRequest AdRevenueRequest::decode(int code, Message& body, const FieldLimits& limits) {
  Fields in(body, limits);
  AdRevenueRequest r;
  // Both revenue codes share one layout, so the caller passes in the code it has already read. A
  // code other than TOURNAMENT_AD_REVENUE gives the classic form.
  r.tournament = code == TOURNAMENT_AD_REVENUE;
  r.experiment = in.byte("experiment");
  r.variation = in.byte("variation");
  r.android = in.twoBytes("platform");
  in.end();
  // Runs after end(), so a body of the wrong length is reported as that first. A flag of 2 is
  // refused here.
  if (r.android > 1) throw Malformed("platform flag " + std::to_string(r.android));
  return r;
}

Message TournamentParamsRequest::encode() const { return withCode(CODE); }

TournamentParamsRequest TournamentParamsRequest::decode(Message& body, const FieldLimits& limits) {
  Fields(body, limits).end();
  return {};
}

}  // namespace lumi::protocol
