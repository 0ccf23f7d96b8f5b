#include "Forms/Widget/TabWidget.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Look/LookTestUtil.hpp"
#include "Toolkit/Text/Font.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <memory>

using Log = std::vector<std::string>;

TEST(TabLayout, TabRects)
{
  /* a column: step (E - 1) / n, the margin off the right */
  EXPECT_EQ(CalculateTabRects({60, 91}, 3, true, 5),
            (std::vector<PixelRect>{{0, 1, 55, 30}, {0, 31, 55, 60},
                                    {0, 61, 55, 90}}));

  /* four tabs: one row */
  EXPECT_EQ(CalculateTabRects({401, 35}, 4, false, 5),
            (std::vector<PixelRect>{{1, 0, 100, 29}, {101, 0, 200, 29},
                                    {201, 0, 300, 29}, {301, 0, 400, 29}}));

  /* five tabs: two rows of 2 and 3 */
  EXPECT_EQ(CalculateTabRects({301, 65}, 5, false, 5),
            (std::vector<PixelRect>{{1, 0, 150, 29}, {151, 0, 300, 29},
                                    {1, 30, 100, 59}, {101, 30, 200, 59},
                                    {201, 30, 300, 59}}));

  EXPECT_TRUE(CalculateTabRects({100, 30}, 0, false, 5).empty());
}

/* an icon fills its tab less the padding, its aspect kept, with the
   caption below where both fit */
TEST(TabLayout, IconFillsTheTab)
{
  struct Case {
    const char *what;
    PixelRect tab;
    PixelSize icon;
    unsigned caption_width;
    PixelRect icon_rc, caption_rc;
  };
  /* padding 4, font height 16 */
  const Case cases[] = {
    {"a tall landscape tab: icon over caption", {0, 0, 85, 100}, {9, 9}, 40,
     {6, 4, 78, 76}, {4, 80, 81, 96}},
    {"a wide portrait tab: icon over caption", {0, 0, 120, 60}, {9, 9}, 40,
     {44, 4, 76, 36}, {4, 40, 116, 56}},
    {"too low for a caption", {0, 0, 120, 40}, {9, 9}, 40,
     {44, 4, 76, 36}, {4, 36, 4, 36}},
    {"a caption wider than the tab", {0, 0, 60, 100}, {9, 9}, 80,
     {4, 24, 56, 76}, {4, 96, 4, 96}},
    {"no caption", {0, 0, 85, 100}, {9, 9}, 0,
     {4, 11, 81, 88}, {4, 96, 4, 96}},
    {"a wide icon is limited by the width", {0, 0, 48, 100}, {20, 10}, 0,
     {4, 40, 44, 60}, {4, 96, 4, 96}},
  };

  for (const Case &c : cases) {
    const TabContentLayout l = LayoutTabContent(c.tab, c.icon, 4, 16,
                                                c.caption_width);
    EXPECT_EQ(l.icon, c.icon_rc) << c.what;
    EXPECT_EQ(l.caption, c.caption_rc) << c.what;
    /* inside the tab, and apart from the caption */
    EXPECT_GE(l.icon.left, c.tab.left) << c.what;
    EXPECT_LE(l.icon.right, c.tab.right) << c.what;
    EXPECT_LE(l.icon.bottom, l.caption.top) << c.what;
  }

  /* an icon without size draws nothing */
  EXPECT_EQ(LayoutTabContent({0, 0, 85, 100}, {0, 0}, 4, 16, 0).icon.GetHeight(), 0);
}

