#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

using Widths = std::vector<unsigned>;
using Rows = std::vector<unsigned>;

TEST(ButtonPanelLayout, RowsTable)
{
  const LayoutValues layout;
  const struct {
    Widths widths;
    unsigned width;
    Rows expected;
  } cases[] = {
    /* greedy 3 + 1, balanced to 2 + 2 */
    {{120, 120, 120, 120}, 400, {2, 2}},
    {{80, 80}, 400, {2}},
    {{100, 100, 100, 100, 100}, 250, {2, 2, 1}},
    /* the widest button sets the column: it may not move down */
    {{60, 60, 60, 200}, 250, {3, 1}},
    /* one button wider than the panel still gets its row */
    {{500}, 400, {1}},
    /* greedy 4 + 4 + 1: one button moves down into the last row */
    {Widths(9, 50), 200, {4, 3, 2}},
    /* a wide last button keeps its row to itself */
    {{50, 50, 50, 50, 50, 50, 50, 200}, 240, {4, 3, 1}},
    {{}, 400, {}},
  };

  for (const auto &c : cases)
    EXPECT_EQ(ButtonPanelLayout::CalculateRows(c.widths, c.width),
              c.expected) << c.widths.size() << " in " << c.width;

  /* never more than 12 rows */
  EXPECT_EQ(ButtonPanelLayout::CalculateRows(Widths(12, 500), 100).size(),
            12u);
}

TEST(ButtonPanelLayout, BottomRowsAndHeights)
{
  /* minimum control height 20, maximum 30 */
  const LayoutValues layout(20, 30);

  auto g = ButtonPanelLayout::Bottom(Widths{100, 100}, {0, 0, 400, 300});
  EXPECT_EQ(g.buttons[0], (PixelRect{0, 270, 200, 300}));
  EXPECT_EQ(g.buttons[1], (PixelRect{200, 270, 400, 300}));
  EXPECT_EQ(g.remaining, (PixelRect{0, 0, 400, 270}));

  /* four 120-px buttons in 400 px: two rows of two, the last at the bottom */
  g = ButtonPanelLayout::Bottom(Widths{120, 120, 120, 120}, {0, 0, 400, 300});
  EXPECT_EQ(g.buttons[0], (PixelRect{0, 240, 200, 270}));
  EXPECT_EQ(g.buttons[1], (PixelRect{200, 240, 400, 270}));
  EXPECT_EQ(g.buttons[2], (PixelRect{0, 270, 200, 300}));
  EXPECT_EQ(g.buttons[3], (PixelRect{200, 270, 400, 300}));
  EXPECT_EQ(g.remaining, (PixelRect{0, 0, 400, 240}));

  /* little height: rows of half the rest, not below the minimum */
  g = ButtonPanelLayout::Bottom(Widths{100}, {0, 0, 400, 50});
  EXPECT_EQ(g.buttons[0], (PixelRect{0, 25, 400, 50}));
  g = ButtonPanelLayout::Bottom(Widths{100}, {0, 0, 400, 30});
  EXPECT_EQ(g.buttons[0], (PixelRect{0, 10, 400, 30}));
  g = ButtonPanelLayout::Bottom(Widths{100}, {0, 0, 400, 10});
  EXPECT_EQ(g.buttons[0], (PixelRect{0, -10, 400, 10}));
  EXPECT_EQ(g.remaining, (PixelRect{0, -11, 400, -10}));

  /* an explicit first row: exactly two rows */
  g = ButtonPanelLayout::Bottom(Widths{50, 50, 50}, {0, 0, 300, 300}, 1);
  EXPECT_EQ(g.buttons[0], (PixelRect{0, 240, 300, 270}));
  EXPECT_EQ(g.buttons[1], (PixelRect{0, 270, 150, 300}));
  EXPECT_EQ(g.buttons[2], (PixelRect{150, 270, 300, 300}));
}

