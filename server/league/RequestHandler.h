#pragma once
// Turns one request body into one reply: decodes the body with the request's
// own struct (league/protocol/Requests.h), against the sizes the game can
// send, calls the league service, and writes the reply. One table, ROUTES,
// names each request code's handler and whether it needs the database. A storage failure becomes a failed transport status, which sends
// the game to the other server; a bad request gets an error status.
#include <cstdint>
#include <optional>
#include <string>

#include "league/LeagueService.h"
#include "league/LogThrottle.h"
#include "util/Message.h"

namespace lumi::server {

struct Reply {
  int transportStatus = 99;
  Bytes body;
};

class RequestHandler {
 public:
  RequestHandler(LeagueService& service, int64_t pointsKey) : service_(service), pointsKey_(pointsKey) {}
  // peer names the client in log lines ("address:port"); its address also
  // counts against the signup limit.
  Reply handle(const Bytes& body, const std::string& peer);
  // False for the requests answered without the database (the tournament
  // parameters, bodies too short to carry a code, unknown codes).
  static bool NeedsDatabase(const Bytes& body);
  // The reply to a request that needs the database, when the standings kept
  // in memory give it (SYNC_STATS3 of an account and league read lately and
  // unchanged since, with the account's secret); nullopt otherwise, and
  // then handle() answers it. Cheap enough for a network thread.
  std::optional<Reply> answerFromMemory(const Bytes& body);

 private:
  // One row per request code; the body is read from just after the code.
  struct Route {
    int code;
    Reply (RequestHandler::*handle)(int code, Message& body, const std::string& peer);
    bool needsDatabase;
  };
  static const Route ROUTES[];
  static const Route* routeFor(int code);

  Reply generateNames(int code, Message& body, const std::string& peer);
  Reply createUser(int code, Message& body, const std::string& peer);
  Reply createNewLeague(int code, Message& body, const std::string& peer);
  Reply appStarted(int code, Message& body, const std::string& peer);
  Reply syncStats(int code, Message& body, const std::string& peer);
  Reply updatePoints(int code, Message& body, const std::string& peer);
  Reply nameChange(int code, Message& body, const std::string& peer);
  Reply adRevenue(int code, Message& body, const std::string& peer);
  Reply tournamentParams(int code, Message& body, const std::string& peer);
  // False (and logged once per account and hour) when the request may not act for the user.
  bool authorised(const std::string& username, const std::string& secret, int code, const std::string& peer);
  void refused(const std::string& username, const std::string& secret, int code, const std::string& peer);
  // The answer to a request whose counter the account has used up (or that
  // lacks one, where the account has sent counters): an error, as for a bad request.
  Reply replayed(const std::string& username, std::optional<int64_t> counter, int code, const std::string& peer);
  LeagueService& service_;
  int64_t pointsKey_;
  LogThrottle log_;
  LogThrottle refusals_{1, std::chrono::hours(1)};
};

}  // namespace lumi::server
