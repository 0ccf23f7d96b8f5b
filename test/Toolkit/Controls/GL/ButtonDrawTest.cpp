#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Look/LookTestUtil.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/BitmapButtonRenderer.hpp"
#include "Toolkit/Controls/CheckBox.hpp"
#include "Toolkit/Controls/ColorButtonRenderer.hpp"
#include "Toolkit/Controls/SymbolButtonRenderer.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr RGB kGrey{128, 128, 128}, kTeal{0, 128, 128}, kMaroon{128, 0, 0},
  kYellow{255, 255, 0}, kMagenta{255, 0, 255}, kCyan{0, 255, 255},
  kOrange{255, 128, 0};

constexpr Color
ToColor(RGB c) noexcept
{
  return Color(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b));
}

/**
 * A button look whose every part has a colour of its own: thin-frame
 * pens green (light) and blue (dark), wide-frame brushes yellow (light)
 * and magenta (dark).
 */
struct TestButtonLook {
  Font font;
  ButtonLook look;

  TestButtonLook() {
    LoadTestFont(font, 20, true);
    look.font = &font;
    Set(look.standard, kGrey, kBlack);
    Set(look.focused, kTeal, kWhite);
    Set(look.selected, kMaroon, kCyan);
    look.disabled.SetForegroundColor(ToColor(kOrange));
  }

  static void Set(ButtonLook::StateLook &s, RGB background, RGB foreground) {
    s.SetForegroundColor(ToColor(foreground));
    s.background_color = ToColor(background);
    s.light_border_pen = Pen(1, ToColor(kGreen));
    s.dark_border_pen = Pen(1, ToColor(kBlue));
    s.light_border_brush = Brush(ToColor(kYellow));
    s.dark_border_brush = Brush(ToColor(kMagenta));
  }
};

unsigned
Count(const Surface &s, const PixelRect &rc, RGB colour, int tolerance = 8)
{
  unsigned n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (s(x, y).Near(colour, tolerance))
        ++n;
  return n;
}

constexpr PixelSize kButton{80, 40};
constexpr PixelRect kLeftEdge{0, 10, 5, 30}, kRightEdge{75, 10, 80, 30};
constexpr PixelRect kInside{10, 10, 70, 30};

} // namespace

TEST_F(GLFixture, ButtonFrameLinesOrPolygons)
{
  TestButtonLook t;
  const ButtonFrameRenderer frame(t.look);

  {
    /* frame width 2: two nested lines per side from the pens */
    ScopedLayout layout({800, 480}, 72);
    ASSERT_EQ(ButtonFrameRenderer::GetMargin(), 2u);

    Surface s(kButton);
    frame.DrawButton(s.GetCanvas(), PixelRect{kButton}, ButtonState::ENABLED);
    EXPECT_NO_GL_ERROR();
    EXPECT_GE(Count(s, kLeftEdge, kGreen), 20u);
    EXPECT_GE(Count(s, kRightEdge, kBlue), 20u);
    EXPECT_EQ(Count(s, kLeftEdge, kYellow) + Count(s, kRightEdge, kMagenta), 0u);
    EXPECT_EQ(Count(s, kInside, kGrey), 60u * 20u);
    /* the lines stay thin: the grey starts inside the first 3 columns */
    EXPECT_TRUE(s(3, 20).Near(kGrey)) << s(3, 20);

    /* pressed: the focused background, the pens swapped */
    frame.DrawButton(s.GetCanvas(), PixelRect{kButton}, ButtonState::PRESSED);
    EXPECT_GE(Count(s, kLeftEdge, kBlue), 20u);
    EXPECT_GE(Count(s, kRightEdge, kGreen), 20u);
    EXPECT_EQ(Count(s, kLeftEdge, kGreen), 0u);
    EXPECT_EQ(Count(s, kInside, kTeal), 60u * 20u);
  }

  {
    /* frame width 4: filled bevels from the brushes */
    ScopedLayout layout({800, 480}, 144);
    ASSERT_EQ(ButtonFrameRenderer::GetMargin(), 4u);

    Surface s(kButton);
    frame.DrawButton(s.GetCanvas(), PixelRect{kButton}, ButtonState::ENABLED);
    EXPECT_EQ(Count(s, {0, 10, 4, 30}, kYellow), 4u * 20u);
    EXPECT_EQ(Count(s, {76, 10, 80, 30}, kMagenta), 4u * 20u);
    EXPECT_EQ(Count(s, {0, 0, 80, 40}, kGreen) + Count(s, {0, 0, 80, 40}, kBlue),
              0u);
    EXPECT_TRUE(s(40, 20).Near(kGrey));

    frame.DrawButton(s.GetCanvas(), PixelRect{kButton}, ButtonState::PRESSED);
    EXPECT_EQ(Count(s, {0, 10, 4, 30}, kMagenta), 4u * 20u);
    EXPECT_EQ(Count(s, {76, 10, 80, 30}, kYellow), 4u * 20u);
    EXPECT_TRUE(s(40, 20).Near(kTeal));

    frame.DrawButton(s.GetCanvas(), PixelRect{kButton}, ButtonState::SELECTED);
    EXPECT_TRUE(s(40, 20).Near(kMaroon));
    EXPECT_NO_GL_ERROR();
  }
}

