#pragma once
// The league's requests, one struct per request code. The game encodes them;
// the server decodes them, field by field against the sizes it accepts, so
// that both sides read one layout. encode() writes the code first; decode()
// starts after it and refuses a body with bytes left over.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "league/protocol/LeagueProtocol.h"
#include "util/Message.h"

namespace lumi::protocol {

// A body that is not what the game sends.
class Malformed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest field the reader takes, in bytes, and its check of every text.
struct FieldLimits {
  size_t name = 0;
  size_t deviceId = 0;
  size_t title = 0;
  size_t pushToken = 0;
  size_t variation = 0;
  size_t secret = 0;
  size_t pointsRecord = 0;
  bool (*validText)(std::string_view) = nullptr;
};

// The account's secret, and for requests that change the account a request
// counter after it. Both sit at the end, where a reader of the plain layout
// never looks: without a secret nothing is written, and a counter goes only
// after a secret.
struct AccountProof {
  std::string secret;
  std::optional<int64_t> counter;
};

struct GenerateNamesRequest {
  static constexpr int CODE = GENERATE_NAMES;
  Message encode() const;
  static GenerateNamesRequest decode(Message& body, const FieldLimits& limits);
};

struct CreateUserRequest {
  static constexpr int CODE = CREATE_USER;
  std::string deviceId;
  std::string username;
  // The game's claim on a new name (or its secret for a name it holds); empty from older games.
  std::string claim;
  Message encode() const;
  static CreateUserRequest decode(Message& body, const FieldLimits& limits);
};

struct CreateNewLeagueRequest {
  static constexpr int CODE = CREATE_NEW_LEAGUE;
  std::string username;
  std::string title;
  AccountProof proof;
  Message encode() const;
  static CreateNewLeagueRequest decode(Message& body, const FieldLimits& limits);
};

struct AppStartedRequest {
  static constexpr int CODE = APP_STARTED;
  std::string deviceId;
  std::string username;
  std::string pushToken;
  // Sent by games that hold one; never a counter.
  std::string secret;
  Message encode() const;
  static AppStartedRequest decode(Message& body, const FieldLimits& limits);
};

struct SyncStatsRequest {
  static constexpr int CODE = SYNC_STATS3;
  std::string username;
  std::string variation;
  // Never a counter: this is the request the game sends most, and it changes nothing.
  std::string secret;
  Message encode() const;
  static SyncStatsRequest decode(Message& body, const FieldLimits& limits);
};

struct UpdatePointsRequest {
  static constexpr int CODE = UPDATE_USER_POINTS2;
  // The points record enciphered with the points key (encodePointsRecord).
  Bytes record;
  AccountProof proof;
  Message encode() const;
  static UpdatePointsRequest decode(Message& body, const FieldLimits& limits);
};

struct NameChangeRequest {
  static constexpr int CODE = NAME_CHANGE;
  std::string username;
  std::string newName;
  AccountProof proof;
  Message encode() const;
  static NameChangeRequest decode(Message& body, const FieldLimits& limits);
};

// AD_REVENUE3 for the classic game, TOURNAMENT_AD_REVENUE for the tournament one.
struct AdRevenueRequest {
  bool tournament = false;
  int experiment = 0;
  int variation = 0;
  int android = 0;
  Message encode() const;
  static AdRevenueRequest decode(int code, Message& body, const FieldLimits& limits);
};

struct TournamentParamsRequest {
  static constexpr int CODE = TOURNAMENT_PARAMS;
  Message encode() const;
  static TournamentParamsRequest decode(Message& body, const FieldLimits& limits);
};

}  // namespace lumi::protocol
