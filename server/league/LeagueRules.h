#pragma once
// The league's pure rules: what a name may be, how names collide, how a
// simulated player's points grow, and which points reports are believable.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace lumi::server {

// Usernames and display names: valid UTF-8 of 3 to 24 characters in NFC, no
// control, invisible or direction-changing characters, no space other than
// U+0020, none at either end and never two in a row, no blank (U+2800),
// private-use (but for the game's emoji, U+E000 to U+EA69) or unassigned
// characters, at most 3 combining marks in a row, and at least 3 characters
// that are not combining marks.
constexpr size_t MIN_NAME_CHARS = 3;
constexpr size_t MAX_NAME_CHARS = 24;
constexpr size_t MAX_NAME_BYTES = MAX_NAME_CHARS * 4;
// Fields the game sends that are not names.
constexpr size_t MAX_DEVICE_ID_BYTES = 128;
constexpr size_t MAX_TITLE_BYTES = 64;
constexpr size_t MAX_PUSH_TOKEN_BYTES = 512;
constexpr size_t MAX_VARIATION_BYTES = 16;

bool ValidName(std::string_view name, std::string* why = nullptr);
// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool ValidUtf8(std::string_view text);
// The NFC form of a name as the game sent it; invalid UTF-8 comes back as it is
// (and is then refused by ValidName or matches no one).
std::string NormalName(std::string_view name);
// Names that look alike collide: each name has one or two keys, the
// confusable skeleton of its NFKC form taken after case folding and before
// it, and two names collide when any of their keys meet. So "Alice", "ALICE",
// "AIice" (a capital I), a Cyrillic "а", fullwidth or mathematical letters
// all meet, and so do "B0b" and "BOB".
std::vector<std::string> NameKeys(std::string_view name);
// The first of NameKeys.
std::string NameKey(std::string_view name);
// The text with every character that is not plainly printable escaped
// (\x.. for bytes that are not UTF-8, \u{...} for control, format, line and
// paragraph separators, invisible and bidi control characters), cut at maxBytes.
std::string EscapeForLog(std::string_view text, size_t maxBytes = 64);
bool ValidDeviceId(std::string_view id);
// "<experiment>_<variation>", as in "41_2".
bool ValidVariationId(std::string_view id);

// A simulated player's league points after `elapsed` seconds of its league:
// hours at the tables come in sessions, each hour earns around a rate that
// depends on the player (some barely play, a few play a lot) and grows with
// the league's step (1 lowest to 15). Never decreases as elapsed grows, and
// depends only on its arguments.
int64_t BotPoints(uint64_t seed, int titleStep, int64_t elapsedSeconds);

// A token bucket per account, across reports: it holds at most maxJump (a big
// pot, a doubling ad at once) and fills at maxPerSecond.
struct PointsLimits {
  int64_t maxJump = 100000000;
  int64_t maxPerSecond = 1000000;
};
enum class PointsVerdict { Accept, Unchanged, WentDown, Implausible };
// tokens: what the bucket held at tokensAt (-1 for full). On Accept,
// *tokensLeft receives what it holds after this report.
PointsVerdict JudgePoints(int64_t stored, int64_t tokens, int64_t tokensAt, int64_t reported, int64_t now, const PointsLimits& limits,
                          int64_t* tokensLeft);

// Readable names: suggestions for a signup ("LuckyOtter", "BraveRiver42")
// and the simulated players' ("Marta77", "JonasK").
std::string SuggestedName(std::mt19937_64& random);
std::string SimulatedPlayerName(std::mt19937_64& random);

}  // namespace lumi::server
