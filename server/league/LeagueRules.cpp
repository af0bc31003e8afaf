/*
 * Decides which names, ids and points reports the league accepts, and makes up names and points
 * for simulated players. It keeps no game state and reads no clock: time and random generators
 * come in as arguments. Name checks and log escaping share one strict UTF-8 decoder, utf8Sequence,
 * whose code points ICU then classifies. A name from the game needs NormalName before ValidName,
 * which refuses forms other than NFC; NameKeys then yields the keys that look-alikes share. Where
 * ICU fails, normalising and key building carry on with the text they have.
 */
#include "league/LeagueRules.h"

#include "league/RateLimit.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace lumi::server {
namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when malformed.
size_t utf8Sequence(std::string_view s, size_t i, uint32_t* cp) {
  // The lead byte gives the length and the top bits, and each following byte adds six more. For
  // "é", C3 A9, the length is 2 and v goes from 3 to (3 << 6) | 0x29 = 0xE9. The output is written
  // only on success.
  const auto b0 = static_cast<uint8_t>(s[i]);
  size_t len = 0;
  uint32_t v = 0;
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    v = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    v = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    v = b0 & 0x07;
  } else {
    // Reached by a stray continuation byte (80 to BF) and by F8 to FF, which start no sequence.
    return 0;
  }
  // Must come before the loop, which reads up to s[i + len - 1].
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  static constexpr uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80, for example, decodes to 0 with length 2, below the minimum of 0x80, and is refused.
  // Without this, one character could be spelled in several ways and slip past comparisons.
  if (v < minimum[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}

// The SplitMix64 step: the same input gives the same output on every machine, with unsigned
// arithmetic that wraps by definition. BotPoints rests on it, so changing a constant changes the
// points of simulated players already in a league.
uint64_t mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result is at
// least 0 and always below 1, which BotPoints needs for its logarithm.
double unit(uint64_t bits) { return static_cast<double>(bits >> 11) * (1.0 / 9007199254740992.0); }

template <size_t N>
const char* pick(std::mt19937_64& random, const std::array<const char*, N>& words) {
  // The bounds are inclusive, hence N - 1; an empty list would wrap around to a huge index.
  return words[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

// The sizes of these lists are spelled out, so removing a word without lowering the 48 leaves a
// null pointer at the end that pick could return. The words are plain ASCII and short enough that
// the longest suggestion, 6 + 8 letters and 2 digits, stays within 24 characters.
constexpr std::array<const char*, 48> ADJECTIVES = {
    "Lucky", "Brave",  "Quiet", "Swift",  "Clever", "Bold",   "Calm",   "Sly",    "Witty",  "Jolly", "Keen",   "Merry",
    "Noble", "Rapid",  "Sharp", "Sunny",  "Wild",   "Cool",   "Daring", "Gentle", "Golden", "Happy", "Icy",    "Mighty",
    "Royal", "Silent", "Smart", "Steady", "Stormy", "Tricky", "Vivid",  "Zesty",  "Cosmic", "Dapper", "Fierce", "Frosty",
    "Grand", "Hidden", "Lively", "Lunar", "Mellow", "Nimble", "Plucky", "Rustic", "Silver", "Solar", "Velvet", "Wise"};
constexpr std::array<const char*, 48> NOUNS = {
    "Otter", "Falcon", "River",  "Ace",    "Bluff",  "Shark",  "Fox",    "Tiger",  "Raven",  "Wolf",   "Comet",  "Dealer",
    "Flush", "Badger", "Heron",  "Lynx",   "Panda",  "Puffin", "Whale",  "Dragon", "Knight", "Queen",  "King",   "Joker",
    "Chip",  "Dice",   "Owl",    "Eagle",  "Bear",   "Hawk",   "Moose",  "Koala",  "Gecko",  "Bison",  "Cobra",  "Mantis",
    "Pilot", "Ranger", "Wizard", "Sailor", "Rocket", "Meteor", "Voyager", "Maverick", "Pirate", "Captain", "Sphinx", "Viking"};
constexpr std::array<const char*, 48> FIRST_NAMES = {
    "Marta",  "Jonas",  "Sofia", "Liam",   "Emma",   "Noah",  "Olivia", "Lucas", "Mia",   "Leo",    "Ava",    "Hugo",
    "Chloe",  "Mateo",  "Zoe",   "Ethan",  "Lena",   "Oscar", "Nora",   "Felix", "Ines",  "Omar",   "Yuki",   "Ravi",
    "Anya",   "Diego",  "Elsa",  "Karim",  "Lucia",  "Pavel", "Sara",   "Tomas", "Vera",  "Wen",    "Aisha",  "Bruno",
    "Carmen", "Dmitri", "Farah", "Gianni", "Hannah", "Ivan",  "Julia",  "Kenji", "Laila", "Marco",  "Nadia",  "Pedro"};

}  // namespace

namespace {

// Characters a name may not hold: controls, format characters (zero-width and
// bidi controls among them), line and paragraph separators, everything
// Unicode calls invisible, and spaces other than U+0020.
bool forbiddenInName(UChar32 cp) {
  const int8_t type = u_charType(cp);
  if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
      type == U_SURROGATE) {
    return true;
  }
  if (u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || u_hasBinaryProperty(cp, UCHAR_BIDI_CONTROL)) return true;
  // Refuses the no-break space U+00A0 and the ideographic space U+3000, for example, which would
  // pass for an ordinary space on screen.
  return cp != ' ' && (u_isUWhiteSpace(cp) || type == U_SPACE_SEPARATOR);
}

// The game's emoji keyboard writes its pictures as these private-use characters.
constexpr UChar32 GAME_EMOJI_FIRST = 0xE000;
constexpr UChar32 GAME_EMOJI_LAST = 0xEA69;
// Longer runs of combining marks stack over neighbouring names; no script
// needs more after composition.
constexpr int MAX_MARKS_IN_A_ROW = 3;

// Characters that draw as nothing, or as anything: the braille blank, private
// use other than the game's emoji, and code points Unicode has not assigned.
bool unreadableInName(UChar32 cp) {
  // Unicode files the braille blank under symbols, so the category tests below would let it
  // through.
  if (cp == 0x2800) return true;
  const int8_t type = u_charType(cp);
  if (type == U_PRIVATE_USE_CHAR) return cp < GAME_EMOJI_FIRST || cp > GAME_EMOJI_LAST;
  // Depends on the Unicode version of the ICU library in use: a character newer than that counts
  // as unassigned and is refused.
  return type == U_UNASSIGNED;
}

bool combiningMark(UChar32 cp) {
  const int8_t type = u_charType(cp);
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// Must be escaped in a log line even though it is valid UTF-8.
bool unprintable(UChar32 cp) {
  // Wider than forbiddenInName in that it includes unassigned code points. Surrogates need no test
  // because utf8Sequence never yields them.
  const int8_t type = u_charType(cp);
  return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
         type == U_UNASSIGNED || u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         u_hasBinaryProperty(cp, UCHAR_BIDI_CONTROL) || (cp != ' ' && type == U_SPACE_SEPARATOR);
}

bool validUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    const size_t len = utf8Sequence(s, i, &cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

const icu::Normalizer2* nfc() {
  UErrorCode status = U_ZERO_ERROR;
  // ICU owns this shared instance; it must not be deleted.
  const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
  return U_SUCCESS(status) ? n : nullptr;
}

icu::UnicodeString unicode(std::string_view s) {
  // fromUTF8 does not fail on malformed bytes but puts U+FFFD in their place, so callers that must
  // keep such input unchanged check it first.
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// One checker per thread: cheap to keep, and never shared while in use.
USpoofChecker* spoofChecker() {
  struct Holder {
    USpoofChecker* checker = nullptr;
    Holder() {
      UErrorCode status = U_ZERO_ERROR;
      checker = uspoof_open(&status);
      if (U_FAILURE(status)) checker = nullptr;
    }
    ~Holder() {
      if (checker != nullptr) uspoof_close(checker);
    }
  };
  // Opened on a thread's first use and closed when the thread ends. A failed open is not tried
  // again on that thread; skeletonOf then returns its input.
  thread_local Holder holder;
  return holder.checker;
}

}  // namespace

bool ValidUtf8(std::string_view text) { return validUtf8(text); }

std::string NormalName(std::string_view name) {
  // Composing can shorten a name ("e" plus U+0301 is 3 bytes, "é" is 2), so input up to twice the
  // limit is still normalised. Longer input comes back as it is, and ValidName refuses it for its
  // size.
  if (name.size() > MAX_NAME_BYTES * 2 || !validUtf8(name)) return std::string(name);
  const icu::Normalizer2* n = nfc();
  if (n == nullptr) return std::string(name);
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text = unicode(name);
  if (n->isNormalized(text, status) && U_SUCCESS(status)) return std::string(name);
  // ICU calls do nothing when handed a failed status, so an error from isNormalized must not carry
  // over.
  status = U_ZERO_ERROR;
  const icu::UnicodeString normal = n->normalize(text, status);
  if (U_FAILURE(status)) return std::string(name);
  std::string out;
  normal.toUTF8String(out);
  return out;
}

bool ValidName(std::string_view name, std::string* why) {
  auto refuse = [&](const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  // Checked first, so the loop below never walks more than 96 bytes. The limit in characters can
  // only be applied after decoding.
  if (name.size() > MAX_NAME_BYTES) return refuse("too long");
  // chars counts all code points, bases those that are not combining marks, and marks the current
  // run of marks. The upper limit applies to chars and the lower one to bases, so a letter with
  // two marks is not a name of three characters.
  size_t chars = 0, bases = 0;
  int marks = 0;
  UChar32 previous = 0;
  for (size_t i = 0; i < name.size();) {
    uint32_t cp = 0;
    const size_t len = utf8Sequence(name, i, &cp);
    if (len == 0) return refuse("not UTF-8");
    const auto c = static_cast<UChar32>(cp);
    if (forbiddenInName(c)) return refuse(u_charType(c) == U_CONTROL_CHAR ? "control character" : "invisible character");
    if (unreadableInName(c)) return refuse("blank, private-use or unassigned character");
    if (c == ' ' && previous == ' ') return refuse("two spaces in a row");
    if (combiningMark(c)) {
      if (chars == 0) return refuse("starts with a combining mark");
      // A third mark in a row passes and a fourth is refused; any base character starts the count
      // again.
      if (++marks > MAX_MARKS_IN_A_ROW) return refuse("too many combining marks in a row");
    } else {
      ++bases;
      marks = 0;
    }
    previous = c;
    i += len;
    ++chars;
  }
  if (chars > MAX_NAME_CHARS) return refuse("too long");
  if (bases < MIN_NAME_CHARS) return refuse("too short");
  // front() and back() need a non-empty name, which the check on bases above guarantees.
  if (name.front() == ' ' || name.back() == ' ') return refuse("space at an end");
  // Refuses a decomposed name instead of repairing it, so that what is stored has one spelling.
  if (NormalName(name) != name) return refuse("not in NFC");
  return true;
}

namespace {

const icu::Normalizer2* nfkc() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFKCInstance(status);
  return U_SUCCESS(status) ? n : nullptr;
}

icu::UnicodeString skeletonOf(const icu::UnicodeString& text) {
  USpoofChecker* checker = spoofChecker();
  if (checker == nullptr) return text;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString skeleton;
  uspoof_getSkeletonUnicodeString(checker, 0, text, skeleton, &status);
  // A skeleton is meant for comparing only, never for display. On failure the text stands for
  // itself, so equal names still meet but look-alikes may not.
  return U_SUCCESS(status) ? skeleton : text;
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::vector<std::string> NameKeys(std::string_view name) {
  // Starting from NFC gives the composed and the decomposed spelling of a name the same keys.
  icu::UnicodeString text = unicode(NormalName(name));
  // Compatibility forms first: fullwidth, mathematical and superscript
  // letters and digits, halfwidth katakana are their plain selves.
  if (const icu::Normalizer2* n = nfkc(); n != nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString plain = n->normalize(text, status);
    if (U_SUCCESS(status)) text = plain;
  }
  // Case first, then look-alikes: "ALICE" is "alice".
  std::string caseless = utf8(skeletonOf(icu::UnicodeString(text).foldCase()));
  // Look-alikes first, then case: a capital I is an l and a 0 an O before
  // either loses its case, which folding first would hide.
  std::string shapes = utf8(skeletonOf(skeletonOf(text).foldCase()));
  std::vector<std::string> keys{std::move(caseless)};
  // Compares with keys[0] because caseless has been moved from. Most plain names yield the same
  // key twice, and one copy is enough.
  if (shapes != keys[0]) keys.push_back(std::move(shapes));
  return keys;
}

std::string NameKey(std::string_view name) { return NameKeys(name).front(); }

std::string EscapeForLog(std::string_view text, size_t maxBytes) {
  std::string out;
  const size_t end = std::min(text.size(), maxBytes);
  char buf[16];
  for (size_t i = 0; i < end;) {
    uint32_t cp = 0;
    const size_t len = utf8Sequence(text, i, &cp);
    // A character that straddles the cut is treated like a malformed one. With a limit of 64 and
    // "é" starting at byte 63, only \xc3 is written, followed by the dots.
    if (len == 0 || i + len > end) {
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(static_cast<uint8_t>(text[i])));
      out += buf;
      ++i;
      continue;
    }
    // Escaping the quote lets the text stand between quotes in a log line; escaping the backslash
    // keeps typed text like \x41 distinct from a real escape.
    if (cp == '"' || cp == '\\') {
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(cp));
      out += buf;
    } else if (unprintable(static_cast<UChar32>(cp))) {
      std::snprintf(buf, sizeof buf, "\\u{%04X}", static_cast<unsigned>(cp));
      out += buf;
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  if (text.size() > maxBytes) out += "...";
  return out;
}

bool ValidDeviceId(std::string_view id) {
  if (id.size() < 4 || id.size() > MAX_DEVICE_ID_BYTES) return false;
  for (char c : id) {
    // Leaves visible ASCII without the space. Bytes from 0x80 up fail whether char is signed
    // (negative, so below 0x20) or unsigned (above 0x7F).
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

bool ValidVariationId(std::string_view id) {
  if (id.size() > MAX_VARIATION_BYTES) return false;
  const size_t underscore = id.find('_');
  if (underscore == std::string_view::npos || underscore == 0 || underscore + 1 == id.size()) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    // A second underscore fails here because only the first is exempt: "41_2" passes, "4_1_2" does
    // not.
    if (i != underscore && (id[i] < '0' || id[i] > '9')) return false;
  }
  return true;
}

int64_t BotPoints(uint64_t seed, int titleStep, int64_t elapsedSeconds) {
  if (elapsedSeconds <= 0) return 0;
  // Four draws fixed for the player: a sets the share of hours, b and c the earning rate, d
  // whether the first hour starts in play.
  const uint64_t a = mix(seed), b = mix(a), c = mix(b), d = mix(c);
  // Share of the league's hours at the tables: most play a little, some a lot.
  const double u = unit(a);
  // Squaring u pushes most players towards the low end: u = 0.5 gives 0.11, and the share stays
  // below 0.35.
  const double share = 0.03 + 0.32 * u * u;
  // Points per playing hour: log-normal around a rate that grows with the step.
  const double gauss = std::sqrt(-2.0 * std::log(1.0 - unit(b))) * std::cos(6.283185307179586 * unit(c));
  const int step = titleStep < 1 ? 1 : (titleStep > 15 ? 15 : titleStep);
  // Each step multiplies the rate by 1.6: at step 3 with gauss 0 it is 900 * 2.56 = 2304 points
  // per hour.
  const double perHour = 900.0 * std::pow(1.6, step - 1) * std::exp(0.7 * gauss);
  // Sessions: a playing hour is followed by another with probability 1 - stop;
  // start is chosen so that the long-run share of playing hours is `share`.
  const double stop = 0.45;
  // In the long run the playing share is start / (start + stop). For a share of 0.11, start is
  // about 0.0556, and 0.0556 / 0.5056 gives 0.11 back.
  const double start = share * stop / (1.0 - share);
  bool playing = unit(d) < share;
  const int64_t hours = elapsedSeconds / 3600;
  const double partial = static_cast<double>(elapsedSeconds % 3600) / 3600.0;
  double total = 0;
  // The last pass is the hour under way: 5400 seconds give hours = 1 and partial = 0.5, so hour 0
  // counts in full and hour 1 by half.
  for (int64_t h = 0; h <= hours; ++h) {
    // Draws depend only on the seed and the hour's number, so a later call replays the same hours
    // and adds to them. That is what keeps the total from ever going down.
    const uint64_t r = mix(seed ^ (static_cast<uint64_t>(h) * 0xD1B54A32D192ED03ULL));
    const double turn = unit(r);
    playing = playing ? turn >= stop : turn < start;
    if (!playing) continue;
    // Between 0.2 and 1.8 times the player's rate, 1.0 on average. It takes a second draw because
    // r has already decided whether the hour is played.
    const double earned = perHour * (0.2 + 1.6 * unit(mix(r)));
    total += h < hours ? earned : earned * partial;
  }
  return static_cast<int64_t>(total);
}

PointsVerdict JudgePoints(int64_t stored, int64_t tokens, int64_t tokensAt, int64_t reported, int64_t now, const PointsLimits& limits,
                          int64_t* tokensLeft) {
  // Neither of these two verdicts touches the bucket or writes tokensLeft, so the caller has a new
  // balance to store only on Accept.
  if (reported == stored) return PointsVerdict::Unchanged;
  if (reported < stored) return PointsVerdict::WentDown;
  // Both totals are at least 0 here, so the difference cannot overflow.
  const int64_t delta = reported - (stored < 0 ? 0 : stored);
  const int64_t left = SpendFromBucket(tokens, tokensAt, now, limits.maxJump, limits.maxPerSecond, delta);
  // A negative balance means the bucket cannot cover the gain; the report is refused whole, not
  // cut down to what would fit.
  if (left < 0) return PointsVerdict::Implausible;
  if (tokensLeft != nullptr) *tokensLeft = left;
  return PointsVerdict::Accept;
}

std::string SuggestedName(std::mt19937_64& random) {
  std::string name = std::string(pick(random, ADJECTIVES)) + pick(random, NOUNS);
  // Half of the suggestions get a number from 10 to 99. Whether the name is still free is not
  // checked here, so a caller that needs a unique one must look it up.
  if (std::uniform_int_distribution<int>(0, 1)(random) == 1) name += std::to_string(std::uniform_int_distribution<int>(10, 99)(random));
  return name;
}

std::string SimulatedPlayerName(std::mt19937_64& random) {
  std::string name = pick(random, FIRST_NAMES);
  // Four endings with equal chances: a number from 1 to 99, a capital letter, a noun, or a number
  // from 1960 to 2005. Duplicates are possible here too.
  switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0: name += std::to_string(std::uniform_int_distribution<int>(1, 99)(random)); break;
    case 1: name += static_cast<char>('A' + std::uniform_int_distribution<int>(0, 25)(random)); break;
    case 2: name += pick(random, NOUNS); break;
    default: name += std::to_string(std::uniform_int_distribution<int>(1960, 2005)(random)); break;
  }
  return name;
}

}  // namespace lumi::server
