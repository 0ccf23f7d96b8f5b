#include "Foundation/Util/NumberParser.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

/* short decimals take a path of their own: bit for bit what the
   library's correctly rounded conversion gives */
TEST(ParseDouble, ShortDecimalsAsTheLibraryReadsThem)
{
  std::mt19937_64 rng(7);
  for (unsigned i = 0; i < 200000; ++i) {
    const unsigned digits = 1 + rng() % 17;
    std::string text;
    for (unsigned d = 0; d < digits; ++d)
      text += char('0' + rng() % 10);
    const unsigned dot = rng() % (digits + 2);
    if (dot < digits)
      text.insert(dot == 0 ? 1 : dot, 1, '.');

    double expected;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(),
                                              expected, std::chars_format::fixed);
    ASSERT_EQ(error, std::errc{}) << text;
    ASSERT_EQ(end, text.data() + text.size()) << text;

    const auto value = ParseDouble(text);
    ASSERT_TRUE(value) << text;
    ASSERT_EQ(std::bit_cast<uint64_t>(*value), std::bit_cast<uint64_t>(expected)) << text;

    const auto negative = ParseDouble("-" + text);
    ASSERT_TRUE(negative) << text;
    ASSERT_EQ(std::bit_cast<uint64_t>(*negative), std::bit_cast<uint64_t>(-expected)) << text;
  }
}

TEST(ParseDouble, UsesOnlyTheView)
{
  const std::string text = "12.34567";
  EXPECT_EQ(ParseDouble(std::string_view{text}.substr(0, 4)), 12.3);
}

namespace {

/**
 * A comma-decimal locale built for the test by localedef, so that the
 * test does not depend on the locales a machine happens to have: the
 * locale goes to a temporary folder that LOCPATH names while the object
 * lives.  The old LC_NUMERIC and LOCPATH come back at the end.
 */
class CommaDecimalLocale {
  TestUtil::TempDir dir{"locale"};
  std::optional<std::string> old_locpath;
  std::string old_numeric;

public:
  static constexpr const char *NAME = "de_DE.UTF-8";

  /** false when there is no localedef to run */
  bool available = false;

  CommaDecimalLocale() {
    if (const char *p = std::getenv("LOCPATH"))
      old_locpath = p;
    old_numeric = std::setlocale(LC_NUMERIC, nullptr);

    const std::string target = (dir.Get() / NAME).string();
    const char *const argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8",
                                target.c_str(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                     O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid;
    const int error = posix_spawnp(&pid, "localedef", &actions, nullptr,
                                   const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
      return;

    int status;
    if (waitpid(pid, &status, 0) < 0 ||
        (WIFEXITED(status) && WEXITSTATUS(status) == 127))
      return;

    available = true;
    setenv("LOCPATH", dir.Get().c_str(), 1);
  }

  ~CommaDecimalLocale() {
    std::setlocale(LC_NUMERIC, old_numeric.c_str());
    if (old_locpath)
      setenv("LOCPATH", old_locpath->c_str(), 1);
    else
      unsetenv("LOCPATH");
  }

  CommaDecimalLocale(const CommaDecimalLocale &) = delete;
  CommaDecimalLocale &operator=(const CommaDecimalLocale &) = delete;
};

} // namespace

TEST(ParseDouble, IndependentOfLocale)
{
  const CommaDecimalLocale locale;
  if (!locale.available)
    GTEST_SKIP() << "localedef is not installed";

  ASSERT_NE(std::setlocale(LC_NUMERIC, CommaDecimalLocale::NAME), nullptr)
    << "localedef did not build " << CommaDecimalLocale::NAME;

  /* the C library now reads a decimal comma */
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  ASSERT_EQ(std::strtod("12,5", nullptr), 12.5);

  EXPECT_EQ(ParseDouble("12.5"), 12.5);
  EXPECT_FALSE(ParseDouble("12,5"));
  EXPECT_EQ(ParseDoubleStrict("12.5"), 12.5);
  EXPECT_FALSE(ParseDoubleStrict("12,5"));
  EXPECT_EQ(ParseDouble("-0.125"), -0.125);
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
