#include "Foundation/Util/NumberParser.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <stdexcept>
#include <string>

TEST(ParseDouble, Table)
{
  struct Case {
    const char *text;
    std::optional<double> expected;
  };

  const Case cases[] = {
    {"12.5", 12.5},
    {"-0.25", -0.25},
    {"+3", 3},
    {".5", 0.5},
    {"5.", 5},
    {"5", 5},
    {"0.1", 0.1},
    {"123.456", 123.456},
    {"-123.456789", -123.456789},
    {"47.123456789012345678", 47.123456789012345678},
    {"18446744073709551615", 18446744073709551615.0},
    {".", 0},
    {"-.", 0},
    {"", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"1e3", std::nullopt},
    {"1,5", std::nullopt},
    {" 1.5", std::nullopt},
    {"1.5 ", std::nullopt},
    {"--1", std::nullopt},
    {"1.-5", std::nullopt},
    {"1..5", std::nullopt},
    {"nan", std::nullopt},
    {"inf", std::nullopt},
    {"-inf", std::nullopt},
    {"0x10", std::nullopt},
    {"123456789012345678901", std::nullopt}, // 21 digits
    {"18446744073709551616", std::nullopt},  // beyond 64 bits
    {"1.123456789012345678901", std::nullopt}, // fraction beyond 64 bits
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = ParseDouble(c.text);
    ASSERT_EQ(result.has_value(), c.expected.has_value());
    if (c.expected) {
      /* exactly the correctly rounded value, not merely close */
      EXPECT_EQ(*result, *c.expected);
    }
  }
}

TEST(ParseDouble, UsesOnlyTheView)
{
  const std::string text = "12.34567";
  EXPECT_EQ(ParseDouble(std::string_view{text}.substr(0, 4)), 12.3);
}

TEST(ParseDouble, IndependentOfLocale)
{
  const char *const locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8",
                                 "de_DE", "nl_NL.UTF-8"};
  const char *found = nullptr;
  for (const char *l : locales)
    if (setlocale(LC_NUMERIC, l) != nullptr) {
      found = l;
      break;
    }

  if (found == nullptr)
    GTEST_SKIP() << "no comma-decimal locale on this machine";

  EXPECT_EQ(ParseDouble("12.5"), 12.5);
  EXPECT_FALSE(ParseDouble("12,5"));
  EXPECT_EQ(ParseDoubleStrict("12.5"), 12.5);
  EXPECT_FALSE(ParseDoubleStrict("12,5"));
  setlocale(LC_NUMERIC, "C");
}

TEST(ParseUnsigned, Table)
{
  struct Case {
    const char *text;
    unsigned base;
    std::optional<uint32_t> expected;
  };

  const Case cases[] = {
    {"42", 10, 42},
    {"4294967295", 10, 4294967295u},
    {"4294967296", 10, std::nullopt},
    {"42x", 10, std::nullopt},
    {"", 10, std::nullopt},
    {"-1", 10, std::nullopt},
    {"+1", 10, std::nullopt},
    {" 1", 10, std::nullopt},
    {"ff", 16, 255},
    {"FF", 16, 255},
    {"777", 8, 511},
    {"8", 8, std::nullopt},
    {"101", 2, 5},
    {"zz", 36, 1295},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseUnsigned(c.text, c.base), c.expected);
  }
}

TEST(ParseDoubleStrict, Table)
{
  struct Case {
    const char *text;
    std::optional<double> expected;
  };

  const Case cases[] = {
    {"1.5", 1.5},
    {"  -1.5", -1.5},
    {"\t+2", 2},
    {"1e3", 1000},
    {"1.5E-2", 0.015},
    {"5.", 5},
    {".5", 0.5},
    {"0x10", 16},
    {"0x1p-1", 0.5},
    {"1.5 ", std::nullopt},
    {"1.5x", std::nullopt},
    {"", std::nullopt},
    {" ", std::nullopt},
    {"-", std::nullopt},
    {"+-1", std::nullopt},
    {"1,5", std::nullopt},
    {"nan", std::nullopt},
    {"inf", std::nullopt},
    {"-infinity", std::nullopt},
    {"1e999", std::nullopt},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDoubleStrict(c.text), c.expected);
  }
}

TEST(ParseHex, DigitsAndBytes)
{
  EXPECT_EQ(ParseHexDigit('0'), 0u);
  EXPECT_EQ(ParseHexDigit('9'), 9u);
  EXPECT_EQ(ParseHexDigit('a'), 10u);
  EXPECT_EQ(ParseHexDigit('F'), 15u);

  EXPECT_EQ(ParseHexByte("7F"), 127);
  EXPECT_EQ(ParseHexByte("7f"), 127);
  EXPECT_EQ(ParseHexByte("00"), 0);
  EXPECT_EQ(ParseHexByte("ff"), 255);

  struct Case {
    const char *text;
    const char *message;
  };

  const Case errors[] = {
    {"7", "Hex string has wrong length."},
    {"7F0", "Hex string has wrong length."},
    {"", "Hex string has wrong length."},
    {"7G", "Invalid hex character encountered."},
    {"G7", "Invalid hex character encountered."},
    {" 7", "Invalid hex character encountered."},
  };

  for (const auto &c : errors) {
    SCOPED_TRACE(c.text);
    try {
      ParseHexByte(c.text);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}