/* the current tab's highlight crosses the margin and covers no other tab */
TEST(TabLayout, JoinCrossesOnlyTheMargin)
{
  struct Case {
    PixelSize size;
    unsigned n, current;
    bool vertical;
    PixelRect join;
  };
  const Case cases[] = {
    {{60, 91}, 3, 1, true, {55, 31, 60, 60}},
    {{401, 35}, 4, 2, false, {201, 29, 300, 35}},
    /* a tab of the first row: below the second row, not over it */
    {{301, 65}, 5, 0, false, {1, 59, 150, 65}},
    {{301, 65}, 5, 1, false, {151, 59, 300, 65}},
    {{301, 65}, 5, 3, false, {101, 59, 200, 65}},
  };

  for (const Case &c : cases) {
    const auto tabs = CalculateTabRects(c.size, c.n, c.vertical, 5);
    const PixelRect join = CalculateTabJoinRect(tabs, c.current, c.size,
                                                c.vertical);
    EXPECT_EQ(join, c.join) << c.n << " tabs, tab " << c.current;
    for (const PixelRect &t : tabs)
      EXPECT_FALSE(join.left < t.right && t.left < join.right &&
                   join.top < t.bottom && t.top < join.bottom)
        << c.n << " tabs, tab " << c.current;
  }
}

namespace {

class Page : public RecordingWidget {
public:
  bool activate_result = true, focused = false;
  using RecordingWidget::RecordingWidget;

  bool Activate() noexcept override { return activate_result; }
  bool SetFocus() noexcept override {
    focused = true;
    return true;
  }
  bool HasFocus() const noexcept override { return focused; }
};

struct Fixture {
  LayoutValues layout;
  UiTest::Driver ui;
  Log log;
  TabWidget tabs{TabWidget::Orientation::HORIZONTAL};
  std::vector<Page *> pages;

  explicit Fixture(unsigned n) {
    const PixelRect rc{0, 0, 400, 300};
    tabs.Initialise(ui.GetMainWindow(), rc);
    for (unsigned i = 0; i < n; ++i) {
      auto p = std::make_unique<Page>(log);
      pages.push_back(p.get());
      tabs.AddTab(std::move(p), "Tab");
    }
    tabs.Prepare(ui.GetMainWindow(), rc);
    tabs.Show(rc);
  }

  PixelPoint TabCentre(unsigned i) const {
    const PixelRect &rc = tabs.GetDisplay().GetTabRect(i);
    const PixelPoint origin = ui.CentreOf(tabs.GetDisplay());
    const PixelSize size = tabs.GetDisplay().GetSize();
    return {origin.x - int(size.width) / 2 + (rc.left + rc.right) / 2,
            origin.y - int(size.height) / 2 + (rc.top + rc.bottom) / 2};
  }
};

} // namespace

TEST(TabWidget, FiveTabsMakeTheBarTwiceAsHigh)
{
  unsigned h4;
  {
    Fixture four(4);
    h4 = four.tabs.GetDisplay().GetRecommendedRowHeight();
    EXPECT_EQ(four.pages[0]->shown.top, int(h4));
    /* one row */
    EXPECT_EQ(four.tabs.GetDisplay().GetTabRect(3).top, 0);
  }

  Fixture five(5);
  EXPECT_EQ(five.tabs.GetDisplay().GetRecommendedRowHeight(), 2 * h4);
  EXPECT_EQ(five.pages[0]->shown.top, int(2 * h4));
  /* two rows of 2 and 3 */
  EXPECT_EQ(five.tabs.GetDisplay().GetTabRect(1).top, 0);
  EXPECT_GT(five.tabs.GetDisplay().GetTabRect(2).top, 0);
}

TEST(TabWidget, PointerSelectsOnlyOnRelease)
{
  Fixture f(3);

  /* released off the pressed tab: nothing */
  f.ui.MouseDown(f.TabCentre(1));
  f.ui.MouseMove(f.TabCentre(2));
  f.ui.MouseUp(f.TabCentre(2));
  f.ui.Drain();
  EXPECT_EQ(f.tabs.GetCurrentIndex(), 0u);

  f.ui.Click(f.TabCentre(2));
  f.ui.Drain();
  EXPECT_EQ(f.tabs.GetCurrentIndex(), 2u);
  EXPECT_EQ(f.tabs.GetDisplay().GetCurrentIndex(), 2u);
  EXPECT_TRUE(f.pages[2]->visible);
  EXPECT_TRUE(f.pages[2]->focused);
}

