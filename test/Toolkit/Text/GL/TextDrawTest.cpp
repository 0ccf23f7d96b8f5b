#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Toolkit/Text/FormattedText.hpp"
#include "Toolkit/Text/TextCache.hpp"
#include "Toolkit/Text/TextClip.hpp"
#include "Toolkit/Text/TextRenderer.hpp"

#include <optional>
#include <string>

namespace {

std::string
Label(unsigned i)
{
  return "Label " + std::to_string(i);
}

/** Pixels darker than mid-grey in the rectangle. */
unsigned
CountDark(const Surface &s, const PixelRect &rc)
{
  unsigned n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      const RGB c = s(x, y);
      if (c.r + c.g + c.b < 3 * 128)
        ++n;
    }
  return n;
}

constexpr Color RED{255, 0, 0};

} // namespace

TEST_F(GLFixture, TextCacheRendered)
{
  TextCache::Flush();
  Font font;
  LoadTestFont(font, 14);

  EXPECT_EQ(TextCache::Get(font, ""), nullptr);

  const GLTexture *first = TextCache::Get(font, Label(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetSize(), font.TextSize(Label(0)));
  EXPECT_EQ(TextCache::Get(font, Label(0)), first);
  EXPECT_EQ(TextCache::LookupSize(font, Label(0)), font.TextSize(Label(0)));
  EXPECT_EQ(TextCache::LookupSize(font, "never drawn"), std::nullopt);

  for (unsigned i = 1; i < TextCache::RENDERED_ENTRIES; ++i)
    ASSERT_NE(TextCache::Get(font, Label(i)), nullptr);
  EXPECT_EQ(TextCache::CountRendered(), TextCache::RENDERED_ENTRIES);

  /* the 257th label evicts the least recently used texture; the sizes
     stay in the larger size cache */
  ASSERT_NE(TextCache::Get(font, Label(256)), nullptr);
  EXPECT_EQ(TextCache::CountRendered(), TextCache::RENDERED_ENTRIES);
  EXPECT_FALSE(TextCache::HasRendered(font, Label(0)));
  EXPECT_TRUE(TextCache::HasRendered(font, Label(1)));
  EXPECT_TRUE(TextCache::HasSize(font, Label(0)));
  EXPECT_EQ(TextCache::CountSizes(), 257u);

  /* another font with the same description has its own entries */
  Font twin;
  LoadTestFont(twin, 14);
  EXPECT_FALSE(TextCache::HasRendered(twin, Label(1)));
  ASSERT_NE(TextCache::Get(twin, Label(1)), nullptr);
  EXPECT_TRUE(TextCache::HasRendered(twin, Label(1)));
  EXPECT_TRUE(TextCache::HasRendered(font, Label(255)));

  /* destroying a font deletes its textures at once */
  font.Destroy();
  EXPECT_EQ(TextCache::CountRendered(), 1u);
  EXPECT_EQ(TextCache::CountSizes(), 1u);
  EXPECT_NO_GL_ERROR();

  /* GL shutdown empties both caches (the fixture's tear-down) */
  ShutdownGL();
  EXPECT_EQ(TextCache::CountRendered(), 0u);
  EXPECT_EQ(TextCache::CountSizes(), 0u);
  CompileShaderPrograms();
}

TEST_F(GLFixture, TextCacheFontReplacedInPlace)
{
  TextCache::Flush();
  std::optional<Font> slot;
  slot.emplace();
  LoadTestFont(*slot, 10);
  const Font *address = &*slot;
  const GLTexture *small = TextCache::Get(*slot, "Zeplor");
  ASSERT_NE(small, nullptr);
  const PixelSize small_size = small->GetSize();

  slot.reset();
  slot.emplace();
  ASSERT_EQ(&*slot, address);
  LoadTestFont(*slot, 30);
  const GLTexture *big = TextCache::Get(*slot, "Zeplor");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->GetSize(), slot->TextSize("Zeplor"));
  EXPECT_GT(big->GetHeight(), small_size.height);
}