TEST(ButtonPanelLayout, LeftColumnAndChoice)
{
  const LayoutValues layout(20, 30);

  auto g = ButtonPanelLayout::Left(Widths{40, 80, 30}, {0, 0, 480, 272});
  EXPECT_EQ(g.buttons[0], (PixelRect{0, 0, 80, 30}));
  EXPECT_EQ(g.buttons[1], (PixelRect{0, 30, 80, 60}));
  EXPECT_EQ(g.buttons[2], (PixelRect{0, 60, 80, 90}));
  EXPECT_EQ(g.remaining, (PixelRect{80, 0, 480, 272}));

  /* narrow buttons: the column is 50 layout units wide; a short
     rectangle is shared evenly */
  g = ButtonPanelLayout::Left(Widths{20, 20, 20}, {10, 10, 300, 70});
  EXPECT_EQ(g.buttons[0], (PixelRect{10, 10, 60, 30}));
  EXPECT_EQ(g.buttons[2], (PixelRect{10, 50, 60, 70}));
  EXPECT_EQ(g.remaining, (PixelRect{60, 10, 300, 70}));

  /* a rectangle narrower than the column keeps one pixel */
  g = ButtonPanelLayout::Left(Widths{20}, {0, 0, 40, 100});
  EXPECT_EQ(g.remaining, (PixelRect{50, 0, 51, 100}));

  /* the automatic layout: no buttons, landscape, portrait */
  EXPECT_EQ(ButtonPanelLayout::Automatic(Widths{}, {0, 0, 400, 300}).remaining,
            (PixelRect{0, 0, 400, 300}));
  EXPECT_EQ(ButtonPanelLayout::Automatic(Widths{60}, {0, 0, 400, 300})
              .remaining, (PixelRect{60, 0, 400, 300}));
  EXPECT_EQ(ButtonPanelLayout::Automatic(Widths{60}, {0, 0, 300, 400})
              .remaining, (PixelRect{0, 0, 300, 370}));
}

TEST(ButtonPanelKeys, SelectionShortcutsAndReturn)
{
  UiTest::Driver ui;
  ButtonPanel panel(ui.GetMainWindow(), ui.GetLook().button);
  std::vector<int> clicks;
  for (int i = 0; i < 4; ++i)
    panel.Add("B", [&clicks, i]{ clicks.push_back(i); });
  panel.AddKey('x');
  panel.GetButton(2).SetEnabled(false);
  panel.GetButton(3).Hide();

  /* without a selection only shortcut keys work */
  EXPECT_FALSE(panel.KeyPress(SDLK_RIGHT));
  EXPECT_FALSE(panel.KeyPress(SDLK_RETURN));
  EXPECT_TRUE(panel.KeyPress('x'));
  EXPECT_EQ(clicks, (std::vector<int>{3}));

  panel.StartSelection(0);
  EXPECT_TRUE(panel.GetButton(0).IsSelected());
  EXPECT_TRUE(panel.KeyPress(SDLK_RIGHT));
  EXPECT_EQ(panel.GetSelectedIndex(), 1);
  EXPECT_FALSE(panel.GetButton(0).IsSelected());
  /* the last usable button: Right keeps the selection */
  EXPECT_TRUE(panel.KeyPress(SDLK_RIGHT));
  EXPECT_EQ(panel.GetSelectedIndex(), 1);
  EXPECT_TRUE(panel.KeyPress(SDLK_LEFT));
  EXPECT_TRUE(panel.KeyPress(SDLK_LEFT));
  EXPECT_EQ(panel.GetSelectedIndex(), 0);
  EXPECT_TRUE(panel.KeyPress(SDLK_RETURN));
  EXPECT_EQ(clicks, (std::vector<int>{3, 0}));

  /* Return on a disabled selection does nothing */
  panel.StartSelection(2);
  EXPECT_FALSE(panel.KeyPress(SDLK_RETURN));
  EXPECT_EQ(clicks, (std::vector<int>{3, 0}));
  EXPECT_FALSE(panel.KeyPress('y'));

  /* a button taking the focus becomes the selected one */
  panel.GetButton(1).SetFocus();
  EXPECT_EQ(panel.GetSelectedIndex(), 1);
}

TEST(ButtonPanelLimits, ThirteenthButtonStops)
{
  EXPECT_DEATH({
    UiTest::Driver ui;
    ButtonPanel panel(ui.GetMainWindow(), ui.GetLook().button);
    for (int i = 0; i < 13; ++i)
      panel.Add("B", {});
  }, "more than 12 buttons");
}

