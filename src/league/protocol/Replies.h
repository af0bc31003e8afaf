#pragma once
// The replies the game reads field by field, one struct each, written by the
// server and read by the game. Each body starts with its status byte.
#include <cstddef>
#include <string>
#include <vector>

#include "league/protocol/LeagueProtocol.h"
#include "util/Message.h"

namespace lumi::protocol {

// GENERATE_NAMES: a count, then that many names.
struct SuggestedNamesReply {
  std::vector<std::string> names;
  // With SUCCESS first.
  Bytes encode() const;
  // Reads after the status byte; keeps at most `most` names and reads no
  // further, so a longer list than the game shows costs nothing.
  static SuggestedNamesReply decode(Message& reply, size_t most);
};

// CREATE_USER on success: the account's secret after the status, where a
// reader of the status alone never looks. A server of the plain layout sends none.
struct CreateUserReply {
  std::string secret;
  Bytes encode() const;
  // Reads after the status byte; an empty secret when none follows.
  static CreateUserReply decode(Message& reply);
};

// A string at the end of a reply that the plain layout lacks (the secret
// after CREATE_USER's status or after APP_STARTED's parameters); empty when
// the reply ends before it.
std::string readTrailingText(Message& reply);

}  // namespace lumi::protocol
