#include "Toolkit/Text/Bidi.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string
ToUTF8(const std::u32string &s)
{
  std::string out;
  for (const char32_t c : s) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

} // namespace

/* Hebrew letters are drawn right to left; numbers, Latin words and units
   inside them keep their reading order; brackets turn with the run. */
TEST(Bidi, VisualOrder)
{
  struct Case {
    const char *logical, *visual;
  } const cases[] = {
    {"Final glide 1.5 km", "Final glide 1.5 km"},
    {"\u05D0\u05D1\u05D2", "\u05D2\u05D1\u05D0"},
    {"\u05D0\u05D1\u05D2 123", "123 \u05D2\u05D1\u05D0"},
    {"abc \u05D0\u05D1\u05D2 def", "abc \u05D2\u05D1\u05D0 def"},
    {"\u05D0\u05D1\u05D2 (abc)", "(abc) \u05D2\u05D1\u05D0"},
    {"\u05D2\u05D5\u05D1\u05D4: 1200 m", "m 1200 :\u05D4\u05D1\u05D5\u05D2"},
    {"\u05D0 12.5 \u05D1", "\u05D1 12.5 \u05D0"},
    {"\u05D0 50% \u05D1", "\u05D1 50% \u05D0"},
    {"\u05D0\u05D1 ", " \u05D1\u05D0"},
  };

  for (const auto &c : cases) {
    EXPECT_EQ(ToUTF8(VisualOrder(c.logical)), c.visual) << c.logical;
    EXPECT_EQ(HasRightToLeft(c.logical), c.logical[0] != 'F') << c.logical;
  }
}
