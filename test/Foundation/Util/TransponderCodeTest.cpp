#include "Foundation/Util/TransponderCode.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(TransponderCode, Parse)
{
  using namespace std::string_literals;

  const struct {
    std::string text;
    unsigned expected;
  } cases[] = {
    {"7000", 3584},
    {"0000", 0},
    {"7777", 4095},
    {"1200", 640},
    /* a blank or control character may follow */
    {"7000 ", 3584},
    {"7000\r", 3584},
    {"7000\0x"s, 3584},
    /* not octal */
    {"7008", 4096},
    {"7009", 4096},
    /* not four digits */
    {"70000", 4096},
    {"700", 4096},
    {"", 4096},
    {"7000x", 4096},
    {" 7000", 4096},
    {"-700", 4096},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseTransponderCode(c.text), c.expected);
  }
}