TEST(TabWidget, RefusedActivateKeepsTheTab)
{
  Fixture f(3);
  f.pages[1]->activate_result = false;
  EXPECT_FALSE(f.tabs.ClickPage(1));
  EXPECT_EQ(f.tabs.GetCurrentIndex(), 0u);
  EXPECT_EQ(f.tabs.GetDisplay().GetCurrentIndex(), 0u);

  /* the next/previous keys of the bar wrap and do not ask Activate */
  f.tabs.GetDisplay().SetFocus();
  f.ui.Key(SDLK_LEFT);
  f.ui.Drain();
  EXPECT_EQ(f.tabs.GetCurrentIndex(), 2u);

  /* the direct page keys; one past the tabs is consumed and ignored */
  f.tabs.GetDisplay().SetFocus();
  f.ui.Key(SDLK_SELECT);
  f.ui.Drain();
  EXPECT_EQ(f.tabs.GetCurrentIndex(), 0u);
  f.tabs.GetDisplay().SetFocus();
  f.ui.Key(SDLK_UNDO);
  f.ui.Drain();
  EXPECT_EQ(f.tabs.GetCurrentIndex(), 0u);
}

TEST(TabWidget, LandscapeColumnWithExtra)
{
  LayoutValues layout;
  UiTest::Driver ui;
  Log log;
  TabWidget tabs(TabWidget::Orientation::AUTO,
                 std::make_unique<RecordingWidget>(log, PixelSize{40, 20},
                                                   PixelSize{90, 500}));
  auto page = std::make_unique<RecordingWidget>(log);
  RecordingWidget &p = *page;
  auto &extra = static_cast<RecordingWidget &>(*tabs.GetExtra());
  const PixelRect rc{0, 0, 400, 200};
  tabs.Initialise(ui.GetMainWindow(), rc);
  tabs.AddTab(std::move(page), "A");
  tabs.Prepare(ui.GetMainWindow(), rc);
  tabs.Show(rc);

  EXPECT_TRUE(tabs.GetDisplay().IsVertical());
  const int w = p.shown.left;
  EXPECT_GE(w, 40);
  /* the extra widget takes at most half the column's height */
  EXPECT_EQ(extra.shown, (PixelRect{0, 0, w, 100}));

  tabs.ExpandExtra();
  EXPECT_EQ(extra.shown, p.shown);
  tabs.CollapseExtra();
  EXPECT_EQ(extra.shown, (PixelRect{0, 0, w, 100}));
}

/* the access dialog's column of captions, at a small, a large and a
   portrait screen: each caption keeps a padding of its own inside its
   tab, as a button's does, rather than touching the tab's edges */
TEST(TabWidget, ColumnCaptionsKeepTheirPadding)
{
  SetUpFonts();
  for (const PixelSize screen : PILOT_SCREENS) {
    ScreenLook on(screen);
    DialogLook &look = on.look;
    UiTest::Options options;
    options.size = screen;
    options.look = &look;
    UiTest::Driver ui(options);
    Log log;

    TabWidget tabs{TabWidget::Orientation::VERTICAL};
    const PixelRect rc{0, 0, int(screen.width), int(screen.height) / 4};
    tabs.Initialise(ui.GetMainWindow(), rc);
    const char *const captions[] = {"Simulator", "Info", "Setup", "Close"};
    for (const char *caption : captions)
      tabs.AddTab(std::make_unique<RecordingWidget>(log), caption);
    tabs.Prepare(ui.GetMainWindow(), rc);
    tabs.Show(rc);

    const int padding = 2 * int(Layout::text_padding);
    for (unsigned i = 0; i < std::size(captions); ++i) {
      const int room = tabs.GetDisplay().GetTabRect(i).GetWidth() -
        int(look.button.font->TextSize(captions[i]).width);
      EXPECT_GE(room, 2 * padding) << captions[i] << " at " << screen.width
                                   << "x" << screen.height;
    }

    tabs.Hide();
    tabs.Unprepare();
  }
}

TEST(TabWidget, ThirtyThirdTabStops)
{
  EXPECT_DEATH({
    UiTest::Driver ui;
    Log log;
    TabWidget tabs;
    for (unsigned i = 0; i <= TabDisplay::MAX_TABS; ++i)
      tabs.AddTab(std::make_unique<RecordingWidget>(log), "x");
  }, "too many tabs");
}
