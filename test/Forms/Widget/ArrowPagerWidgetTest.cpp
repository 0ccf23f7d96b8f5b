#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <memory>

using Log = std::vector<std::string>;

TEST(ArrowPagerLayout, PortraitAndLandscape)
{
  const struct {
    PixelRect rc;
    bool extra;
    ArrowPagerLayout expected;
  } cases[] = {
    /* portrait: a row at the bottom, arrows a quarter each */
    {{0, 0, 200, 300}, false,
     {{0, 0, 200, 270}, {0, 270, 50, 300}, {50, 270, 100, 300},
      {100, 270, 200, 300}, {}}},
    /* the extra widget sits in a strip above the row */
    {{0, 0, 200, 300}, true,
     {{0, 0, 200, 240}, {0, 270, 50, 300}, {50, 270, 100, 300},
      {100, 270, 200, 300}, {0, 240, 200, 270}}},
    /* landscape: a column at the left, close at its bottom */
    {{10, 0, 310, 200}, false,
     {{70, 0, 310, 200}, {10, 140, 40, 170}, {40, 140, 70, 170},
      {10, 170, 70, 200}, {}}},
    /* the extra widget widens the column and takes what is above */
    {{10, 0, 310, 200}, true,
     {{90, 0, 310, 200}, {10, 140, 50, 170}, {50, 140, 90, 170},
      {10, 170, 90, 200}, {10, 0, 90, 140}}},
    /* too low for the strips: the top stays one pixel above */
    {{0, 0, 20, 20}, false,
     {{0, 0, 20, 1}, {0, 1, 5, 20}, {5, 1, 10, 20}, {10, 1, 20, 20}, {}}},
  };

  for (const auto &c : cases) {
    const auto l = CalculateArrowPagerLayout(c.rc, 30, 60, c.extra, 80);
    EXPECT_EQ(l.pager, c.expected.pager);
    EXPECT_EQ(l.previous, c.expected.previous);
    EXPECT_EQ(l.next, c.expected.next);
    EXPECT_EQ(l.close, c.expected.close);
    if (c.extra) {
      EXPECT_EQ(l.extra, c.expected.extra);
    }
  }
}

namespace {

struct Fixture {
  LayoutValues layout;
  UiTest::Driver ui;
  Log log;
  unsigned closed = 0;
  ArrowPagerWidget pager{UiTest::GetTestDialogLook().button,
                         [this]{ ++closed; }};

  explicit Fixture(unsigned n,
                   ArrowPagerWidget::CanAdvanceCallback can_advance = {}) {
    for (unsigned i = 0; i < n; ++i)
      pager.Add(std::make_unique<RecordingWidget>(log));
    pager.SetCanAdvance(std::move(can_advance));
    const PixelRect rc{0, 0, 300, 400};
    pager.Initialise(ui.GetMainWindow(), rc);
    pager.Prepare(ui.GetMainWindow(), rc);
    pager.Show(rc);
  }
};

} // namespace

TEST(ArrowPagerWidget, ButtonsFollowThePage)
{
  {
    Fixture f(1);
    EXPECT_FALSE(f.pager.GetPreviousButton().IsEnabled());
    EXPECT_FALSE(f.pager.GetNextButton().IsEnabled());
    EXPECT_FALSE(f.pager.Next(true));
    /* the pages take no focus: the close button gets it */
    EXPECT_TRUE(f.pager.SetFocus());
    EXPECT_TRUE(f.pager.GetCloseButton().HasFocus());
  }

  Fixture f(3, [](unsigned i){ return i != 2; });
  EXPECT_FALSE(f.pager.GetPreviousButton().IsEnabled());
  EXPECT_TRUE(f.pager.GetNextButton().IsEnabled());

  EXPECT_TRUE(f.pager.KeyPress(SDLK_RIGHT));
  EXPECT_TRUE(f.pager.KeyPress(SDLK_RIGHT));
  EXPECT_EQ(f.pager.GetCurrentIndex(), 2u);
  EXPECT_TRUE(f.pager.GetPreviousButton().IsEnabled());
  EXPECT_FALSE(f.pager.GetNextButton().IsEnabled());

  /* page 2 may not be left forwards, but Right is still consumed */
  EXPECT_TRUE(f.pager.KeyPress(SDLK_RIGHT));
  EXPECT_EQ(f.pager.GetCurrentIndex(), 2u);
  f.pager.OnSwipe(true);
  EXPECT_EQ(f.pager.GetCurrentIndex(), 2u);

  /* backwards wraps by key and swipe */
  EXPECT_TRUE(f.pager.KeyPress(SDLK_LEFT));
  EXPECT_TRUE(f.pager.KeyPress(SDLK_LEFT));
  EXPECT_EQ(f.pager.GetCurrentIndex(), 0u);
  f.pager.OnSwipe(false);
  EXPECT_EQ(f.pager.GetCurrentIndex(), 2u);

  EXPECT_FALSE(f.pager.KeyPress(SDLK_a));
}

