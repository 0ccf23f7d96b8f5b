#include "Shell/QuickMenu/GridPager.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

GridPager
MakeGrid(unsigned count, unsigned columns, unsigned rows,
         std::set<unsigned> disabled = {})
{
  GridPager g;
  g.count = count;
  g.columns = columns;
  g.rows = rows;
  g.is_enabled = [disabled](unsigned i) { return !disabled.contains(i); };
  return g;
}

/** Moves like the window does: the current page follows the focus. */
int
Move(GridPager &g, unsigned direction, int focused)
{
  const int i = g.MoveFocus(direction, focused);
  const int now = i >= 0 ? i : focused;
  if (now >= 0)
    g.current_page = g.PageOf(now);
  return i;
}

} // namespace

TEST(GridPager, CursorKeysTurnPagesAtTheRowEnds)
{
  struct Case {
    unsigned count, columns, rows;
    int from;
    unsigned direction;
    int expected;
  } cases[] = {
    /* pages of 6: page 1 holds 6..8 and 9 */
    {10, 3, 2, 5, GridPager::RIGHT, 9},
    {10, 3, 2, 2, GridPager::RIGHT, 6},
    {10, 3, 2, 9, GridPager::LEFT, 5},
    {10, 3, 2, 6, GridPager::LEFT, 2},
    /* not at the row's end: the neighbour, no page turn */
    {10, 3, 2, 4, GridPager::RIGHT, 5},
    {10, 3, 2, 4, GridPager::LEFT, 3},
    /* the last item of a short row is its right end */
    {10, 3, 2, 9, GridPager::RIGHT, 3},
  };

  for (const auto &c : cases) {
    auto g = MakeGrid(c.count, c.columns, c.rows);
    g.current_page = g.PageOf(c.from);
    EXPECT_EQ(Move(g, c.direction, c.from), c.expected)
      << "from " << c.from << " direction " << c.direction;
  }
}

TEST(GridPager, TurningBackReturnsToTheRememberedRow)
{
  auto g = MakeGrid(10, 3, 3);
  EXPECT_EQ(Move(g, GridPager::RIGHT, 8), 9);
  EXPECT_EQ(g.current_page, 1u);
  EXPECT_EQ(g.remembered_row, 2u);
  /* back to row 2, not to row 0 (item 2) */
  EXPECT_EQ(Move(g, GridPager::LEFT, 9), 8);
  EXPECT_EQ(g.current_page, 0u);
}

TEST(GridPager, WrapsWithinOnePage)
{
  struct Case {
    int from;
    unsigned direction;
    int expected;
  } cases[] = {
    {3, GridPager::LEFT, 5},   /* left at column 0: the row's last item */
    {5, GridPager::RIGHT, 3},  /* right at the row's end: its first */
    {1, GridPager::UP, 7},     /* up in row 0: the lowest in the column */
    {7, GridPager::DOWN, 1},   /* down in the last row: the top */
    {2, GridPager::UP, 5},     /* column 2 has no item in row 2 */
  };
  for (const auto &c : cases) {
    auto g = MakeGrid(8, 3, 3);
    EXPECT_EQ(Move(g, c.direction, c.from), c.expected)
      << "from " << c.from << " direction " << c.direction;
  }
}

TEST(GridPager, DisabledItemsAreSkipped)
{
  /* one page: 0 1 2 / 3 4 5 / 6 7 8 */
  auto g = MakeGrid(9, 3, 3, {1, 4});
  EXPECT_EQ(Move(g, GridPager::RIGHT, 0), 2);
  EXPECT_EQ(Move(g, GridPager::DOWN, 1), 7); /* from a stale focus */
  /* 1 and 4 disabled: the wrap comes back to 7 itself */
  EXPECT_EQ(Move(g, GridPager::UP, 7), -1);
  EXPECT_EQ(Move(g, GridPager::LEFT, 5), 3);

  /* every item of page 1 disabled: the first page that has one */
  auto h = MakeGrid(10, 3, 2, {6, 7, 8, 9});
  h.current_page = 0;
  EXPECT_EQ(h.ChangePage(GridPager::NEXT, 3), 0);
  EXPECT_EQ(h.current_page, 0u);

  /* nothing selectable at all: nothing changes */
  auto none = MakeGrid(4, 2, 1, {0, 1, 2, 3});
  EXPECT_EQ(none.ChangePage(GridPager::NEXT, -1), -1);
  EXPECT_EQ(none.current_page, 0u);
}

TEST(GridPager, PageTurnsWrapAround)
{
  auto g = MakeGrid(10, 3, 2);
  g.current_page = 1;
  EXPECT_EQ(g.ChangePage(GridPager::NEXT, 9), 3); /* row 1 of page 0 */
  EXPECT_EQ(g.current_page, 0u);

  g.current_page = 0;
  EXPECT_EQ(g.ChangePage(GridPager::PREVIOUS, 0), 8); /* last column of row 0 */
  EXPECT_EQ(g.current_page, 1u);

  /* a direction other than 0 and 1 does nothing */
  EXPECT_EQ(g.ChangePage(2, 0), -1);
  EXPECT_EQ(g.current_page, 1u);
}

TEST(GridPager, WithoutFocusOnlyLeftAndRightDoAnything)
{
  auto g = MakeGrid(10, 3, 2);
  EXPECT_EQ(g.MoveFocus(GridPager::UP, -1), -1);
  EXPECT_EQ(g.MoveFocus(GridPager::DOWN, -1), -1);
  EXPECT_EQ(g.current_page, 0u);

  EXPECT_EQ(g.MoveFocus(GridPager::RIGHT, -1), 6);
  EXPECT_EQ(g.current_page, 1u);
  EXPECT_EQ(g.MoveFocus(GridPager::LEFT, -1), 2);
  EXPECT_EQ(g.current_page, 0u);
}
