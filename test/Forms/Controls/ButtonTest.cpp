#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/CheckBoxControl.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "Toolkit/Controls/SymbolButtonRenderer.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <stdexcept>

namespace {

WindowStyle
TabStop()
{
  WindowStyle style;
  style.TabStop();
  return style;
}

} // namespace

TEST(FormsButton, PressDragAndRelease)
{
  UiTest::Driver ui;
  unsigned clicks = 0;
  Button button(ui.GetMainWindow(), ui.GetLook().button, "Press",
                {10, 10, 110, 50}, TabStop(), [&]{ ++clicks; });

  /* press, drag out, drag back in, release: once */
  button.OnMouseDown({5, 5});
  EXPECT_TRUE(button.IsPressed());
  EXPECT_TRUE(button.HasFocus());
  EXPECT_EQ(button.GetState(), ButtonState::PRESSED);
  button.OnMouseMove({150, 5}, 0);
  EXPECT_FALSE(button.IsPressed());
  button.OnMouseMove({99, 39}, 0);
  EXPECT_TRUE(button.IsPressed());
  button.OnMouseUp({99, 39});
  EXPECT_EQ(clicks, 1u);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_FALSE(button.HasCapture());

  /* press, drag out, release outside: nothing */
  button.OnMouseDown({5, 5});
  button.OnMouseMove({-1, 5}, 0);
  button.OnMouseUp({-1, 5});
  EXPECT_EQ(clicks, 1u);

  /* a cancelled press does nothing either */
  button.OnMouseDown({5, 5});
  button.OnCancelMode();
  button.OnMouseUp({5, 5});
  EXPECT_EQ(clicks, 1u);

  /* keys: Return and Space click */
  EXPECT_TRUE(button.OnKeyCheck(SDLK_RETURN));
  EXPECT_TRUE(button.OnKeyDown(SDLK_RETURN));
  EXPECT_TRUE(button.OnKeyDown(SDLK_SPACE));
  EXPECT_EQ(clicks, 3u);
  EXPECT_FALSE(button.OnKeyDown('a'));
}

TEST(FormsButton, PressThroughTheModalLoop)
{
  UiTest::Driver ui;
  UI::SingleWindow &main = ui.GetMainWindow();
  unsigned clicks = 0;
  Button button(main, ui.GetLook().button, "Press", {10, 10, 110, 50},
                TabStop(), [&]{ ++clicks; });

  ui.MouseDown({20, 20});
  ui.MouseMove({300, 300});
  ui.MouseMove({30, 30});
  ui.MouseUp({30, 30});
  ui.Drain();
  EXPECT_EQ(clicks, 1u);
}

TEST(FormsButton, StatesCaptionsAndFailures)
{
  UiTest::Driver ui;
  const ButtonLook &look = ui.GetLook().button;
  Button button(ui.GetMainWindow(), look, "Text", {0, 0, 80, 30}, TabStop(),
                []{ throw std::runtime_error("broken action"); });

  /* disabled wins over focus, focus over selection */
  button.SetSelected(true);
  EXPECT_EQ(button.GetState(), ButtonState::SELECTED);
  button.SetFocus();
  EXPECT_EQ(button.GetState(), ButtonState::FOCUSED);
  button.SetEnabled(false);
  EXPECT_EQ(button.GetState(), ButtonState::DISABLED);
  button.SetEnabled(true);

  /* an action that throws is logged; the button stays usable */
  EXPECT_NO_THROW(button.Click());
  EXPECT_TRUE(button.OnClicked());

  Button plain(ui.GetMainWindow(), look, "Plain", {0, 40, 80, 70}, TabStop());
  EXPECT_FALSE(plain.OnClicked());

  /* a line of text and one symbol: the symbol only */
  button.SetCaption(look, "Next\n>");
  auto *symbol = dynamic_cast<SymbolButtonRenderer *>(&button.GetRenderer());
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->GetCaption(), ">");

  button.SetCaption(look, "Two words");
  auto *text = dynamic_cast<TextButtonRenderer *>(&button.GetRenderer());
  ASSERT_NE(text, nullptr);
  button.SetCaption(std::string(100, 'x'));
  EXPECT_EQ(text->GetCaption().size(), 63u);
}

TEST(FormsCheckBox, ToggleAndCallbacks)
{
  UiTest::Driver ui;
  std::vector<bool> changes;
  CheckBoxControl box;
  box.Create(ui.GetMainWindow(), ui.GetLook(), "Option", {0, 0, 150, 30},
             TabStop(), [&](bool v){ changes.push_back(v); });

  box.SetState(true);
  EXPECT_TRUE(box.GetState());
  EXPECT_TRUE(changes.empty());

  box.SetFocus();
  EXPECT_TRUE(box.OnKeyDown(SDLK_SPACE));
  EXPECT_FALSE(box.GetState());
  EXPECT_TRUE(box.OnKeyDown(SDLK_RETURN));
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));

  /* a press released outside does not toggle */
  box.OnMouseDown({5, 5});
  box.OnMouseMove({500, 5}, 0);
  box.OnMouseUp({500, 5});
  EXPECT_TRUE(box.GetState());
  box.OnMouseDown({5, 5});
  box.OnMouseUp({5, 5});
  EXPECT_FALSE(box.GetState());
  EXPECT_FALSE(box.IsPressed());
  EXPECT_EQ(changes, (std::vector<bool>{false, true, false}));
}

TEST(FormsFrame, WrappedTextHeight)
{
  const Font &font = UiTest::GetTestDialogLook().text_font;
  const unsigned line = font.GetHeight();
  EXPECT_EQ(CalcWrappedTextHeight(font, "", 100), 0u);
  EXPECT_EQ(CalcWrappedTextHeight(font, "one", 500), line);
  EXPECT_EQ(CalcWrappedTextHeight(font, "one\ntwo\nthree", 500), 3 * line);
  EXPECT_GE(CalcWrappedTextHeight(font, "many words in a very narrow frame",
                                  60), 3 * line);
}

TEST(FormsFrame, GridViewLaysOutAfterResize)
{
  UiTest::Driver ui;

  struct Grid : GridView {
    std::vector<PixelSize> layouts;
    using GridView::GridView;
    ~Grid() noexcept override { Destroy(); }
    void UpdateLayout() noexcept override { layouts.push_back(GetSize()); }
  };

  Grid grid;
  grid.Create(&ui.GetMainWindow(), {0, 0, 100, 50});
  grid.Resize({200, 80});
  ASSERT_FALSE(grid.layouts.empty());
  EXPECT_EQ(grid.layouts.back(), (PixelSize{200, 80}));
}
