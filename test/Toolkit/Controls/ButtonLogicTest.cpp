#include "Toolkit/Controls/ButtonFrameRenderer.hpp"
#include "Toolkit/Controls/CheckBox.hpp"
#include "Toolkit/Controls/SymbolButtonRenderer.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(ButtonRenderer, ButtonState)
{
  using enum ButtonState;
  const struct {
    bool enabled, pressed, focused, selected;
    ButtonState state;
  } cases[] = {
    {false, true, true, true, DISABLED},
    {true, true, true, true, PRESSED},
    {true, false, true, true, FOCUSED},
    {true, false, false, true, SELECTED},
    {true, false, false, false, ENABLED},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GetButtonState(c.enabled, c.pressed, c.focused, c.selected),
              c.state);
}

TEST(ButtonRenderer, CaptionChoosesRenderer)
{
  const ButtonLook look;

  const struct {
    const char *caption;
    bool symbol;
  } cases[] = {
    {"", false},
    {"T/O", true}, {"^", true}, {"<", true}, {"v", true}, {"q", true},
    {"||", true}, {"<<", true}, {">|", true},
    {"Tx", false}, {"x", false}, {"v2", false}, {"Ok", false},
    {"<<<", false}, {"T/", false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(IsSymbolCaption(c.caption), c.symbol) << c.caption;

    const auto renderer = MakeCaptionRenderer(look, c.caption);
    const auto *symbol = dynamic_cast<const SymbolButtonRenderer *>(renderer.get());
    const auto *text = dynamic_cast<const TextButtonRenderer *>(renderer.get());
    EXPECT_EQ(symbol != nullptr, c.symbol) << c.caption;
    EXPECT_EQ(text != nullptr, !c.symbol) << c.caption;
    if (symbol != nullptr) {
      EXPECT_TRUE(symbol->IsScaledToFont());
      EXPECT_EQ(symbol->GetCaption(), c.caption);
    }
    if (text != nullptr) {
      EXPECT_EQ(text->GetCaption(), c.caption);
    }
  }

  /* a symbol after a line feed makes a symbol button drawing it */
  const auto renderer = MakeCaptionRenderer(look, "Zoom\n+");
  const auto *symbol = dynamic_cast<const SymbolButtonRenderer *>(renderer.get());
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->GetCaption(), "+");

  EXPECT_FALSE(MakeSymbolButtonRenderer(look, "<")->IsScaledToFont());
}

TEST(ButtonRenderer, CaptionIsCutAtACharacter)
{
  const ButtonLook look;

  /* 62 bytes and a two-byte character: the character does not fit */
  const std::string caption = std::string(62, 'a') + "\xc3\xa4" + "b";
  TextButtonRenderer text(look, caption);
  EXPECT_EQ(text.GetCaption(), std::string(62, 'a'));

  const std::string fits = std::string(61, 'a') + "\xc3\xa4";
  text.SetCaption(fits);
  EXPECT_EQ(text.GetCaption(), fits);

  SymbolButtonRenderer symbol(look, "0123456789abcdefgh");
  EXPECT_EQ(symbol.GetCaption(), "0123456789abcde");
}

TEST(ButtonRenderer, DrawingRectAndPhase)
{
  const PixelRect rc{10, 20, 110, 60};
  EXPECT_EQ(ButtonFrameRenderer::GetDrawingRect(rc, ButtonState::PRESSED),
            PixelRect(13, 23, 109, 59));
  for (ButtonState s : {ButtonState::DISABLED, ButtonState::ENABLED,
                        ButtonState::SELECTED, ButtonState::FOCUSED})
    EXPECT_EQ(ButtonFrameRenderer::GetDrawingRect(rc, s),
              PixelRect(12, 22, 108, 58));

  const ButtonLook look;
  PhaseButtonRenderer phase(look, "Flight");
  using enum ButtonState;
  for (ButtonState s : {DISABLED, ENABLED, SELECTED, FOCUSED, PRESSED})
    EXPECT_EQ(phase.GetDrawState(s), s);

  phase.SetSelected(true);
  const struct {
    ButtonState in, drawn;
  } cases[] = {
    {DISABLED, DISABLED}, {ENABLED, PRESSED}, {SELECTED, PRESSED},
    {FOCUSED, FOCUSED}, {PRESSED, PRESSED},
  };
  for (const auto &c : cases)
    EXPECT_EQ(phase.GetDrawState(c.in), c.drawn) << int(c.in);
}

TEST(ButtonRenderer, FrameColourSets)
{
  ButtonLook look;
  look.standard.background_color = Color(1, 1, 1);
  look.focused.background_color = Color(2, 2, 2);
  look.selected.background_color = Color(3, 3, 3);
  look.disabled.background_color = Color(4, 4, 4);
  const ButtonFrameRenderer frame(look);

  using enum ButtonState;
  EXPECT_EQ(&frame.GetFrameLook(DISABLED), &look.standard);
  EXPECT_EQ(&frame.GetFrameLook(ENABLED), &look.standard);
  EXPECT_EQ(&frame.GetFrameLook(SELECTED), &look.selected);
  EXPECT_EQ(&frame.GetFrameLook(FOCUSED), &look.focused);
  EXPECT_EQ(&frame.GetFrameLook(PRESSED), &look.focused);

  /* text: only disabled buttons differ from the frame */
  EXPECT_EQ(&frame.GetForegroundLook(DISABLED), &look.disabled);
  for (ButtonState s : {ENABLED, SELECTED, FOCUSED, PRESSED})
    EXPECT_EQ(&frame.GetForegroundLook(s), &frame.GetFrameLook(s));
}

TEST(CheckBox, Mark)
{
  EXPECT_FALSE(GetCheckMark({0, 0, 4, 4}));
  EXPECT_FALSE(GetCheckMark({10, 10, 14, 40}));

  const auto small = GetCheckMark({0, 0, 5, 5});
  ASSERT_TRUE(small);

  /* 24 pixels: the points themselves around the centre (12, 12) */
  const auto mark = GetCheckMark({0, 0, 24, 24});
  ASSERT_TRUE(mark);
  const std::array<PixelPoint, 6> expected{{
    {4, 10}, {9, 18}, {19, 3}, {20, 7}, {9, 21}, {3, 14},
  }};
  EXPECT_EQ(*mark, expected);

  /* the width scales both axes, also in a tall box */
  const auto tall = GetCheckMark({0, 0, 48, 24});
  ASSERT_TRUE(tall);
  EXPECT_EQ((*tall)[2], PixelPoint(24 + 14, 12 - 18));
}
