#pragma once
// The tables' opponents made by a function (a test's script or a fixed bot),
// provided to the session in place of the levels' own.
#include <functional>
#include <memory>
#include <utility>

#include "engine/OpponentBot.h"
#include "lobby/Tables.h"
#include "platform/Session.h"

namespace lumi::test {

class TableBotsOf final : public TableBots {
 public:
  explicit TableBotsOf(std::function<std::unique_ptr<OpponentBot>(int)> make) : make_(std::move(make)) {}
  std::unique_ptr<OpponentBot> botForLevel(int level) override { return make_(level); }

 private:
  std::function<std::unique_ptr<OpponentBot>(int)> make_;
};

}  // namespace lumi::test
