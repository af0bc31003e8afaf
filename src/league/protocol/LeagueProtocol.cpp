/*
 * Turns the league's messages into bytes and back: the outer frames, the encrypted points record,
 * the standings and two layouts of the remote parameters. Fields are positional, with no tags or
 * names, so each writer and its reader must list the same fields in the same order and widths.
 * Message does the field coding, Daedalus the encryption of the points record, and frame lengths
 * are written big-endian here.
 */
#include "league/protocol/LeagueProtocol.h"

#include <stdexcept>

#include "league/protocol/Daedalus.h"

namespace lumi::protocol {

// The order is the ranking, lowest first, and leagueStep derives its result from the position, so
// inserting or moving a title renumbers those after it.
const std::array<const char*, 15> LEAGUE_TITLES = {
    "Amateur\nLeague Low",      "Amateur\nLeague Mid",      "Amateur\nLeague High",
    "Intermediate\nLeague Low", "Intermediate\nLeague Mid", "Intermediate\nLeague High",
    "Expert\nLeague Low",       "Expert\nLeague Mid",       "Expert\nLeague High",
    "Pro\nLeague Low",          "Pro\nLeague Mid",          "Pro\nLeague High",
    "Elite\nLeague Low",        "Elite\nLeague Mid",        "Elite\nLeague High",
};

// One-based position of the title, 0 for an unknown one: "Pro\nLeague Low" is at index 9 and gives
// 10. The match is exact, line break included.
int leagueStep(std::string_view title) {
  for (size_t i = 0; i < LEAGUE_TITLES.size(); ++i) {
    if (title == LEAGUE_TITLES[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

namespace {

// Most significant byte first: 300 becomes 00 00 01 2C.
void putUint32(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

// Inverse of putUint32; the caller must have four bytes at b. The casts come before the shifts so
// that a high first byte is not shifted into the sign of an int.
uint32_t readUint32(const uint8_t* b) {
  return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) | (static_cast<uint32_t>(b[2]) << 8) |
         static_cast<uint32_t>(b[3]);
}

// The length counts the body only, so a 10-byte body makes a 14-byte frame.
Bytes requestFrame(const Bytes& body) {
  Bytes out;
  out.reserve(4 + body.size());
  putUint32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Differs from a request by the status byte in front of the length: a 10-byte body makes 15 bytes.
// Only the low eight bits of transportStatus are kept.
Bytes replyFrame(int transportStatus, const Bytes& body) {
  Bytes out;
  out.reserve(5 + body.size());
  out.push_back(static_cast<uint8_t>(transportStatus));
  putUint32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes encodePointsRecord(const PointsRecord& record, int64_t key) {
  Message m;
  m.writeString(record.username);
  m.write8Bytes(record.total);
  // A fixed zero that decodePointsRecord expects back; a wrong key is unlikely to reproduce it.
  m.write8Bytes(0);
  Bytes bytes = m.returnBytes();
  Daedalus::encrypt(bytes, key);
  return bytes;
}

// Works on its own copy, so the caller's block stays encrypted. A block that does not fit gives
// nullopt, but a negative key still throws from Daedalus.
std::optional<PointsRecord> decodePointsRecord(Bytes block, int64_t key) {
  // The smallest record is an empty name: 3 bytes of length and two 8-byte numbers.
  if (block.size() < 3 + 16) return std::nullopt;
  Daedalus::decrypt(block, key);
  // Checks the name's length against the block before readString relies on it. A 5-byte name needs
  // exactly 3 + 5 + 16 = 24 bytes; after decryption with a wrong key the sizes seldom agree.
  const size_t nameLength = (static_cast<size_t>(block[0]) << 16) | (static_cast<size_t>(block[1]) << 8) | block[2];
  if (3 + nameLength + 16 != block.size()) return std::nullopt;
  Message m(std::move(block));
  PointsRecord record;
  record.username = m.readString();
  record.total = m.read8Bytes();
  const int64_t zero = m.read8Bytes();
  if (zero != 0 || record.total < 0) return std::nullopt;
  return record;
}

Bytes encodeStandings(const Standings& s) {
  Message m;
  m.writeString(s.title);
  m.write4Bytes(s.secondsLeft);
  m.write8Bytes(s.basePoints);
  m.write4Bytes(static_cast<int32_t>(s.rows.size()));
  for (const auto& row : s.rows) {
    m.write8Bytes(row.unused);
    m.writeString(row.name);
    m.write8Bytes(row.points);
  }
  m.writeByte(s.frozen ? 1 : 0);
  return m.returnBytes();
}

// Mirrors encodeStandings field by field, and advances the caller's Message past the block.
Standings decodeStandings(Message& block) {
  Standings s;
  s.title = block.readString();
  s.secondsLeft = block.read4Bytes();
  s.basePoints = block.read8Bytes();
  // The 19 is 8 + 3 + 8, a row with an empty name. With maxIndex 100, 5 rows (95) pass and 6 (114)
  // throw; the product is taken in 64 bits so that a large count cannot wrap.
  const int32_t count = block.read4Bytes();
  // Each row takes at least 19 bytes, so a huge count is caught before reserving.
  if (count < 0 || static_cast<int64_t>(count) * 19 > block.maxIndex) throw std::out_of_range("standings: bad row count");
  s.rows.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    StandingsRow row;
    row.unused = block.read8Bytes();
    row.name = block.readString();
    row.points = block.read8Bytes();
    s.rows.push_back(std::move(row));
  }
  // Any byte other than 1 reads as not frozen.
  s.frozen = block.readByte() == 1;
  return s;
}

void writeClassicParams(Message& m, const RemoteParams& p) {
  m.write2Bytes(p.experimentNum);
  // These 34 zero fields take 68 bytes and hold the later fields at their positions;
  // readClassicParams skips the same number.
  for (int i = 0; i < 34; ++i) m.write2Bytes(0);
  m.write2Bytes(p.newRulesBot);
  m.write2Bytes(p.largerBetOnTurn);
  m.write2Bytes(p.allInOnRiver);
  m.write2Bytes(p.adjustToUserPFR);
  m.writeString(p.iosDownloadMessage);
  m.writeString(p.iosDownloadLink);
  m.writeString(p.androidDownloadMessage);
  m.writeString(p.androidDownloadLink);
  m.write2Bytes(p.looserPlay);
  m.write2Bytes(p.initialRaiseAmount);
  m.write2Bytes(p.newAIVariation);
  m.write2Bytes(p.newAIVariation2);
}

// Not interchangeable with the classic layout: the strings come first, and initialRaiseAmount and
// newAIVariation2 are not sent.
void writeTournamentParams(Message& m, const RemoteParams& p) {
  m.writeString(p.iosDownloadMessage);
  m.writeString(p.iosDownloadLink);
  m.writeString(p.androidDownloadMessage);
  m.writeString(p.androidDownloadLink);
  m.write2Bytes(p.experimentNum);
  m.write2Bytes(p.newRulesBot);
  m.write2Bytes(p.largerBetOnTurn);
  m.write2Bytes(p.allInOnRiver);
  m.write2Bytes(p.adjustToUserPFR);
  m.write2Bytes(p.looserPlay);
  // Keeps a two-byte place between looserPlay and newAIVariation, where the classic layout has
  // initialRaiseAmount.
  m.write2Bytes(0);
  m.write2Bytes(p.newAIVariation);
}

RemoteParams readClassicParams(Message& m) {
  RemoteParams p;
  p.experimentNum = m.read2Bytes();
  for (int i = 0; i < 34; ++i) m.read2Bytes();
  p.newRulesBot = m.read2Bytes();
  p.largerBetOnTurn = m.read2Bytes();
  p.allInOnRiver = m.read2Bytes();
  p.adjustToUserPFR = m.read2Bytes();
  p.iosDownloadMessage = m.readString();
  p.iosDownloadLink = m.readString();
  p.androidDownloadMessage = m.readString();
  p.androidDownloadLink = m.readString();
  p.looserPlay = m.read2Bytes();
  p.initialRaiseAmount = m.read2Bytes();
  p.newAIVariation = m.read2Bytes();
  p.newAIVariation2 = m.read2Bytes();
  return p;
}

// Fields this layout lacks keep the defaults of RemoteParams.
RemoteParams readTournamentParams(Message& m) {
  RemoteParams p;
  p.iosDownloadMessage = m.readString();
  p.iosDownloadLink = m.readString();
  p.androidDownloadMessage = m.readString();
  p.androidDownloadLink = m.readString();
  p.experimentNum = m.read2Bytes();
  p.newRulesBot = m.read2Bytes();
  p.largerBetOnTurn = m.read2Bytes();
  p.allInOnRiver = m.read2Bytes();
  p.adjustToUserPFR = m.read2Bytes();
  p.looserPlay = m.read2Bytes();
  // Read and dropped, so that newAIVariation is taken from the right position.
  m.read2Bytes();
  p.newAIVariation = m.read2Bytes();
  return p;
}

}  // namespace lumi::protocol
