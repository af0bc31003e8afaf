#pragma once
// The league's pure rules: what a name may be, how names collide, how a
// simulated player's points grow, and which points reports are believable.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace lumi::server {

// Usernames and display names: valid UTF-8 of 3 to 24 characters, no control
// characters, no space at either end.
constexpr size_t MIN_NAME_CHARS = 3;
constexpr size_t MAX_NAME_CHARS = 24;
constexpr size_t MAX_NAME_BYTES = MAX_NAME_CHARS * 4;
// Fields the game sends that are not names.
constexpr size_t MAX_DEVICE_ID_BYTES = 128;
constexpr size_t MAX_TITLE_BYTES = 64;
constexpr size_t MAX_PUSH_TOKEN_BYTES = 512;
constexpr size_t MAX_VARIATION_BYTES = 16;

bool ValidName(std::string_view name, std::string* why = nullptr);
// Names that differ only in ASCII case collide.
std::string NameKey(std::string_view name);
bool ValidDeviceId(std::string_view id);
// "<experiment>_<variation>", as in "41_2".
bool ValidVariationId(std::string_view id);

// A simulated player's league points after `elapsed` seconds of its league:
// hours at the tables come in sessions, each hour earns around a rate that
// depends on the player (some barely play, a few play a lot) and grows with
// the league's step (1 lowest to 15). Never decreases as elapsed grows, and
// depends only on its arguments.
int64_t BotPoints(uint64_t seed, int titleStep, int64_t elapsedSeconds);

struct PointsLimits {
  // A single report may add this much at once (a big pot, a doubling ad)...
  int64_t maxJump = 100000000;
  // ...plus this much per second since the last accepted report.
  int64_t maxPerSecond = 1000000;
};
enum class PointsVerdict { Accept, Unchanged, WentDown, Implausible };
PointsVerdict JudgePoints(int64_t stored, int64_t storedAt, int64_t reported, int64_t now, const PointsLimits& limits);

// Readable names: suggestions for a signup ("LuckyOtter", "BraveRiver42")
// and the simulated players' ("Marta77", "JonasK").
std::string SuggestedName(std::mt19937_64& random);
std::string SimulatedPlayerName(std::mt19937_64& random);

}  // namespace lumi::server
