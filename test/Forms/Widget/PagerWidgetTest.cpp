#include "Forms/Widget/PagerWidget.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using Log = std::vector<std::string>;

namespace {

/** A page that can refuse to be entered or left and can hold the focus. */
class Page : public RecordingWidget {
public:
  bool activate_result = true, can_leave = true, focused = false;
  unsigned activations = 0, reactivations = 0;

  using RecordingWidget::RecordingWidget;

  bool Activate() noexcept override {
    ++activations;
    return activate_result;
  }
  void Reactivate() noexcept override { ++reactivations; }
  bool CanLeave() noexcept override {
    log.push_back("canleave");
    return can_leave;
  }
  bool SetFocus() noexcept override {
    focused = true;
    return true;
  }
  bool HasFocus() const noexcept override { return focused; }
  void Hide() noexcept override {
    RecordingWidget::Hide();
    focused = false;
  }
};

struct Fixture {
  UiTest::Driver ui;
  PagerWidget pager;
  Log logs[4];
  Page *pages[4];
  unsigned flips = 0;

  explicit Fixture(unsigned n) {
    pager.SetPageFlippedCallback([this]{ ++flips; });
    for (unsigned i = 0; i < n; ++i) {
      auto p = std::make_unique<Page>(logs[i]);
      pages[i] = p.get();
      pager.Add(std::move(p));
    }
  }

  void Open() {
    pager.Initialise(ui.GetMainWindow(), {0, 0, 100, 80});
    pager.Prepare(ui.GetMainWindow(), {0, 0, 100, 80});
    pager.Show({0, 0, 100, 80});
  }
};

unsigned
Count(const Log &log, const char *what)
{
  return std::count(log.begin(), log.end(), what);
}

} // namespace

TEST(PagerWidget, NextAndPreviousTable)
{
  const struct {
    unsigned pages, start;
    bool next, wrap;
    bool result;
    unsigned expected;
  } cases[] = {
    /* one page: nowhere to go, with or without wrap */
    {1, 0, true, true, false, 0},
    {1, 0, false, true, false, 0},
    {3, 0, true, false, true, 1},
    /* the last page wraps only when asked */
    {3, 2, true, true, true, 0},
    {3, 2, true, false, false, 2},
    {3, 0, false, true, true, 2},
    {3, 0, false, false, false, 0},
    {3, 2, false, false, true, 1},
  };

  for (const auto &c : cases) {
    Fixture f(c.pages);
    f.Open();
    ASSERT_TRUE(f.pager.SetCurrent(c.start));
    const unsigned flips = f.flips;
    const bool result = c.next ? f.pager.Next(c.wrap)
                               : f.pager.Previous(c.wrap);
    EXPECT_EQ(result, c.result) << c.pages << " " << c.start << " "
                                << c.next << " " << c.wrap;
    EXPECT_EQ(f.pager.GetCurrentIndex(), c.expected);
    EXPECT_EQ(f.flips - flips, c.expected != c.start ? 1u : 0u);
    for (unsigned i = 0; i < c.pages; ++i)
      EXPECT_EQ(f.pages[i]->visible, i == c.expected);
  }
}

TEST(PagerWidget, RefusalsKeepThePage)
{
  Fixture f(3);
  f.Open();

  /* the old page refuses to be left */
  f.pages[0]->can_leave = false;
  EXPECT_FALSE(f.pager.SetCurrent(1, true));
  EXPECT_EQ(f.pager.GetCurrentIndex(), 0u);
  EXPECT_TRUE(f.pages[0]->visible);
  EXPECT_EQ(f.pages[1]->activations, 0u);

  /* the new page refuses to be entered, asked only on a click */
  f.pages[0]->can_leave = true;
  f.pages[1]->activate_result = false;
  EXPECT_FALSE(f.pager.SetCurrent(1, true));
  EXPECT_EQ(f.pager.GetCurrentIndex(), 0u);
  EXPECT_EQ(f.flips, 0u);
  EXPECT_TRUE(f.pager.SetCurrent(1, false));
  EXPECT_EQ(f.pages[1]->activations, 1u);
  EXPECT_EQ(f.pager.GetCurrentIndex(), 1u);

  /* clicking the current page reactivates it */
  EXPECT_TRUE(f.pager.SetCurrent(1, true));
  EXPECT_EQ(f.pages[1]->reactivations, 1u);
  EXPECT_EQ(f.flips, 1u);

  /* a hidden pager switched by the program asks nobody */
  f.pager.Hide();
  f.pages[1]->can_leave = false;
  f.pages[2]->activate_result = false;
  EXPECT_TRUE(f.pager.SetCurrent(2, false));
  EXPECT_EQ(Count(f.logs[1], "canleave"), 0u);
  EXPECT_FALSE(f.pages[2]->visible);
}

