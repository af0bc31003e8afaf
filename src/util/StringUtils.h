#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

class StringUtils {
 public:
  // Short chip and points texts: 9999, 12.9k, 250k, 1.2M (truncated, never rounded).
  static std::string NumericAbbreviation(int64_t n);
  // 1st, 2nd, 3rd, 4th, 11th, 21st; zero and negatives stay plain numbers.
  static std::string RankString(int32_t rank);
  // Replaces every \uXXXX escape by the UTF-8 form of that code point.
  static std::string DecodeUTF8(std::string_view text);
  static std::vector<std::string> SplitByLines(std::string_view text);
  static std::vector<std::string> splitBySpace(std::string_view line);
  static std::vector<std::string> splitByChar(std::string_view line, char separator);
  static bool isNumber(std::string_view text);
  static int32_t toInt(std::string_view text, int32_t fallback);
  static float toFloat(std::string_view text, float fallback);

  // Appends the UTF-8 encoding of one code point.
  static void appendUtf8(std::string& out, uint32_t codePoint);
};

}  // namespace lumi
