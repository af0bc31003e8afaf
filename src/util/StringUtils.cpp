/*
 * Formats numbers for display, splits text into lines or pieces, and parses numbers without
 * throwing. Both piece splitters run the same two steps: cut drops the separators and empty
 * pieces, then joinDecimalRuns glues back decimals whose point stood apart. The parsers hand back
 * the caller's fallback whenever the whole trimmed text is not one number. Everything is stateless
 * and works on bytes, not characters.
 */
#include "util/StringUtils.h"

#include <cctype>
#include <charconv>

namespace lumi {

// Integer division truncates: 12999 gives 12 and (129 % 10) = 9, so 12.9k. Negative numbers take
// the first branch and are printed in full.
std::string StringUtils::NumericAbbreviation(int64_t n) {
  if (n <= 9999) return std::to_string(n);
  if (n <= 99999) return std::to_string(n / 1000) + "." + std::to_string((n / 100) % 10) + "k";
  if (n <= 999999) return std::to_string(n / 1000) + "k";
  return std::to_string(n / 1000000) + "." + std::to_string((n / 100000) % 10) + "M";
}

std::string StringUtils::RankString(int32_t rank) {
  std::string s = std::to_string(rank);
  if (rank <= 0) return s;
  // The last two digits are tested first, because 111 ends in 1 yet takes "th", while 121 takes
  // "st".
  const int32_t mod100 = rank % 100;
  if (mod100 >= 11 && mod100 <= 13) return s + "th";
  switch (rank % 10) {
    case 1: return s + "st";
    case 2: return s + "nd";
    case 3: return s + "rd";
    default: return s + "th";
  }
}

// The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
void StringUtils::appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The cast matters: the <cctype> functions are undefined for negative values, which bytes above
// 0x7F can be as plain char.
bool isAsciiAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Returns a view into the caller's characters, so it lives no longer than they do.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Turns the pieces "3", ".", "5" into "3.5". Walking from the back means an erase only shifts
// pieces already visited.
std::vector<std::string> joinDecimalRuns(std::vector<std::string> pieces) {
  for (int i = static_cast<int>(pieces.size()) - 3; i >= 0; --i) {
    const auto at = static_cast<size_t>(i);
    // With five pieces, a join at 2 leaves three, so at 1 there is no longer a third piece to look
    // at.
    if (at + 2 >= pieces.size()) continue;  // a join above shortened the list
    if (StringUtils::isNumber(pieces[at]) && pieces[at + 1] == "." && StringUtils::isNumber(pieces[at + 2])) {
      pieces[at] = pieces[at] + "." + pieces[at + 2];
      pieces.erase(pieces.begin() + i + 1, pieces.begin() + i + 3);
    }
  }
  return pieces;
}

std::vector<std::string> cut(std::string_view line, char separator, bool lower) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // The last piece ends at the text's end, which sets start to size + 1 and stops the loop.
  while (start <= line.size()) {
    size_t end = line.find(separator, start);
    if (end == std::string_view::npos) end = line.size();
    if (end > start) {
      std::string piece(line.substr(start, end - start));
      if (lower) {
        for (char& c : piece) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      pieces.push_back(std::move(piece));
    }
    start = end + 1;
  }
  return pieces;
}

}  // namespace

std::string StringUtils::DecodeUTF8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\\' && i + 5 < text.size() && text[i + 1] == 'u' && isAsciiAlnum(text[i + 2]) &&
        isAsciiAlnum(text[i + 3]) && isAsciiAlnum(text[i + 4]) && isAsciiAlnum(text[i + 5])) {
      uint32_t cp = 0;
      bool hex = true;
      for (size_t k = 2; k < 6; ++k) {
        const int v = hexValue(text[i + k]);
        if (v < 0) hex = false;
        cp = cp * 16 + static_cast<uint32_t>(v < 0 ? 0 : v);
      }
      // Only hexadecimal escapes name a character; anything else is left as written.
      if (hex) {
        appendUtf8(out, cp);
        i += 6;
        continue;
      }
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

// Gives at least one line: empty text yields one empty line, and a final newline yields an empty
// last line. A carriage return is dropped only just before a newline.
std::vector<std::string> StringUtils::SplitByLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      size_t end = i;
      if (end > start && text[end - 1] == '\r') --end;
      lines.emplace_back(text.substr(start, end - start));
      start = i + 1;
    }
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

// Lowercases the pieces, unlike splitByChar, which keeps their case.
std::vector<std::string> StringUtils::splitBySpace(std::string_view line) { return joinDecimalRuns(cut(line, ' ', true)); }

std::vector<std::string> StringUtils::splitByChar(std::string_view line, char separator) {
  return joinDecimalRuns(cut(line, separator, false));
}

// Checks characters, not form: at most one point and one minus, wherever they stand, and empty
// text passes.
bool StringUtils::isNumber(std::string_view text) {
  int points = 0;
  int minus = 0;
  for (char c : text) {
    if (c == '.') {
      if (++points > 1) return false;
    } else if (c == '-') {
      if (++minus > 1) return false;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

int32_t StringUtils::toInt(std::string_view text, int32_t fallback) {
  std::string_view s = trimmed(text);
  // from_chars does not accept a leading plus, so it is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return fallback;
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Stopping before the end counts as failure, so "12a" gives the fallback, as does a value
  // outside the int32_t range.
  if (ec != std::errc() || ptr != s.data() + s.size()) return fallback;
  return value;
}

float StringUtils::toFloat(std::string_view text, float fallback) {
  std::string_view s = trimmed(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return fallback;
  float value = 0;
  // from_chars is locale-independent: data files always use a point.
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || ptr != s.data() + s.size()) return fallback;
  return value;
}

}  // namespace lumi