TEST_F(GLFixture, TextButtonColours)
{
  ScopedLayout layout({800, 480}, 72);
  TestButtonLook t;
  const TextButtonRenderer renderer(t.look, "WWW");
  Surface s(kButton);
  const PixelRect all{kButton};

  /* disabled: the standard face, the text in the disabled colour */
  renderer.DrawButton(s.GetCanvas(), all, ButtonState::DISABLED);
  EXPECT_TRUE(s(40, 4).Near(kGrey)) << s(40, 4);
  EXPECT_GT(Count(s, kInside, kOrange, 16), 20u);
  EXPECT_EQ(Count(s, kInside, kBlack, 16), 0u);

  renderer.DrawButton(s.GetCanvas(), all, ButtonState::ENABLED);
  EXPECT_GT(Count(s, kInside, kBlack, 16), 20u);
  EXPECT_EQ(Count(s, kInside, kOrange, 16), 0u);

  renderer.DrawButton(s.GetCanvas(), all, ButtonState::SELECTED);
  EXPECT_TRUE(s(40, 4).Near(kMaroon));
  EXPECT_GT(Count(s, kInside, kCyan, 16), 20u);

  /* pressed: the focused set, the text one pixel right and down */
  renderer.DrawButton(s.GetCanvas(), all, ButtonState::FOCUSED);
  EXPECT_GT(Count(s, kInside, kWhite, 16), 20u);
  std::string focused_rows;
  for (int y = 0; y < 40; ++y)
    focused_rows += s.Row(y, kWhite);

  renderer.DrawButton(s.GetCanvas(), all, ButtonState::PRESSED);
  EXPECT_TRUE(s(40, 4).Near(kTeal)) << s(40, 4);
  std::string pressed_rows;
  for (int y = 0; y < 40; ++y)
    pressed_rows += s.Row(y, kWhite);
  /* the pressed drawing rectangle is (3, 3, 79, 39) against (2, 2, 78,
     38): one pixel further right and down */
  std::string shifted(80 * 40, '.');
  for (int y = 0; y + 1 < 40; ++y)
    for (int x = 0; x + 1 < 80; ++x)
      shifted[(y + 1) * 80 + x + 1] = focused_rows[y * 80 + x];
  EXPECT_EQ(pressed_rows, shifted);

  /* an empty caption draws only the frame */
  const TextButtonRenderer empty(t.look, "");
  empty.DrawButton(s.GetCanvas(), all, ButtonState::ENABLED);
  EXPECT_EQ(Count(s, kInside, kGrey), 60u * 20u);
  EXPECT_NO_GL_ERROR();

  /* the minimum width holds the caption, the frame's margins and a
     padding on each side inside them */
  EXPECT_EQ(renderer.GetMinimumButtonWidth(),
            t.font.TextSize("WWW").width + 6 * Layout::text_padding);
  EXPECT_EQ(empty.GetMinimumButtonWidth(), 6 * Layout::text_padding);
}

TEST_F(GLFixture, PhaseButtonLooksPressed)
{
  ScopedLayout layout({800, 480}, 144);
  TestButtonLook t;
  PhaseButtonRenderer renderer(t.look, "");
  renderer.SetSelected(true);
  Surface s(kButton);
  const PixelRect all{kButton};

  const struct {
    ButtonState state;
    RGB background, left_bevel;
  } cases[] = {
    {ButtonState::ENABLED, kTeal, kMagenta},
    {ButtonState::SELECTED, kTeal, kMagenta},
    {ButtonState::FOCUSED, kTeal, kYellow},
    {ButtonState::DISABLED, kGrey, kYellow},
  };
  for (const auto &c : cases) {
    renderer.DrawButton(s.GetCanvas(), all, c.state);
    EXPECT_TRUE(s(40, 20).Near(c.background)) << int(c.state);
    EXPECT_TRUE(s(1, 20).Near(c.left_bevel)) << int(c.state);
  }
}

