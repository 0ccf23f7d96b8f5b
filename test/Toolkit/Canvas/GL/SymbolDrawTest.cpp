#include "GLFixture.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"
#include "Toolkit/Canvas/ButtonSymbols.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/RoundLines.hpp"
#include "Toolkit/Canvas/Shadow.hpp"
#include "Toolkit/Canvas/UnitSymbol.hpp"

#include <string>

namespace {

constexpr Color BLUE{0, 0, 255}, RED{255, 0, 0};

unsigned
Count(const Surface &s, const PixelRect &rc, RGB colour)
{
  unsigned n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (s(x, y).Near(colour, 8))
        ++n;
  return n;
}

/** Pixels that are not white. */
unsigned
CountInk(const Surface &s, const PixelRect &rc)
{
  unsigned n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (!s(x, y).Near(kWhite, 2))
        ++n;
  return n;
}

} // namespace

TEST_F(GLFixture, ShadowedPill)
{
  const PixelRect pill{20, 20, 120, 50};

  {
    /* with a stencil buffer: a shadow outside, the white pill inside */
    Surface s({140, 70});
    DrawShadowedPill(s.GetCanvas(), pill, 255, true);
    EXPECT_NO_GL_ERROR();
    const RGB above = s(70, 18);
    EXPECT_LT(above.r, 250) << above;
    EXPECT_TRUE(s(70, 35).Near(kWhite, 2)) << s(70, 35);
    EXPECT_TRUE(s(2, 2).Near(kWhite, 1));
  }

  {
    /* a slow processor: only the thin outline */
    Surface s({140, 70});
    DrawShadowedPill(s.GetCanvas(), pill, 255, false);
    EXPECT_TRUE(s(70, 18).Near(kWhite, 1)) << s(70, 18);
    EXPECT_LT(s(70, 20).r, 128) << s(70, 20);
  }

  {
    /* a frame buffer without stencil bits: the outline as well */
    OpenGL::capabilities.stencil_format = 0;
    Surface s({140, 70});
    s.GetCanvas().DrawShadowedPill(pill, 255);
    EXPECT_TRUE(s(70, 18).Near(kWhite, 1)) << s(70, 18);
    EXPECT_LT(s(70, 20).r, 128) << s(70, 20);
    EXPECT_TRUE(s(70, 35).Near(kWhite, 2));
    EXPECT_NO_GL_ERROR();
  }
}

TEST_F(GLFixture, ShadowLayerAlphaZero)
{
  Surface s({100, 100});
  DrawShadowLayers(s.GetCanvas(), {30, 30, 70, 70},
                   {ShadowLayer{0, 20, 0}, ShadowLayer{0, 20, 0}}, 5);
  EXPECT_EQ(CountInk(s, {0, 0, 100, 100}), 0u);

  DrawShadowLayers(s.GetCanvas(), {30, 30, 70, 70},
                   {ShadowLayer{0, 20, 255}, ShadowLayer{}}, 5);
  EXPECT_LT(s(50, 50).r, 10);
  EXPECT_TRUE(s(2, 2).Near(kWhite, 1));
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, ButtonSymbols)
{
  Surface s({50, 60});
  Canvas &canvas = s.GetCanvas();

  /* "v2" is a down arrow: base at the top, tip at the bottom (s = 10) */
  EXPECT_TRUE(DrawButtonSymbol(canvas, {0, 0, 50, 60}, "v2", BLUE));
  EXPECT_NO_GL_ERROR();
  EXPECT_TRUE(s(25, 25).Near(kBlue, 8)) << s(25, 25);
  EXPECT_TRUE(s(17, 22).Near(kBlue, 8)) << s(17, 22);
  EXPECT_TRUE(s(17, 38).Near(kWhite, 8)) << s(17, 38);
  EXPECT_EQ(Count(s, {0, 0, 50, 19}, kBlue), 0u);

  const std::string symbols[] = {
    "T/O", "||", "<<", ">>", "|<", ">|", "<", ">", "^", "+", "-", "h", "q",
  };
  for (const auto &caption : symbols) {
    canvas.Clear(COLOR_WHITE);
    EXPECT_TRUE(DrawButtonSymbol(canvas, {0, 0, 50, 60}, caption, BLUE));
    EXPECT_GT(Count(s, {0, 0, 50, 60}, kBlue), 10u) << caption;
  }
  EXPECT_NO_GL_ERROR();

  /* "Ok" is no symbol */
  canvas.Clear(COLOR_WHITE);
  EXPECT_FALSE(DrawButtonSymbol(canvas, {0, 0, 50, 60}, "Ok", BLUE));
  EXPECT_EQ(CountInk(s, {0, 0, 50, 60}), 0u);
}

