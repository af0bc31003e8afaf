#pragma once
// What the game and the league server both speak: request codes and reply
// statuses, the frames around each body, the enciphered points record, the
// standings block and the parameter replies. The server links only this and
// lumi_util, so nothing here may reach into game code.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/Message.h"

namespace lumi::protocol {

constexpr int LUMIVALE_POKER_PORT = 20005;

// Reply statuses (first byte of every reply body).
constexpr int ERROR = 0;
constexpr int SPECIAL_ERROR = 1;
constexpr int SUCCESS = 99;
// The request names an account but lacks that account's secret (or carries
// another): a failure like any status other than SUCCESS.
constexpr int REFUSED = 2;

// The transport status that says a body follows.
constexpr int TRANSPORT_OK = 99;
// A reply with any other transport status tells the game to try the other server.
constexpr int TRANSPORT_FAILED = 0;

// Request codes.
constexpr int GENERATE_NAMES = 0;
constexpr int CREATE_USER = 2;
constexpr int CREATE_NEW_LEAGUE = 5;
constexpr int APP_STARTED = 10;
constexpr int IAP_REVENUE = 13;
constexpr int SYNC_STATS3 = 17;
constexpr int UPDATE_USER_POINTS2 = 18;
constexpr int NAME_CHANGE = 20;
constexpr int AD_REVENUE3 = 21;
constexpr int TOURNAMENT_PARAMS = 22;
constexpr int TOURNAMENT_IAP_REVENUE = 23;
constexpr int TOURNAMENT_AD_REVENUE = 24;

// Sizes no honest peer comes near; checked before anything is allocated.
constexpr uint32_t MAX_REQUEST_BODY = 8 * 1024;
constexpr uint32_t MAX_REPLY_BODY = 16 * 1024 * 1024;

// The points key both sides use when nothing else is configured: fine for
// local play, replaced by a deployment's own value in its settings.
constexpr int64_t LOCAL_POINTS_KEY = 5509430018345888869LL;

// League titles, lowest first: a tier, a line break, "League " and a level.
extern const std::array<const char*, 15> LEAGUE_TITLES;
constexpr const char* DEFAULT_LEAGUE_TITLE = "Amateur\nLeague Mid";
// 1 for the lowest title up to 15; 0 for anything that is not a title.
int leagueStep(std::string_view title);

// Frames. Request: 4-byte body length, body. Reply: transport status, 4-byte
// body length, body.
Bytes requestFrame(const Bytes& body);
Bytes replyFrame(int transportStatus, const Bytes& body);
uint32_t readUint32(const uint8_t* bytes);

// The record inside UPDATE_USER_POINTS2, enciphered with the points key.
struct PointsRecord {
  std::string username;
  int64_t total = 0;
};
Bytes encodePointsRecord(const PointsRecord& record, int64_t key);
// Nullopt unless the deciphered bytes are exactly a name string, a total that
// is not negative and a zero.
std::optional<PointsRecord> decodePointsRecord(Bytes block, int64_t key);

// The block of the SYNC_STATS3 reply.
struct StandingsRow {
  int64_t unused = 0;
  std::string name;
  int64_t points = 0;
};
struct Standings {
  std::string title;
  int32_t secondsLeft = 0;
  int64_t basePoints = 0;
  std::vector<StandingsRow> rows;
  bool frozen = false;
};
Bytes encodeStandings(const Standings& standings);
// Throws std::out_of_range when a string runs past the end.
Standings decodeStandings(Message& block);

// The parameters of the APP_STARTED and TOURNAMENT_PARAMS replies. Every
// number goes over the wire as an unsigned 16-bit value.
struct RemoteParams {
  int experimentNum = 0;
  int newRulesBot = 0;
  int largerBetOnTurn = 0;
  int allInOnRiver = 0;
  int adjustToUserPFR = 0;
  int looserPlay = 0;
  int initialRaiseAmount = 0;
  int newAIVariation = 0;
  int newAIVariation2 = 0;
  std::string iosDownloadMessage;
  std::string iosDownloadLink;
  std::string androidDownloadMessage;
  std::string androidDownloadLink;
};
// Both write what follows the status byte.
void writeClassicParams(Message& reply, const RemoteParams& params);
void writeTournamentParams(Message& reply, const RemoteParams& params);
// And both read it back, every field or none: a reply cut short throws
// before anything is returned. The tournament layout carries neither
// initialRaiseAmount nor newAIVariation2; they read as 0.
RemoteParams readClassicParams(Message& reply);
RemoteParams readTournamentParams(Message& reply);

}  // namespace lumi::protocol
