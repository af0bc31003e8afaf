/*
 * Turns the bytes of one game request into the bytes of its reply. handle reads the two-byte code,
 * finds its row in ROUTES and runs that row's handler, which decodes the body, checks the
 * account's secret where the request acts for an account, calls LeagueService and encodes the
 * result. Handlers report bad input by throwing, and handle alone turns exceptions into replies.
 * NeedsDatabase and answerFromMemory look at the same bytes without changing them, so the request
 * can still go to handle afterwards.
 */
#include "league/RequestHandler.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "league/AccountSecret.h"
#include "league/protocol/Replies.h"
#include "league/protocol/Requests.h"
#include "util/Log.h"

namespace lumi::server {
namespace {

namespace p = protocol;

using p::Malformed;

// The sizes a field of the game's requests may have.
const p::FieldLimits LIMITS = {
    .name = MAX_NAME_BYTES,
    .deviceId = MAX_DEVICE_ID_BYTES,
    .title = MAX_TITLE_BYTES,
    .pushToken = MAX_PUSH_TOKEN_BYTES,
    .variation = MAX_VARIATION_BYTES,
    .secret = MAX_SECRET_BYTES,
    .pointsRecord = 3 + MAX_NAME_BYTES + 16,
    // Every text the game sends is UTF-8; PostgreSQL would refuse anything else as a storage error.
    .validText = &ValidUtf8,
};

// The reply is a single status byte. Even an ERROR travels under TRANSPORT_OK, because the request
// was received and answered; TRANSPORT_FAILED is kept for exceptions other than malformed input.
Reply status(int s) {
  Message m;
  m.writeByte(s);
  return {p::TRANSPORT_OK, m.returnBytes()};
}

// Only a taken name gets a status of its own. The other failures all look the same to the game,
// and the log line written by the handler tells them apart.
Reply outcome(LeagueService::Outcome o) {
  switch (o) {
    case LeagueService::Outcome::Ok: return status(p::SUCCESS);
    case LeagueService::Outcome::Taken: return status(p::SPECIAL_ERROR);
    default: return status(p::ERROR);
  }
}

// There is no default case, so a compiler that checks switches over enums can point out an outcome
// added later without a text.
const char* outcomeName(LeagueService::Outcome o) {
  switch (o) {
    case LeagueService::Outcome::Ok: return "ok";
    case LeagueService::Outcome::Taken: return "name taken";
    case LeagueService::Outcome::Invalid: return "invalid";
    case LeagueService::Outcome::UnknownUser: return "unknown user";
    case LeagueService::Outcome::WrongTitle: return "not the earned title";
    case LeagueService::Outcome::TooMany: return "too many new accounts from this device or address";
    case LeagueService::Outcome::Replayed: return "replayed";
  }
  return "?";
}

// Names are the player's choice; quote them in logs with anything that is not
// plainly printable escaped.
std::string quoted(const std::string& text) { return "\"" + EscapeForLog(text) + "\""; }

// Expects the port after the last colon. Searching from the end leaves the colons inside an IPv6
// address alone, and text without a colon comes back whole. Dropping the port matters because the
// limits count by address, and a client's port changes between connections.
std::string addressOf(const std::string& peer) {
  const size_t colon = peer.rfind(':');
  return colon == std::string::npos ? peer : peer.substr(0, colon);
}

}  // namespace

Reply RequestHandler::handle(const Bytes& body, const std::string& peer) {
  if (body.size() < 2) {
    log_.write(logging::Level::Warning, "no code", peer + ": request of " + std::to_string(body.size()) + " bytes has no code");
    return status(p::ERROR);
  }
  // The message gets its own copy of the body. Reading the code here also moves it to the first
  // field, which is where the decoders start.
  Message request{Bytes(body)};
  const int code = request.read2Bytes();
  try {
    const Route* route = routeFor(code);
    if (route == nullptr) {
      log_.write(logging::Level::Warning, "unknown code", peer + ": unknown request code " + std::to_string(code));
      return status(p::ERROR);
    }
    return (this->*route->handle)(code, request, peer);
  } catch (const Malformed& e) {
    // The code is part of the kind, so a flood of one malformed request does not use up the log
    // lines of another.
    log_.write(logging::Level::Warning, "malformed " + std::to_string(code),
               peer + ": malformed request " + std::to_string(code) + ": " + e.what());
    return status(p::ERROR);
  } catch (const DbError& e) {
    log_.write(logging::Level::Error, "storage", peer + ": storage failed for request " + std::to_string(code) + ": " + e.what());
    // Unlike ERROR this is a failure of the transport, with no body. The service takes a request
    // counter in the same transaction as the change, so the game may send the same request again.
    return {p::TRANSPORT_FAILED, {}};
  } catch (const std::exception& e) {
    // This clause has to stay last: clauses are tried in order, and it would otherwise catch the
    // more specific exceptions above it.
    log_.write(logging::Level::Error, "failed", peer + ": request " + std::to_string(code) + " failed: " + e.what());
    return {p::TRANSPORT_FAILED, {}};
  }
}

// Each row holds a code, its handler and whether that handler needs the database. A row marked
// false must have a handler that never reaches storage, or it would block the network thread. Both
// ad codes share one handler, which passes the code on to the decoder.
const RequestHandler::Route RequestHandler::ROUTES[] = {
    {p::GENERATE_NAMES, &RequestHandler::generateNames, true},
    {p::CREATE_USER, &RequestHandler::createUser, true},
    {p::CREATE_NEW_LEAGUE, &RequestHandler::createNewLeague, true},
    {p::APP_STARTED, &RequestHandler::appStarted, true},
    {p::SYNC_STATS3, &RequestHandler::syncStats, true},
    {p::UPDATE_USER_POINTS2, &RequestHandler::updatePoints, true},
    {p::NAME_CHANGE, &RequestHandler::nameChange, true},
    {p::AD_REVENUE3, &RequestHandler::adRevenue, true},
    {p::TOURNAMENT_AD_REVENUE, &RequestHandler::adRevenue, true},
    // Settings only: answered on the network thread.
    {p::TOURNAMENT_PARAMS, &RequestHandler::tournamentParams, false},
};

const RequestHandler::Route* RequestHandler::routeFor(int code) {
  for (const Route& route : ROUTES) {
    if (route.code == code) return &route;
  }
  return nullptr;
}

// Short bodies and unknown codes give false, since handle answers them without storage. The code
// is read high byte first, so bytes 1 and 44 make 300; this has to agree with what read2Bytes
// yields in handle.
bool RequestHandler::NeedsDatabase(const Bytes& body) {
  if (body.size() < 2) return false;
  const Route* route = routeFor((body[0] << 8) | body[1]);
  return route != nullptr && route->needsDatabase;
}

// Nullopt is not a refusal: it means that the request has to take the normal way through handle.
// That holds for exceptions too, so a malformed body is logged and answered there, once.
std::optional<Reply> RequestHandler::answerFromMemory(const Bytes& body) {
  if (body.size() < 2 || ((body[0] << 8) | body[1]) != p::SYNC_STATS3) return std::nullopt;
  try {
    Message request{Bytes(body)};
    request.read2Bytes();
    const auto r = p::SyncStatsRequest::decode(request, LIMITS);
    // Anything to log or refuse is the database path's to say.
    if (!ValidVariationId(r.variation)) return std::nullopt;
    auto block = service_.standingsFromMemory(r.username, r.variation, r.secret);
    if (!block) return std::nullopt;
    Message m;
    // Status byte, then standings block: the same layout as in syncStats, and the two must change
    // together.
    m.writeByte(p::SUCCESS);
    m.writeBytes(*block);
    return Reply{p::TRANSPORT_OK, m.returnBytes()};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Logs the reason for a refusal itself, so callers only have to answer REFUSED. They call it
// before the service changes anything, so a request with a wrong secret does not use up a counter.
bool RequestHandler::authorised(const std::string& username, const std::string& secret, int code, const std::string& peer) {
  switch (service_.authorise(username, secret)) {
    case LeagueService::Access::Granted: return true;
    case LeagueService::Access::UnknownUser:
      // Answered as a wrong secret, so that no one learns which names have accounts.
      log_.write(logging::Level::Info, "unknown user", peer + ": request " + std::to_string(code) + " for unknown user " + quoted(username));
      return false;
    case LeagueService::Access::Refused: break;
  }
  refused(username, secret, code, peer);
  return false;
}

// Answers ERROR rather than REFUSED, because the secret has already been accepted by the time a
// counter is looked at.
Reply RequestHandler::replayed(const std::string& username, std::optional<int64_t> counter, int code, const std::string& peer) {
  // Once per kind of request and hour: a replay is somebody else's doing, and a flood of them says nothing more.
  refusals_.write(logging::Level::Warning, "replay " + std::to_string(code),
                  peer + ": refused request " + std::to_string(code) + " for " + quoted(username) + ": " +
                      (counter ? "request counter " + std::to_string(*counter) + " taken before or too old"
                               : "no request counter, and the account has sent one before"));
  return status(p::ERROR);
}

// The kind is built from the normalised name, so spellings that normalise alike share one budget
// of log lines. The secret itself is never logged, only whether one was sent.
void RequestHandler::refused(const std::string& username, const std::string& secret, int code, const std::string& peer) {
  refusals_.write(logging::Level::Warning, "secret " + NormalName(username),
                  peer + ": refused request " + std::to_string(code) + " for " + quoted(username) + ": " +
                      (secret.empty() ? "no account secret" : "wrong account secret"));
}

Reply RequestHandler::generateNames(int /*code*/, Message& body, const std::string& /*peer*/) {
  // The decoded request is dropped; the call is there to check the body.
  p::GenerateNamesRequest::decode(body, LIMITS);
  return {p::TRANSPORT_OK, p::SuggestedNamesReply{service_.suggestNames()}.encode()};
}

Reply RequestHandler::createUser(int /*code*/, Message& body, const std::string& peer) {
  const auto r = p::CreateUserRequest::decode(body, LIMITS);
  // The game's claim on a new name, or its secret for a name it holds.
  if (!r.claim.empty() && r.claim.size() < MIN_CLAIM_BYTES) throw Malformed("signup claim of " + std::to_string(r.claim.size()) + " bytes is too short");
  std::string secret;
  const auto o = service_.createUser(r.deviceId, r.username, &secret, addressOf(peer), r.claim);
  // The secret is filled in only on Ok, so every other outcome has to leave before the reply is
  // encoded.
  if (o != LeagueService::Outcome::Ok) {
    log_.write(logging::Level::Info, "create user", peer + ": CREATE_USER " + quoted(r.username) + ": " + outcomeName(o));
    return outcome(o);
  }
  return {p::TRANSPORT_OK, p::CreateUserReply{secret}.encode()};
}

Reply RequestHandler::createNewLeague(int code, Message& body, const std::string& peer) {
  const auto r = p::CreateNewLeagueRequest::decode(body, LIMITS);
  if (!authorised(r.username, r.proof.secret, code, peer)) return status(p::REFUSED);
  const auto o = service_.createNewLeague(r.username, r.title, r.proof.counter);
  // Replays are split off first because they go to the refusals log, with its own budget, instead
  // of the general one.
  if (o == LeagueService::Outcome::Replayed) return replayed(r.username, r.proof.counter, code, peer);
  if (o != LeagueService::Outcome::Ok) {
    log_.write(logging::Level::Info, "new league",
               peer + ": CREATE_NEW_LEAGUE " + quoted(r.username) + " " + quoted(r.title) + ": " + outcomeName(o));
  }
  // WrongTitle ends up as ERROR here although the service has placed the player, in a league of
  // the title she earned.
  return outcome(o);
}

Reply RequestHandler::appStarted(int /*code*/, Message& body, const std::string& peer) {
  // The secret is sent by games that hold one; app starts are counted either way.
  const auto r = p::AppStartedRequest::decode(body, LIMITS);
  if (!ValidDeviceId(r.deviceId)) throw Malformed("bad device id");
  const auto issued = service_.appStarted(r.deviceId, r.username, r.pushToken, addressOf(peer));
  Message m;
  m.writeByte(p::SUCCESS);
  p::writeClassicParams(m, service_.settings().classic);
  // An account older than secrets gets its own after the parameters.
  if (issued) m.writeString(*issued);
  return {p::TRANSPORT_OK, m.returnBytes()};
}

Reply RequestHandler::syncStats(int code, Message& body, const std::string& peer) {
  const auto r = p::SyncStatsRequest::decode(body, LIMITS);
  if (!ValidVariationId(r.variation)) throw Malformed("bad experiment variation " + quoted(r.variation));
  // The secret is checked in the standings' own look-up: this is the request the game sends most.
  LeagueService::Access access = LeagueService::Access::UnknownUser;
  auto standings = service_.standings(r.username, r.variation, &r.secret, &access);
  // This test has to come before the one for missing standings: a refused secret also returns
  // nullopt, and would otherwise be logged as an unknown user. The game gets REFUSED in both
  // cases.
  if (access == LeagueService::Access::Refused) {
    refused(r.username, r.secret, code, peer);
    return status(p::REFUSED);
  }
  if (!standings) {
    log_.write(logging::Level::Info, "unknown user", peer + ": SYNC_STATS3 for unknown user " + quoted(r.username));
    return status(p::REFUSED);
  }
  Message m;
  m.writeByte(p::SUCCESS);
  m.writeBytes(p::encodeStandings(*standings));
  return {p::TRANSPORT_OK, m.returnBytes()};
}

Reply RequestHandler::updatePoints(int code, Message& body, const std::string& peer) {
  auto r = p::UpdatePointsRequest::decode(body, LIMITS);
  // The record is moved out of the request, which is why r is not const; r.proof stays usable
  // below.
  auto record = p::decodePointsRecord(std::move(r.record), pointsKey_);
  if (!record) {
    log_.write(logging::Level::Warning, "points key", peer + ": refused a points record that does not decipher with the points key");
    return status(p::ERROR);
  }
  // The name was enciphered inside the record, so the UTF-8 check in LIMITS could not see it while
  // the request was decoded. It has to be checked before the name reaches storage.
  if (!ValidUtf8(record->username)) throw Malformed("username in the points record is not UTF-8");
  const auto& counter = r.proof.counter;
  if (!authorised(record->username, r.proof.secret, code, peer)) return status(p::REFUSED);
  // An unchanged total counts as success. The cases that break have written their own log line and
  // share the ERROR after the switch.
  switch (service_.updatePoints(*record, counter)) {
    case LeagueService::PointsOutcome::Accepted:
    case LeagueService::PointsOutcome::Unchanged: return status(p::SUCCESS);
    case LeagueService::PointsOutcome::Replayed: return replayed(record->username, counter, code, peer);
    case LeagueService::PointsOutcome::UnknownUser:
      log_.write(logging::Level::Warning, "points unknown", peer + ": refused points for unknown user " + quoted(record->username));
      break;
    case LeagueService::PointsOutcome::WentDown:
      log_.write(logging::Level::Warning, "points down",
                 peer + ": refused a points total for " + quoted(record->username) + " that went down to " + std::to_string(record->total));
      break;
    case LeagueService::PointsOutcome::Implausible:
      log_.write(logging::Level::Warning, "points jump",
                 peer + ": refused an implausible rise of the points total for " + quoted(record->username) + " to " +
                     std::to_string(record->total));
      break;
  }
  return status(p::ERROR);
}

// The secret is checked against the current name, since the new one is not the account's yet. A
// new name that is taken reaches the game as SPECIAL_ERROR, apart from the other failures.
Reply RequestHandler::nameChange(int code, Message& body, const std::string& peer) {
  const auto r = p::NameChangeRequest::decode(body, LIMITS);
  if (!authorised(r.username, r.proof.secret, code, peer)) return status(p::REFUSED);
  const auto o = service_.changeName(r.username, r.newName, r.proof.counter);
  if (o == LeagueService::Outcome::Replayed) return replayed(r.username, r.proof.counter, code, peer);
  if (o != LeagueService::Outcome::Ok) {
    log_.write(logging::Level::Info, "name change",
               peer + ": NAME_CHANGE " + quoted(r.username) + " to " + quoted(r.newName) + ": " + outcomeName(o));
  }
  return outcome(o);
}

// No secret is asked for, since ad views come from anyone. recordAd returns nothing, so a view
// over the limit is answered just like a recorded one.
Reply RequestHandler::adRevenue(int code, Message& body, const std::string& peer) {
  const auto r = p::AdRevenueRequest::decode(code, body, LIMITS);
  service_.recordAd(r.tournament ? 1 : 0, r.experiment, r.variation, r.android, addressOf(peer));
  return status(p::SUCCESS);
}

// Runs on the network thread, so it may read settings but must not call anything that waits for
// the database.
Reply RequestHandler::tournamentParams(int /*code*/, Message& body, const std::string& /*peer*/) {
  p::TournamentParamsRequest::decode(body, LIMITS);
  Message m;
  m.writeByte(p::SUCCESS);
  p::writeTournamentParams(m, service_.settings().tournament);
  return {p::TRANSPORT_OK, m.returnBytes()};
}

}  // namespace lumi::server