TEST_F(GLFixture, DrawText)
{
  Font font;
  LoadTestFont(font, 20);

  Surface s({300, 60});
  Canvas &canvas = s.GetCanvas();

  /* without a font nothing happens */
  canvas.DrawText({10, 10}, "Nothing");
  EXPECT_EQ(CountDark(s, {0, 0, 300, 60}), 0u);

  canvas.Select(font);
  canvas.SetTextColor(COLOR_BLACK);
  canvas.SetBackgroundColor(RED);

  /* an empty text draws nothing, not even its background */
  canvas.DrawText({10, 10}, "");
  EXPECT_EQ(s(10, 10), kWhite);

  /* opaque: the text's rectangle filled first */
  canvas.DrawText({10, 10}, "HHH");
  EXPECT_NO_GL_ERROR();
  const PixelSize size = canvas.CalcTextSize("HHH");
  EXPECT_EQ(s(10, 10), kRed);
  EXPECT_EQ(s(10 + int(size.width) - 1, 10 + int(size.height) - 1), kRed);
  EXPECT_EQ(s(10 + int(size.width) + 1, 10), kWhite);
  EXPECT_GT(CountDark(s, PixelRect{{10, 10}, size}), 20u);

  /* transparent: only the glyphs */
  canvas.Clear(COLOR_WHITE);
  canvas.DrawTransparentText({10, 10}, "HHH");
  EXPECT_EQ(s(10, 10), kWhite);
  EXPECT_GT(CountDark(s, PixelRect{{10, 10}, size}), 20u);

  /* the colour and transparency stay set */
  canvas.Clear(COLOR_WHITE);
  canvas.SetBackgroundOpaque();
  canvas.DrawTextWithColor({10, 10}, "HHH", RED);
  EXPECT_EQ(canvas.GetTextColor(), RED);
  EXPECT_TRUE(canvas.IsBackgroundTransparent());
  EXPECT_EQ(s(10, 10), kWhite);

  /* clipped to a size */
  canvas.Clear(COLOR_WHITE);
  canvas.SetTextColor(COLOR_BLACK);
  canvas.DrawClippedText({10, 10}, {12, 60}, "HHHHHHHH");
  EXPECT_GT(CountDark(s, {10, 10, 22, 40}), 5u);
  EXPECT_EQ(CountDark(s, {22, 0, 300, 60}), 0u);
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, DrawTextClipsByCharacters)
{
  /* a line height of 20 pixels */
  Font font;
  LoadTestFont(font, 17);
  ASSERT_EQ(font.GetHeight(), 20u);
  TextCache::Flush();

  Surface s({1000, 30});
  Canvas &canvas = s.GetCanvas();
  canvas.Select(font);

  /* at x = 950 of 1000 pixels, height 20: at most 10 code points */
  const std::string text = "abcdefghijklmnopqrstuvwxyz";
  canvas.DrawText({950, 0}, text);
  EXPECT_TRUE(TextCache::HasRendered(font, text.substr(0, 10)));
  EXPECT_FALSE(TextCache::HasRendered(font, text));

  /* right of the canvas: nothing rendered at all */
  canvas.DrawText({1000, 0}, "zzz");
  EXPECT_FALSE(TextCache::HasRendered(font, "zzz"));
  EXPECT_EQ(TextCache::CountRendered(), 1u);
}

TEST_F(GLFixture, DrawFormattedText)
{
  Font font;
  LoadTestFont(font, 16);
  const int h = int(font.GetHeight());

  Surface s({200, 120});
  Canvas &canvas = s.GetCanvas();
  canvas.Select(font);
  canvas.SetTextColor(COLOR_BLACK);
  canvas.SetBackgroundTransparent();

  /* "a", CR, LF, "b": two lines */
  EXPECT_EQ(canvas.DrawFormattedText({0, 0, 200, 120}, "a\r\nb", 0),
            unsigned(2 * h));
  EXPECT_GT(CountDark(s, {0, 0, 200, h}), 0u);
  EXPECT_GT(CountDark(s, {0, h, 200, 2 * h}), 0u);
  EXPECT_EQ(CountDark(s, {0, 2 * h, 200, 120}), 0u);

  /* measuring only draws nothing */
  canvas.Clear(COLOR_WHITE);
  EXPECT_EQ(canvas.DrawFormattedText({0, 0, 200, 120}, "a\nb\nc",
                                     TextFormat::MEASURE_ONLY),
            unsigned(3 * h));
  EXPECT_EQ(CountDark(s, {0, 0, 200, 120}), 0u);

  /* right-aligned and vertically centred */
  canvas.Clear(COLOR_WHITE);
  TextRenderer renderer;
  renderer.SetRight();
  renderer.SetVCenter();
  renderer.Draw(canvas, {0, 0, 200, 120}, "W");
  const int top = (120 - h) / 2;
  EXPECT_EQ(CountDark(s, {0, 0, 200, top}), 0u);
  EXPECT_EQ(CountDark(s, {0, 0, 200 - 2 * h, 120}), 0u);
  EXPECT_GT(CountDark(s, {200 - 2 * h, top, 200, top + h}), 0u);

  /* the rectangle's bottom ends the drawing */
  canvas.Clear(COLOR_WHITE);
  canvas.DrawFormattedText({0, 0, 200, h}, "one\ntwo\nthree", 0);
  EXPECT_EQ(CountDark(s, {0, h, 200, 120}), 0u);

  /* underlined: one row under the baseline */
  canvas.Clear(COLOR_WHITE);
  canvas.DrawFormattedText({0, 0, 200, 120}, "____", TextFormat::UNDERLINE);
  const int underline = int(font.GetAscentHeight()) + 1;
  EXPECT_GT(CountDark(s, {0, underline, 200, underline + 1}), 10u);
  EXPECT_NO_GL_ERROR();
}