TEST_F(GLFixture, RoundLines)
{
  const RoundLineStyle style{RED, RED.WithAlpha(128), 6};

  {
    /* everything within 2 pixels of the first point: nothing */
    Surface s({200, 60});
    const PixelPoint dot[] = {{100, 30}, {101, 31}, {102, 30}};
    RoundLines::Draw(style, dot, true);
    EXPECT_EQ(CountInk(s, {0, 0, 200, 60}), 0u);
  }

  const PixelPoint line[] = {{10, 30}, {190, 30}};
  {
    Surface s({200, 60});
    RoundLines::Draw(style, line, true, false);
    EXPECT_NO_GL_ERROR();
    EXPECT_TRUE(s(100, 30).Near(kRed, 8)) << s(100, 30);
    EXPECT_TRUE(s(100, 40).Near(kWhite, 2)) << s(100, 40);
    /* rounded ends reach beyond the end points */
    EXPECT_TRUE(s(8, 30).Near(kRed, 60)) << s(8, 30);
  }

  {
    /* with the shadow the surroundings darken, the line stays */
    Surface s({200, 60});
    RoundLines::Draw(style, line, true, true);
    EXPECT_TRUE(s(100, 30).Near(kRed, 8)) << s(100, 30);
    EXPECT_LT(s(100, 37).g, 250) << s(100, 37);
  }

  /* a translucent line over itself: blended once per pixel */
  const PixelPoint back_and_forth[] = {{10, 30}, {190, 30}, {10, 31}};
  /* smoothing pulls the turn back to x ≈ 55: look at x = 30 */
  {
    Surface s({200, 60});
    RoundLines::Draw(style, back_and_forth, false, false);
    EXPECT_NO_GL_ERROR();
    EXPECT_TRUE(s(30, 30).Near({255, 127, 127}, 8)) << s(30, 30);
  }

  {
    /* without stencil bits one pass: overlaps blend twice */
    OpenGL::capabilities.stencil_format = 0;
    Surface s({200, 60});
    RoundLines::Draw(style, back_and_forth, false, false);
    EXPECT_LT(s(30, 30).g, 100) << s(30, 30);
  }
}

TEST_F(GLFixture, UnitSymbols)
{
  Font font;
  LoadTestFont(font, 14);

  Surface s({100, 80});
  Canvas &canvas = s.GetCanvas();
  canvas.Select(font);
  canvas.SetBackgroundTransparent();
  const Pen rule{1, COLOR_BLACK};

  const PixelSize m = canvas.CalcTextSize("m");
  const unsigned hu = m.height;

  /* m/s: "m" over "s" with a rule as wide as the wider part */
  UnitSymbolRenderer::Draw(canvas, {10, 10}, Unit::METER_PER_SECOND, rule);
  EXPECT_NO_GL_ERROR();
  EXPECT_EQ(canvas.GetPen(), rule);
  const int rule_y = 10 + int(hu);
  unsigned on_rule = 0;
  for (int y = rule_y - 1; y <= rule_y; ++y)
    on_rule = std::max(on_rule, Count(s, {0, y, 100, y + 1}, kBlack));
  EXPECT_GE(on_rule, m.width - 1);
  EXPECT_LE(on_rule, m.width + 1);
  EXPECT_GT(CountInk(s, {0, 0, 100, 10 + int(hu) - 1}), 0u);
  EXPECT_GT(CountInk(s, {0, 10 + int(hu) + 1, 100, 80}), 0u);

  /* percent: "%" over a space, no rule */
  canvas.Clear(COLOR_WHITE);
  UnitSymbolRenderer::Draw(canvas, {10, 10}, Unit::PERCENT, rule);
  EXPECT_GT(CountInk(s, {0, 0, 100, 80}), 0u);
  EXPECT_EQ(CountInk(s, {0, 10 + int(hu), 100, 80}), 0u);

  /* the undefined unit draws nothing */
  canvas.Clear(COLOR_WHITE);
  UnitSymbolRenderer::Draw(canvas, {10, 10}, Unit::UNDEFINED, rule);
  EXPECT_EQ(CountInk(s, {0, 0, 100, 80}), 0u);

  /* a one-part symbol */
  UnitSymbolRenderer::Draw(canvas, {10, 10}, Unit::KILOMETER, rule);
  EXPECT_GT(CountInk(s, {0, 0, 100, 80}), 0u);
}
