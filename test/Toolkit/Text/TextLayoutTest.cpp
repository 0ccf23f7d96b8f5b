#include "FontTestUtil.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Text/FormattedText.hpp"
#include "Toolkit/Text/TextClip.hpp"
#include "Toolkit/Text/TextRenderer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_view_literals;

TEST(TextClip, CodePoints)
{
  std::string_view s = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(NextCodePoint(s), U'a');
  EXPECT_EQ(NextCodePoint(s), U'\u00E4');
  EXPECT_EQ(NextCodePoint(s), U'\u20AC');
  EXPECT_EQ(NextCodePoint(s), U'\U0001F600');
  EXPECT_TRUE(s.empty());

  /* a sequence running past the end ends the text */
  std::string_view cut = "\xE2\x82";
  EXPECT_EQ(NextCodePoint(cut), 0u);
  EXPECT_TRUE(cut.empty());

  EXPECT_EQ(CountCodePoints("a\xC3\xA4z"), 3u);
  EXPECT_EQ(CountCodePoints(""), 0u);

  const struct {
    std::string_view text;
    std::size_t n, bytes;
  } offsets[] = {
    {"abc", 2, 2},
    {"abc", 9, 3},
    {"\xC3\xA4\xC3\xB6", 1, 2},
    {"\xC3\xA4\xC3", 2, 2},  /* cut sequence at the end */
    {"a\x80zz", 3, 1},       /* a stray continuation byte stops */
    {"", 5, 0},
  };
  for (const auto &c : offsets)
    EXPECT_EQ(Utf8ByteOffset(c.text, c.n), c.bytes) << c.text;
}

TEST(TextClip, ClipTextForWidth)
{
  const std::string long_text(200, 'x');
  const struct {
    unsigned height;
    int x, limit;
    std::string_view text;
    std::size_t length;
  } cases[] = {
    /* height 20 at 950 on a 1000-pixel canvas: (1000 - 950) / 5 */
    {20, 950, 1000, long_text, 10},
    {20, 950, 1000, "short", 5},
    {20, 1000, 1000, long_text, 0},
    {20, 1200, 1000, long_text, 0},
    /* heights below 4 count as 1 */
    {3, 990, 1000, long_text, 10},
    {0, 990, 1000, long_text, 10},
    /* code points, not bytes */
    {20, 990, 1000, "\xC3\xA4\xC3\xA4\xC3\xA4", 4},
    /* a far left start does not overflow */
    {20, INT32_MIN, INT32_MAX, "abc", 3},
  };

  for (const auto &c : cases)
    EXPECT_EQ(ClipTextForWidth(c.height, c.text, c.x, c.limit).size(), c.length)
      << c.height << " " << c.x;
}

namespace {

/** 10 pixels per byte. */
unsigned
Measure(std::string_view s)
{
  return unsigned(10 * s.size());
}

std::vector<std::string>
Wrap(std::string_view text, unsigned width, unsigned max_lines = 0)
{
  std::vector<char> buffer;
  std::vector<std::string> result;
  for (auto line : WrapText(text, width, max_lines, Measure, buffer))
    result.emplace_back(line);
  return result;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(FormattedText, Wrap)
{
  /* carriage returns vanish, control bytes become spaces */
  EXPECT_EQ(Wrap("a\r\nb", 100), (Lines{"a", "b"}));
  EXPECT_EQ(Wrap("a\tb", 100), (Lines{"a b"}));
  EXPECT_EQ(Wrap("", 100), (Lines{""}));
  EXPECT_EQ(Wrap("a\n", 100), (Lines{"a", ""}));

  /* words move to the next line at spaces */
  EXPECT_EQ(Wrap("aaa bbb ccc", 70), (Lines{"aaa bbb", "ccc"}));
  EXPECT_EQ(Wrap("aaa bbb ccc", 30), (Lines{"aaa", "bbb", "ccc"}));

  /* a 300-pixel word without space is split by characters */
  EXPECT_EQ(Wrap(std::string(30, 'w'), 100),
            (Lines{std::string(10, 'w'), std::string(10, 'w'),
                   std::string(10, 'w')}));

  /* a line with a space is not split by characters: its first word stays
     too wide; the rest is a line of its own */
  EXPECT_EQ(Wrap(std::string(30, 'w') + " ab", 100),
            (Lines{std::string(30, 'w'), "ab"}));
  EXPECT_EQ(Wrap("ab " + std::string(30, 'w'), 100),
            (Lines{"ab", std::string(10, 'w'), std::string(10, 'w'),
                   std::string(10, 'w')}));

  /* a character wider than the line still moves on */
  EXPECT_EQ(Wrap("abc", 5), (Lines{"a", "b", "c"}));

  /* multi-byte characters are never cut */
  EXPECT_EQ(Wrap("\xC3\xA4\xC3\xA4\xC3\xA4", 40),
            (Lines{"\xC3\xA4\xC3\xA4", "\xC3\xA4"}));

  /* explicit lines beyond the limit are dropped */
  EXPECT_EQ(Wrap("1\n2\n3\n4", 100, 2), (Lines{"1", "2"}));
  EXPECT_EQ(Wrap("1\n2\n3\n4", 100, 0).size(), 4u);
}

TEST(FormattedText, MeasureOnly)
{
  Font font;
  LoadTestFont(font, 16);

  /* no GL: measuring only draws nothing */
  Canvas canvas{PixelSize{400, 300}};
  EXPECT_EQ(canvas.DrawFormattedText({0, 0, 400, 300}, "a", 0x400), 0u)
    << "no font selected";

  canvas.Select(font);
  const unsigned h = font.GetHeight();
  EXPECT_EQ(canvas.DrawFormattedText({0, 0, 400, 10}, "one\ntwo\nthree",
                                     TextFormat::MEASURE_ONLY), 3 * h);
  EXPECT_EQ(canvas.DrawFormattedText({0, 0, 400, 10}, "a\r\nb",
                                     TextFormat::MEASURE_ONLY), 2 * h);

  /* wrapping in a narrow rectangle adds lines */
  const unsigned word = canvas.CalcTextWidth("word");
  EXPECT_EQ(canvas.DrawFormattedText({0, 0, int(word * 2), 10},
                                     "word word word word",
                                     TextFormat::MEASURE_ONLY), 4 * h);

  TextRenderer renderer;
  renderer.SetCenter();
  renderer.SetVCenter();
  EXPECT_EQ(renderer.GetFormat(), TextFormat::CENTER | TextFormat::VCENTER);

  EXPECT_EQ(canvas.CalcTextSize(""), PixelSize(0, h));
  EXPECT_EQ(canvas.CalcTextSize("abc"), font.TextSize("abc"));
}
