#include "Forms/Widget/CursorBarWidget.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <utility>

TEST(CursorBarSize, RowsAndTouchMode)
{
  const LayoutValues layout(25, 40);
  UiTest::Driver ui;

  EXPECT_EQ(CursorBarWidget(0).GetRows(), 1u);
  EXPECT_EQ(CursorBarWidget(7).GetRows(), 4u);
  EXPECT_EQ(CursorBarWidget(3).GetRows(), 3u);

  /* the maximum control height on a touch screen */
  ui.SetTouchMode(true);
  CursorBarWidget two(2);
  EXPECT_EQ(two.GetMinimumSize(), (PixelSize{100, 81}));
  EXPECT_EQ(two.GetMaximumSize(), (PixelSize{4096, 81}));

  ui.SetTouchMode(false);
  EXPECT_EQ(two.GetMinimumSize(), (PixelSize{100, 51}));
}

TEST(CursorBarSize, RowGeometry)
{
  const LayoutValues layout(20, 30);

  auto rows = CalculateCursorBarRows({300, 41}, 2, 41);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].previous, (PixelRect{0, 0, 40, 20}));
  EXPECT_EQ(rows[0].next, (PixelRect{260, 0, 300, 20}));
  EXPECT_EQ(rows[0].label, (PixelRect{40, 0, 260, 20}));
  EXPECT_EQ(rows[1].previous, (PixelRect{0, 21, 40, 41}));

  /* a narrow bar: a fifth of the width */
  rows = CalculateCursorBarRows({100, 20}, 1, 20);
  EXPECT_EQ(rows[0].previous, (PixelRect{0, 0, 20, 20}));
  /* tiny ones keep one pixel */
  rows = CalculateCursorBarRows({8, 2}, 4, 83);
  EXPECT_EQ(rows[0].previous.GetWidth(), 1);
  EXPECT_EQ(rows[0].label.GetHeight(), 1);
}

TEST(CursorBarInput, StepsAndLabels)
{
  const LayoutValues layout(20, 30);
  UiTest::Driver ui;
  std::vector<std::pair<unsigned, int>> steps;
  std::vector<unsigned> labels;

  CursorBarWidget bar(2, [&](unsigned row, int d) {
    steps.emplace_back(row, d);
  }, [&](unsigned row) { labels.push_back(row); });

  ContainerWindow &parent = ui.GetMainWindow();
  bar.Initialise(parent, {0, 400, 640, 441});
  bar.Prepare(parent, {0, 400, 640, 441});
  bar.Show({0, 400, 640, 441});
  bar.SetLabelText(1, "12:00");
  EXPECT_EQ(bar.GetBar().GetLabel(1).GetText(), "12:00");

  ui.ClickOn(bar.GetBar().GetPreviousButton(1));
  ui.ClickOn(bar.GetBar().GetNextButton(0));
  ui.ClickOn(bar.GetBar().GetLabel(0));
  ui.Drain();

  EXPECT_EQ(steps, (std::vector<std::pair<unsigned, int>>{{1, -1}, {0, 1}}));
  EXPECT_EQ(labels, (std::vector<unsigned>{0}));

  /* a label without a function lets the press go on */
  CursorBarWidget quiet(1);
  quiet.Initialise(parent, {0, 0, 200, 30});
  quiet.Prepare(parent, {0, 0, 200, 30});
  EXPECT_FALSE(quiet.GetBar().GetLabel(0).OnMouseDown({1, 1}));
  EXPECT_TRUE(bar.GetBar().GetLabel(0).OnMouseDown({1, 1}));

  bar.SetLabelEnabled(0, false);
  EXPECT_FALSE(bar.GetBar().GetLabel(0).IsLabelEnabled());

  bar.Hide();
  bar.Unprepare();
  quiet.Unprepare();
}
