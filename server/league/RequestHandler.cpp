#include "league/RequestHandler.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "league/AccountSecret.h"
#include "util/Log.h"

namespace lumi::server {
namespace {

namespace p = protocol;

// A body that is not what the game sends.
class Malformed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads fields with the size each may have, before anything is allocated.
class Fields {
 public:
  explicit Fields(Message& m) : m_(m) {}
  std::string text(size_t maxBytes, const char* what) {
    if (m_.maxIndex - m_.index < 3) throw Malformed(std::string(what) + " missing");
    const auto length = static_cast<size_t>(m_.read3Bytes());
    if (length > maxBytes) throw Malformed(std::string(what) + " of " + std::to_string(length) + " bytes is too long");
    if (length > static_cast<size_t>(m_.maxIndex - m_.index)) throw Malformed(std::string(what) + " runs past the body");
    std::string out(reinterpret_cast<const char*>(m_.buffer().data() + m_.index), length);
    m_.index += static_cast<int32_t>(length);
    // Every text the game sends is UTF-8; PostgreSQL would refuse anything else as a storage error.
    if (!ValidUtf8(out)) throw Malformed(std::string(what) + " is not UTF-8");
    return out;
  }
  Bytes block(size_t maxBytes, const char* what) {
    if (m_.maxIndex - m_.index < 4) throw Malformed(std::string(what) + " missing");
    const int32_t length = m_.read4Bytes();
    if (length < 0 || static_cast<size_t>(length) > maxBytes) throw Malformed(std::string(what) + " has a bad length");
    if (length > m_.maxIndex - m_.index) throw Malformed(std::string(what) + " runs past the body");
    return m_.readBytes(length);
  }
  // A field the game adds at the end; empty when the body ends before it.
  std::string optionalText(size_t maxBytes, const char* what) { return m_.index == m_.maxIndex ? std::string() : text(maxBytes, what); }
  // The request counter after the secret of a request that changes the
  // account; nullopt when the body ends before it (a game older than counters).
  std::optional<int64_t> optionalCounter() {
    if (m_.index == m_.maxIndex) return std::nullopt;
    if (m_.maxIndex - m_.index < 8) throw Malformed("request counter cut short");
    const int64_t counter = m_.read8Bytes();
    if (counter <= 0) throw Malformed("request counter " + std::to_string(counter) + " is not positive");
    return counter;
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

 private:
  Message& m_;
};

Reply status(int s) {
  Message m;
  m.writeByte(s);
  return {p::TRANSPORT_OK, m.returnBytes()};
}

Reply outcome(LeagueService::Outcome o) {
  switch (o) {
    case LeagueService::Outcome::Ok: return status(p::SUCCESS);
    case LeagueService::Outcome::Taken: return status(p::SPECIAL_ERROR);
    default: return status(p::ERROR);
  }
}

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
  Message request{Bytes(body)};
  const int code = request.read2Bytes();
  try {
    return dispatch(code, request, peer);
  } catch (const Malformed& e) {
    log_.write(logging::Level::Warning, "malformed " + std::to_string(code),
               peer + ": malformed request " + std::to_string(code) + ": " + e.what());
    return status(p::ERROR);
  } catch (const DbError& e) {
    log_.write(logging::Level::Error, "storage", peer + ": storage failed for request " + std::to_string(code) + ": " + e.what());
    return {p::TRANSPORT_FAILED, {}};
  } catch (const std::exception& e) {
    log_.write(logging::Level::Error, "failed", peer + ": request " + std::to_string(code) + " failed: " + e.what());
    return {p::TRANSPORT_FAILED, {}};
  }
}

bool RequestHandler::NeedsDatabase(const Bytes& body) {
  if (body.size() < 2) return false;
  switch ((body[0] << 8) | body[1]) {
    case p::GENERATE_NAMES:
    case p::CREATE_USER:
    case p::CREATE_NEW_LEAGUE:
    case p::APP_STARTED:
    case p::SYNC_STATS3:
    case p::UPDATE_USER_POINTS2:
    case p::NAME_CHANGE:
    case p::AD_REVENUE3:
    case p::TOURNAMENT_AD_REVENUE: return true;
    default: return false;
  }
}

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

Reply RequestHandler::replayed(const std::string& username, std::optional<int64_t> counter, int code, const std::string& peer) {
  // Once per kind of request and hour: a replay is somebody else's doing, and a flood of them says nothing more.
  refusals_.write(logging::Level::Warning, "replay " + std::to_string(code),
                  peer + ": refused request " + std::to_string(code) + " for " + quoted(username) + ": " +
                      (counter ? "request counter " + std::to_string(*counter) + " taken before or too old"
                               : "no request counter, and the account has sent one before"));
  return status(p::ERROR);
}

void RequestHandler::refused(const std::string& username, const std::string& secret, int code, const std::string& peer) {
  refusals_.write(logging::Level::Warning, "secret " + NormalName(username),
                  peer + ": refused request " + std::to_string(code) + " for " + quoted(username) + ": " +
                      (secret.empty() ? "no account secret" : "wrong account secret"));
}

Reply RequestHandler::dispatch(int code, Message& request, const std::string& peer) {
  Fields in(request);
  switch (code) {
    case p::GENERATE_NAMES: {
      in.end();
      const auto names = service_.suggestNames();
      Message m;
      m.writeByte(p::SUCCESS);
      m.write4Bytes(static_cast<int32_t>(names.size()));
      for (const auto& n : names) m.writeString(n);
      return {p::TRANSPORT_OK, m.returnBytes()};
    }
    case p::CREATE_USER: {
      const std::string device = in.text(MAX_DEVICE_ID_BYTES, "device id");
      const std::string name = in.text(MAX_NAME_BYTES, "username");
      // The game's claim on a new name, or its secret for a name it holds.
      const std::string proof = in.optionalText(MAX_SECRET_BYTES, "signup claim");
      in.end();
      if (!proof.empty() && proof.size() < MIN_CLAIM_BYTES) throw Malformed("signup claim of " + std::to_string(proof.size()) + " bytes is too short");
      std::string secret;
      const auto o = service_.createUser(device, name, &secret, addressOf(peer), proof);
      if (o != LeagueService::Outcome::Ok) {
        log_.write(logging::Level::Info, "create user", peer + ": CREATE_USER " + quoted(name) + ": " + outcomeName(o));
        return outcome(o);
      }
      // The secret follows the status, where a reader of the status alone never looks.
      Message m;
      m.writeByte(p::SUCCESS);
      m.writeString(secret);
      return {p::TRANSPORT_OK, m.returnBytes()};
    }
    case p::CREATE_NEW_LEAGUE: {
      const std::string name = in.text(MAX_NAME_BYTES, "username");
      const std::string title = in.text(MAX_TITLE_BYTES, "league title");
      const std::string secret = in.optionalText(MAX_SECRET_BYTES, "account secret");
      const auto counter = in.optionalCounter();
      in.end();
      if (!authorised(name, secret, code, peer)) return status(p::REFUSED);
      const auto o = service_.createNewLeague(name, title, counter);
      if (o == LeagueService::Outcome::Replayed) return replayed(name, counter, code, peer);
      if (o != LeagueService::Outcome::Ok) {
        log_.write(logging::Level::Info, "new league", peer + ": CREATE_NEW_LEAGUE " + quoted(name) + " " + quoted(title) + ": " + outcomeName(o));
      }
      return outcome(o);
    }
    case p::APP_STARTED: {
      const std::string device = in.text(MAX_DEVICE_ID_BYTES, "device id");
      const std::string name = in.text(MAX_NAME_BYTES, "username");
      const std::string token = in.text(MAX_PUSH_TOKEN_BYTES, "push token");
      // Sent by games that hold one; app starts are counted either way.
      in.optionalText(MAX_SECRET_BYTES, "account secret");
      in.end();
      if (!ValidDeviceId(device)) throw Malformed("bad device id");
      const auto issued = service_.appStarted(device, name, token, addressOf(peer));
      Message m;
      m.writeByte(p::SUCCESS);
      p::writeClassicParams(m, service_.settings().classic);
      // An account older than secrets gets its own after the parameters.
      if (issued) m.writeString(*issued);
      return {p::TRANSPORT_OK, m.returnBytes()};
    }
    case p::SYNC_STATS3: {
      const std::string name = in.text(MAX_NAME_BYTES, "username");
      const std::string variation = in.text(MAX_VARIATION_BYTES, "variation");
      const std::string secret = in.optionalText(MAX_SECRET_BYTES, "account secret");
      in.end();
      if (!ValidVariationId(variation)) throw Malformed("bad experiment variation " + quoted(variation));
      // The secret is checked in the standings' own look-up: this is the request the game sends most.
      LeagueService::Access access = LeagueService::Access::UnknownUser;
      auto standings = service_.standings(name, variation, &secret, &access);
      if (access == LeagueService::Access::Refused) {
        refused(name, secret, code, peer);
        return status(p::REFUSED);
      }
      if (!standings) {
        log_.write(logging::Level::Info, "unknown user", peer + ": SYNC_STATS3 for unknown user " + quoted(name));
        return status(p::REFUSED);
      }
      Message m;
      m.writeByte(p::SUCCESS);
      m.writeBytes(p::encodeStandings(*standings));
      return {p::TRANSPORT_OK, m.returnBytes()};
    }
    case p::UPDATE_USER_POINTS2: {
      Bytes block = in.block(3 + MAX_NAME_BYTES + 16, "points record");
      const std::string secret = in.optionalText(MAX_SECRET_BYTES, "account secret");
      const auto counter = in.optionalCounter();
      in.end();
      auto record = p::decodePointsRecord(std::move(block), pointsKey_);
      if (!record) {
        log_.write(logging::Level::Warning, "points key", peer + ": refused a points record that does not decipher with the points key");
        return status(p::ERROR);
      }
      if (!ValidUtf8(record->username)) throw Malformed("username in the points record is not UTF-8");
      if (!authorised(record->username, secret, code, peer)) return status(p::REFUSED);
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
    case p::NAME_CHANGE: {
      const std::string name = in.text(MAX_NAME_BYTES, "username");
      const std::string newName = in.text(MAX_NAME_BYTES, "new name");
      const std::string secret = in.optionalText(MAX_SECRET_BYTES, "account secret");
      const auto counter = in.optionalCounter();
      in.end();
      if (!authorised(name, secret, code, peer)) return status(p::REFUSED);
      const auto o = service_.changeName(name, newName, counter);
      if (o == LeagueService::Outcome::Replayed) return replayed(name, counter, code, peer);
      if (o != LeagueService::Outcome::Ok) {
        log_.write(logging::Level::Info, "name change", peer + ": NAME_CHANGE " + quoted(name) + " to " + quoted(newName) + ": " + outcomeName(o));
      }
      return outcome(o);
    }
    case p::AD_REVENUE3:
    case p::TOURNAMENT_AD_REVENUE: {
      const int experiment = in.byte("experiment");
      const int variation = in.byte("variation");
      const int android = in.twoBytes("platform");
      in.end();
      if (android > 1) throw Malformed("platform flag " + std::to_string(android));
      service_.recordAd(code == p::AD_REVENUE3 ? 0 : 1, experiment, variation, android, addressOf(peer));
      return status(p::SUCCESS);
    }
    case p::TOURNAMENT_PARAMS: {
      in.end();
      Message m;
      m.writeByte(p::SUCCESS);
      p::writeTournamentParams(m, service_.settings().tournament);
      return {p::TRANSPORT_OK, m.returnBytes()};
    }
    default:
      log_.write(logging::Level::Warning, "unknown code", peer + ": unknown request code " + std::to_string(code));
      return status(p::ERROR);
  }
}

}  // namespace lumi::server
