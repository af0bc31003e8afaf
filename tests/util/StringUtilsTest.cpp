/*
 * Runs the StringUtils helpers over small tables of input and expected text, with many rows chosen
 * at an edge such as 9999 against 10000. The parsing helpers report bad input by returning the
 * caller's default, so those tests pass a default that differs from any partly parsed value.
 */
#include <gtest/gtest.h>

#include "util/StringUtils.h"

namespace lumi {
namespace {

using Strings = std::vector<std::string>;

TEST(StringUtils, NumericAbbreviation) {
  // Digits are cut, not rounded: 12999 gives 12.9k. Thousands lose their decimal from 100000 on,
  // millions keep it, and negative numbers stay as they are.
  const std::pair<int64_t, const char*> cases[] = {
      {-25000, "-25000"}, {0, "0"},         {9999, "9999"},     {10000, "10.0k"},   {12999, "12.9k"},
      {99999, "99.9k"},   {100000, "100k"}, {250500, "250k"},   {999999, "999k"},   {1000000, "1.0M"},
      {1250000, "1.2M"},  {12345678, "12.3M"}, {5000000000LL, "5000.0M"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(StringUtils::NumericAbbreviation(n), text) << n;
}

TEST(StringUtils, RankString) {
  // 11, 12 and 13 take "th" despite their last digit, also after a hundred; zero and negative
  // ranks get no suffix.
  const std::pair<int, const char*> cases[] = {{-3, "-3"}, {0, "0"},      {1, "1st"},    {2, "2nd"},    {3, "3rd"},
                                               {4, "4th"}, {11, "11th"},  {12, "12th"},  {13, "13th"},  {21, "21st"},
                                               {22, "22nd"}, {101, "101st"}, {111, "111th"}, {112, "112th"}};
  for (const auto& [r, text] : cases) EXPECT_EQ(StringUtils::RankString(r), text) << r;
}

TEST(StringUtils, DecodeUTF8) {
  // The expected literal is split because "b" is a hexadecimal digit and would otherwise be read
  // as part of the \xA9 escape.
  EXPECT_EQ(StringUtils::DecodeUTF8("a\\u00e9b"), "a\xC3\xA9" "b");
  EXPECT_EQ(StringUtils::DecodeUTF8("\\u2660\\u0041"), "\xE2\x99\xA0" "A");
  EXPECT_EQ(StringUtils::DecodeUTF8("\\u00"), "\\u00");        // too short
  EXPECT_EQ(StringUtils::DecodeUTF8("\\uzzzz"), "\\uzzzz");    // not hexadecimal
  EXPECT_EQ(StringUtils::DecodeUTF8("plain"), "plain");
}

TEST(StringUtils, SplitByLinesKeepsEmptyLines) {
  EXPECT_EQ(StringUtils::SplitByLines("a\r\nb\n\nc"), (Strings{"a", "b", "", "c"}));
  // A closing line break leaves one more, empty, line.
  EXPECT_EQ(StringUtils::SplitByLines("a\n"), (Strings{"a", ""}));
  EXPECT_EQ(StringUtils::SplitByLines(""), (Strings{""}));
}

TEST(StringUtils, SplittingDropsEmptiesAndJoinsDecimals) {
  EXPECT_EQ(StringUtils::splitByChar("0.5\t\t0.25", '\t'), (Strings{"0.5", "0.25"}));
  EXPECT_EQ(StringUtils::splitBySpace("Grinning  Face"), (Strings{"grinning", "face"}));
  // splitBySpace also lowers the case and glues numbers back together around a lone dot.
  EXPECT_EQ(StringUtils::splitBySpace("version 1 . 5 of 2 . 0 . 1"), (Strings{"version", "1.5", "of", "2.0.1"}));
  EXPECT_EQ(StringUtils::splitByChar("a,,b,", ','), (Strings{"a", "b"}));
  EXPECT_TRUE(StringUtils::splitBySpace("   ").empty());
}

TEST(StringUtils, IsNumber) {
  // This tests the characters, not whether a value can be parsed: the empty string, "." and "3-"
  // pass too.
  for (const char* yes : {"", ".", "-", "12", "-1.5", "1.", "3-"}) EXPECT_TRUE(StringUtils::isNumber(yes)) << yes;
  for (const char* no : {"1.2.3", "--1", "1e5", "a", " 1"}) EXPECT_FALSE(StringUtils::isNumber(no)) << no;
}

TEST(StringUtils, ParsingFallsBackToTheDefault) {
  EXPECT_EQ(StringUtils::toInt("42", -1), 42);
  EXPECT_EQ(StringUtils::toInt(" -7 ", 0), -7);
  EXPECT_EQ(StringUtils::toInt("+3", 0), 3);
  EXPECT_EQ(StringUtils::toInt("12x", -1), -1);
  EXPECT_EQ(StringUtils::toInt("", -1), -1);
  // Too large for a 32-bit int, so the default comes back, not a clamped value.
  EXPECT_EQ(StringUtils::toInt("99999999999", -1), -1);
  EXPECT_FLOAT_EQ(StringUtils::toFloat("0.25", -1), 0.25f);
  EXPECT_FLOAT_EQ(StringUtils::toFloat("1e2", -1), 100.0f);
  EXPECT_FLOAT_EQ(StringUtils::toFloat("abc", -1), -1.0f);
  EXPECT_FLOAT_EQ(StringUtils::toFloat("0,5", -1), -1.0f);
}

}  // namespace
}  // namespace lumi