TEST_F(GLFixture, ColourSymbolAndBitmapButtons)
{
  ScopedLayout layout({800, 480}, 72);
  TestButtonLook t;
  Surface s(kButton);
  const PixelRect all{kButton};

  const ColorButtonRenderer colour(t.look, ToColor(kOrange));
  colour.DrawButton(s.GetCanvas(), all, ButtonState::ENABLED);
  EXPECT_EQ(Count(s, all, kOrange), 74u * 34u);
  EXPECT_TRUE(s(40, 2).Near(kGrey));
  EXPECT_EQ(colour.GetMinimumButtonWidth(), Layout::min_control_height);

  /* a symbol in the foreground colour of the state */
  const SymbolButtonRenderer symbol(t.look, "+", true);
  symbol.DrawButton(s.GetCanvas(), all, ButtonState::ENABLED);
  EXPECT_TRUE(s(40, 20).Near(kBlack)) << s(40, 20);
  symbol.DrawButton(s.GetCanvas(), all, ButtonState::DISABLED);
  EXPECT_TRUE(s(40, 20).Near(kOrange)) << s(40, 20);
  EXPECT_TRUE(s(40, 2).Near(kGrey));

  const SymbolButtonRenderer none(t.look, "");
  none.DrawButton(s.GetCanvas(), all, ButtonState::ENABLED);
  EXPECT_EQ(Count(s, kInside, kGrey), 60u * 20u);

  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, BitmapButton)
{
  /* left half opaque red, right half fully transparent red */
  auto pixels = std::make_unique<uint8_t[]>(8);
  const uint8_t rgba[] = {255, 0, 0, 255, 255, 0, 0, 0};
  std::copy(std::begin(rgba), std::end(rgba), pixels.get());
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Load(UncompressedImage{UncompressedImage::Format::RGBA,
                                            8, 2, 1, std::move(pixels)}));

  const BitmapButtonRenderer plain(bitmap), blended(bitmap, true);
  EXPECT_EQ(plain.GetMinimumButtonWidth(), 2u);

  /* the whole canvas, whatever the rectangle, and no frame */
  Surface s(kButton);
  plain.DrawButton(s.GetCanvas(), {10, 10, 20, 20}, ButtonState::ENABLED);
  EXPECT_TRUE(s(0, 0).Near(kRed)) << s(0, 0);
  EXPECT_TRUE(s(30, 39).Near(kRed)) << s(30, 39);

  s.GetCanvas().Clear(COLOR_WHITE);
  blended.DrawButton(s.GetCanvas(), PixelRect{kButton}, ButtonState::ENABLED);
  EXPECT_TRUE(s(5, 20).Near(kRed)) << s(5, 20);
  EXPECT_TRUE(s(75, 20).Near(kWhite)) << s(75, 20);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  plain.DrawButton(s.GetCanvas(), PixelRect{kButton}, ButtonState::PRESSED);
  EXPECT_TRUE(s(5, 20).Near(kCyan)) << s(5, 20);
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, CheckBoxFace)
{
  ScopedLayout layout({800, 480}, 72);
  SetUpFonts();
  DialogLook look;
  look.Initialise(false);
  /* distinct colours per state */
  look.check_box.normal.box_brush = Brush(ToColor(kYellow));
  look.check_box.normal.check_brush = Brush(ToColor(kBlue));
  look.check_box.pressed.box_brush = Brush(ToColor(kCyan));
  look.check_box.disabled.box_brush = Brush(ToColor(kGrey));
  look.check_box.focused.box_brush = Brush(ToColor(kMagenta));

  Surface s({40, 40});
  const PixelRect box{4, 4, 28, 28};
  DrawCheckBox(s.GetCanvas(), look, box, true, false, false, true);
  EXPECT_TRUE(s(8, 8).Near(kYellow)) << s(8, 8);
  EXPECT_TRUE(s(4, 16).Near(kBlack)) << s(4, 16);
  /* the mark covers the centre */
  EXPECT_TRUE(s(16, 19).Near(kBlue)) << s(16, 19);
  EXPECT_TRUE(s(32, 32).Near(kWhite));

  DrawCheckBox(s.GetCanvas(), look, box, false, false, false, true);
  EXPECT_EQ(Count(s, box, kBlue), 0u);

  /* disabled wins over pressed, pressed over focused */
  DrawCheckBox(s.GetCanvas(), look, box, false, true, true, false);
  EXPECT_TRUE(s(8, 8).Near(kGrey)) << s(8, 8);
  DrawCheckBox(s.GetCanvas(), look, box, false, true, true, true);
  EXPECT_TRUE(s(8, 8).Near(kCyan)) << s(8, 8);
  DrawCheckBox(s.GetCanvas(), look, box, false, true, false, true);
  EXPECT_TRUE(s(8, 8).Near(kMagenta)) << s(8, 8);

  /* a fully transparent fill leaves the background */
  look.check_box.normal.box_brush = Brush(COLOR_TRANSPARENT);
  s.GetCanvas().Clear(ToColor(kOrange));
  DrawCheckBox(s.GetCanvas(), look, box, false, false, false, true);
  EXPECT_TRUE(s(8, 8).Near(kOrange)) << s(8, 8);
  EXPECT_NO_GL_ERROR();
}