TEST(ButtonPanelWidget, SizesAndLayout)
{
  const LayoutValues layout(20, 30);
  UiTest::Driver ui;
  std::vector<std::string> log;

  /* an inner widget of minimum height 0 adds no button row */
  ButtonPanelWidget empty(std::make_unique<RecordingWidget>(
    log, PixelSize{100, 0}, PixelSize{200, 0}));
  EXPECT_EQ(empty.GetMinimumSize(), (PixelSize{100, 0}));
  EXPECT_EQ(empty.GetMaximumSize(), (PixelSize{200, 0}));

  auto inner = std::make_unique<RecordingWidget>(log, PixelSize{100, 50},
                                                 PixelSize{200, 80});
  RecordingWidget &w = *inner;
  ButtonPanelWidget bpw(std::move(inner), ButtonPanelWidget::Alignment::BOTTOM);
  EXPECT_EQ(bpw.GetMinimumSize(), (PixelSize{100, 70}));
  EXPECT_EQ(bpw.GetMaximumSize(), (PixelSize{200, 110}));

  bpw.Initialise(ui.GetMainWindow(), {0, 0, 400, 200});
  bpw.GetButtonPanel().Add("One", {});
  EXPECT_FALSE(bpw.GetButtonPanel().GetButton(0).IsVisible());
  bpw.Prepare(ui.GetMainWindow(), {0, 0, 400, 200});
  bpw.Show({0, 0, 400, 200});
  EXPECT_TRUE(bpw.GetButtonPanel().GetButton(0).IsVisible());
  EXPECT_EQ(w.shown, (PixelRect{0, 0, 400, 170}));
  bpw.Hide();
  EXPECT_FALSE(bpw.GetButtonPanel().GetButton(0).IsVisible());
  bpw.Unprepare();
}

TEST(ButtonPanelFocus, PanelAndWidgetAnswers)
{
  const LayoutValues layout(20, 30);
  UiTest::Driver ui;

  /* a window outside the panel to move the focus to */
  ButtonPanel other(ui.GetMainWindow(), ui.GetLook().button);
  Button &elsewhere = other.Add("Elsewhere", {});

  ButtonPanel panel(ui.GetMainWindow(), ui.GetLook().button);
  EXPECT_FALSE(panel.HasFocus());

  panel.Add("A", {});
  panel.Add("B", {});
  EXPECT_FALSE(panel.HasFocus());
  panel.GetButton(1).SetFocus();
  EXPECT_TRUE(panel.HasFocus());
  panel.GetButton(0).SetFocus();
  EXPECT_TRUE(panel.HasFocus());
  elsewhere.SetFocus();
  EXPECT_FALSE(panel.HasFocus());
  EXPECT_TRUE(other.HasFocus());

  /* the widget answers with its inner widget first, then its buttons */
  struct FocusWidget final : RecordingWidget {
    using RecordingWidget::RecordingWidget;
    bool focused = false;
    bool HasFocus() const noexcept override { return focused; }
  };
  std::vector<std::string> log;
  auto inner = std::make_unique<FocusWidget>(log, PixelSize{100, 50},
                                             PixelSize{200, 80});
  FocusWidget &w = *inner;
  ButtonPanelWidget bpw(std::move(inner), ButtonPanelWidget::Alignment::BOTTOM);
  bpw.Initialise(ui.GetMainWindow(), {0, 0, 400, 200});
  bpw.GetButtonPanel().Add("One", {});
  bpw.Prepare(ui.GetMainWindow(), {0, 0, 400, 200});
  bpw.Show({0, 0, 400, 200});
  EXPECT_FALSE(bpw.HasFocus());
  w.focused = true;
  EXPECT_TRUE(bpw.HasFocus());
  w.focused = false;
  bpw.GetButtonPanel().GetButton(0).SetFocus();
  EXPECT_TRUE(bpw.HasFocus());
  elsewhere.SetFocus();
  EXPECT_FALSE(bpw.HasFocus());
  bpw.Hide();
  bpw.Unprepare();
}