TEST(ArrowPagerWidget, ButtonClicksAndFocus)
{
  Fixture f(3);

  /* ">" does not wrap */
  for (unsigned i = 0; i < 3; ++i)
    f.ui.ClickOn(f.pager.GetNextButton());
  f.ui.Drain();
  EXPECT_EQ(f.pager.GetCurrentIndex(), 2u);

  /* focus on "<" moves on when it becomes disabled */
  f.pager.GetPreviousButton().SetFocus();
  f.pager.SetCurrent(0);
  EXPECT_TRUE(f.pager.GetNextButton().HasFocus());

  /* Up and Down cycle through the buttons */
  EXPECT_TRUE(f.pager.KeyPress(SDLK_DOWN));
  EXPECT_TRUE(f.pager.GetCloseButton().HasFocus());
  EXPECT_TRUE(f.pager.KeyPress(SDLK_UP));
  EXPECT_TRUE(f.pager.GetNextButton().HasFocus());

  f.ui.ClickOn(f.pager.GetCloseButton());
  f.ui.Drain();
  EXPECT_EQ(f.closed, 1u);
}

namespace {

/** A page of two buttons in a container, as a settings panel. */
class ButtonsPage final : public WindowWidget {
public:
  Button *first = nullptr, *last = nullptr;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    WindowStyle hidden;
    hidden.Hide();
    hidden.ControlParent();
    auto panel = std::make_unique<PanelControl>(parent, rc, hidden);
    WindowStyle style;
    style.TabStop();
    const ButtonLook &look = UiTest::GetTestDialogLook().button;
    first = new Button(*panel, look, "A", {0, 0, 50, 20}, style);
    last = new Button(*panel, look, "B", {0, 30, 50, 50}, style);
    SetWindow(std::move(panel));
  }

  void Unprepare() noexcept override {
    delete first;
    delete last;
    first = last = nullptr;
    DeleteWindow();
  }
};

} // namespace

TEST(ArrowPagerWidget, UpFocusesAContainerPageFromItsEnd)
{
  LayoutValues layout;
  UiTest::Driver ui;
  ArrowPagerWidget pager{UiTest::GetTestDialogLook().button, []{}};
  auto page = std::make_unique<ButtonsPage>();
  ButtonsPage &buttons = *page;
  pager.Add(std::move(page));
  pager.Add(std::make_unique<ButtonsPage>());
  const PixelRect rc{0, 0, 300, 400};
  pager.Initialise(ui.GetMainWindow(), rc);
  pager.Prepare(ui.GetMainWindow(), rc);
  pager.Show(rc);

  /* on the first page ">" has the focus; Up from it, with "<" off,
     goes to the page's last control, not its first */
  ASSERT_TRUE(pager.SetFocus());
  ASSERT_TRUE(pager.GetNextButton().HasFocus());
  EXPECT_TRUE(pager.KeyPress(SDLK_UP));
  EXPECT_TRUE(buttons.last->HasFocus());
  EXPECT_FALSE(buttons.first->HasFocus());

  pager.Hide();
  pager.Unprepare();
}