TEST(PagerWidget, ActionPageRunsAndKeepsTheOldPage)
{
  Fixture f(1);
  unsigned runs = 0;
  f.pager.Add(std::make_unique<ActionWidget>([&]{ ++runs; }));
  f.Open();

  EXPECT_FALSE(f.pager.SetCurrent(1, true));
  EXPECT_EQ(runs, 1u);
  EXPECT_EQ(f.pager.GetCurrentIndex(), 0u);
  EXPECT_TRUE(f.pages[0]->visible);
}

TEST(PagerWidget, FocusFollowsThePageFlip)
{
  Fixture f(2);
  f.Open();

  f.pages[0]->focused = true;
  EXPECT_TRUE(f.pager.Next(false));
  EXPECT_TRUE(f.pages[1]->focused);

  /* without focus on the old page the new one does not take it */
  f.pages[1]->focused = false;
  EXPECT_TRUE(f.pager.Previous(false));
  EXPECT_FALSE(f.pages[0]->focused);
}

TEST(PagerWidget, Lifecycle)
{
  UiTest::Driver ui;
  ContainerWindow &parent = ui.GetMainWindow();
  PagerWidget pager;
  Log a, b, late;
  auto first = std::make_unique<Page>(a, PixelSize{50, 10},
                                      PixelSize{60, 90});
  auto second = std::make_unique<Page>(b, PixelSize{20, 30},
                                       PixelSize{200, 40});
  Page &p0 = *first, &p1 = *second;
  pager.Add(std::move(first));
  pager.Add(std::move(second));

  /* largest width and height taken separately */
  EXPECT_EQ(pager.GetMinimumSize(), (PixelSize{50, 30}));
  EXPECT_EQ(pager.GetMaximumSize(), (PixelSize{200, 90}));

  /* before it is prepared, the index is only recorded */
  pager.Initialise(parent, {0, 0, 100, 80});
  EXPECT_TRUE(pager.SetCurrent(1, true));
  EXPECT_EQ(p1.activations, 0u);
  EXPECT_EQ(Count(b, "prepare"), 0u);
  EXPECT_EQ(pager.GetCurrentIndex(), 1u);

  pager.Prepare(parent, {0, 0, 100, 80});
  EXPECT_EQ(Count(a, "prepare"), 1u);
  EXPECT_EQ(Count(b, "prepare"), 1u);
  pager.Show({0, 0, 100, 80});
  EXPECT_FALSE(p0.visible);
  EXPECT_TRUE(p1.visible);
  EXPECT_EQ(p1.shown, (PixelRect{0, 0, 100, 80}));

  /* a page added late catches up at once */
  auto added = std::make_unique<Page>(late);
  pager.Add(std::move(added));
  EXPECT_EQ(late, (Log{"initialise", "prepare"}));

  pager.Move({0, 10, 100, 70});
  EXPECT_EQ(p1.shown, (PixelRect{0, 10, 100, 70}));

  /* Save stops at the first refusal */
  p0.save_result = false;
  bool changed = false;
  EXPECT_FALSE(pager.Save(changed));
  EXPECT_EQ(Count(b, "save"), 0u);

  pager.Hide();
  EXPECT_FALSE(p1.visible);
  pager.Unprepare();
  EXPECT_EQ(Count(a, "unprepare"), 1u);
  EXPECT_EQ(Count(late, "unprepare"), 1u);
}

TEST(PagerWidget, FortyNinthPageStops)
{
  EXPECT_DEATH({
    PagerWidget pager;
    for (unsigned i = 0; i <= PagerWidget::MAX_PAGES; ++i)
      pager.Add(std::make_unique<ActionWidget>([]{}));
  }, "too many pages");
}
