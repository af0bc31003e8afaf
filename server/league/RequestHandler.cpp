#include "league/RequestHandler.h"

#include <cstdio>
#include <stdexcept>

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
    return out;
  }
  Bytes block(size_t maxBytes, const char* what) {
    if (m_.maxIndex - m_.index < 4) throw Malformed(std::string(what) + " missing");
    const int32_t length = m_.read4Bytes();
    if (length < 0 || static_cast<size_t>(length) > maxBytes) throw Malformed(std::string(what) + " has a bad length");
    if (length > m_.maxIndex - m_.index) throw Malformed(std::string(what) + " runs past the body");
    return m_.readBytes(length);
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
  }
  return "?";
}

// Names are the player's choice; quote them in logs without line breaks.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text.substr(0, 64)) {
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + (text.size() > 64 ? "...\"" : "\"");
}

}  // namespace

Reply RequestHandler::handle(const Bytes& body, const std::string& peer) {
  if (body.size() < 2) {
    logging::warning(peer + ": request of " + std::to_string(body.size()) + " bytes has no code");
    return status(p::ERROR);
  }
  Message request{Bytes(body)};
  const int code = request.read2Bytes();
  try {
    return dispatch(code, request, peer);
  } catch (const Malformed& e) {
    logging::warning(peer + ": malformed request " + std::to_string(code) + ": " + e.what());
    return status(p::ERROR);
  } catch (const DbError& e) {
    logging::error(peer + ": storage failed for request " + std::to_string(code) + ": " + e.what());
    return {p::TRANSPORT_FAILED, {}};
  } catch (const std::exception& e) {
    logging::error(peer + ": request " + std::to_string(code) + " failed: " + e.what());
    return {p::TRANSPORT_FAILED, {}};
  }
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
      in.end();
      const auto o = service_.createUser(device, name);
      if (o != LeagueService::Outcome::Ok) logging::info(peer + ": CREATE_USER " + quoted(name) + ": " + outcomeName(o));
      return outcome(o);
    }
    case p::CREATE_NEW_LEAGUE: {
      const std::string name = in.text(MAX_NAME_BYTES, "username");
      const std::string title = in.text(MAX_TITLE_BYTES, "league title");
      in.end();
      const auto o = service_.createNewLeague(name, title);
      if (o != LeagueService::Outcome::Ok) logging::info(peer + ": CREATE_NEW_LEAGUE " + quoted(name) + ": " + outcomeName(o));
      return outcome(o);
    }
    case p::APP_STARTED: {
      const std::string device = in.text(MAX_DEVICE_ID_BYTES, "device id");
      const std::string name = in.text(MAX_NAME_BYTES, "username");
      const std::string token = in.text(MAX_PUSH_TOKEN_BYTES, "push token");
      in.end();
      if (!ValidDeviceId(device)) throw Malformed("bad device id");
      service_.appStarted(device, name, token);
      Message m;
      m.writeByte(p::SUCCESS);
      p::writeClassicParams(m, service_.settings().classic);
      return {p::TRANSPORT_OK, m.returnBytes()};
    }
    case p::SYNC_STATS3: {
      const std::string name = in.text(MAX_NAME_BYTES, "username");
      const std::string variation = in.text(MAX_VARIATION_BYTES, "variation");
      in.end();
      if (!ValidVariationId(variation)) throw Malformed("bad experiment variation " + quoted(variation));
      auto standings = service_.standings(name, variation);
      if (!standings) {
        logging::info(peer + ": SYNC_STATS3 for unknown user " + quoted(name));
        return status(p::ERROR);
      }
      Message m;
      m.writeByte(p::SUCCESS);
      m.writeBytes(p::encodeStandings(*standings));
      return {p::TRANSPORT_OK, m.returnBytes()};
    }
    case p::UPDATE_USER_POINTS2: {
      Bytes block = in.block(3 + MAX_NAME_BYTES + 16, "points record");
      in.end();
      auto record = p::decodePointsRecord(std::move(block), pointsKey_);
      if (!record) {
        logging::warning(peer + ": refused a points record that does not decipher with the points key");
        return status(p::ERROR);
      }
      switch (service_.updatePoints(*record)) {
        case LeagueService::PointsOutcome::Accepted:
        case LeagueService::PointsOutcome::Unchanged: return status(p::SUCCESS);
        case LeagueService::PointsOutcome::UnknownUser:
          logging::warning(peer + ": refused points for unknown user " + quoted(record->username));
          break;
        case LeagueService::PointsOutcome::WentDown:
          logging::warning(peer + ": refused a points total for " + quoted(record->username) + " that went down to " +
                           std::to_string(record->total));
          break;
        case LeagueService::PointsOutcome::Implausible:
          logging::warning(peer + ": refused an implausible jump of the points total for " + quoted(record->username) + " to " +
                           std::to_string(record->total));
          break;
      }
      return status(p::ERROR);
    }
    case p::NAME_CHANGE: {
      const std::string name = in.text(MAX_NAME_BYTES, "username");
      const std::string newName = in.text(MAX_NAME_BYTES, "new name");
      in.end();
      const auto o = service_.changeName(name, newName);
      if (o != LeagueService::Outcome::Ok) logging::info(peer + ": NAME_CHANGE " + quoted(name) + " to " + quoted(newName) + ": " + outcomeName(o));
      return outcome(o);
    }
    case p::AD_REVENUE3:
    case p::TOURNAMENT_AD_REVENUE: {
      const int experiment = in.byte("experiment");
      const int variation = in.byte("variation");
      const int android = in.twoBytes("platform");
      in.end();
      if (android > 1) throw Malformed("platform flag " + std::to_string(android));
      service_.recordAd(code == p::AD_REVENUE3 ? 0 : 1, experiment, variation, android);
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
      logging::warning(peer + ": unknown request code " + std::to_string(code));
      return status(p::ERROR);
  }
}

}  // namespace lumi::server
