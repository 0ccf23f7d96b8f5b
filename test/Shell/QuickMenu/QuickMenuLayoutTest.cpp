#include "Shell/QuickMenu/QuickMenuLayout.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"

#include <gtest/gtest.h>

using namespace QuickMenuLayout;

TEST(QuickMenuLayout, ColumnsFollowTheFieldWidth)
{
  /* 110 points are 120 pixels in these cases */
  const struct {
    unsigned width, columns;
  } cases[] = {
    {560, 3}, {800, 5}, {1000, 7}, {100, 3}, {480, 3}, {600, 5}, {2000, 7},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CalculateColumns(c.width, 120), c.columns) << c.width;
  EXPECT_EQ(CalculateColumns(800, 0), 3u);
}

TEST(QuickMenuLayout, ButtonsGoToTheirPlaces)
{
  /* a 3-wide grid is centred on 5 columns */
  {
    const Place places[] = {{3, 1}, {3, 2}, {3, 3}};
    const auto cells = Arrange(places, 5);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], (Cell{1, 0}));
    EXPECT_EQ(cells[1], (Cell{2, 0}));
    EXPECT_EQ(cells[2], (Cell{3, 0}));
  }

  /* two asking for the same cell: menu order decides */
  {
    const Place places[] = {{0, 1}, {0, 1}};
    const auto cells = Arrange(places, 5);
    EXPECT_EQ(cells[0], (Cell{0, 0}));
    EXPECT_EQ(cells[1], (Cell{1, 0}));
  }

  /* grid width 9 on 5 columns puts position 1 at column -2: it goes
     after the placed rows */
  {
    const Place places[] = {{9, 1}, {0, 1}, {0, 7}};
    const auto cells = Arrange(places, 5);
    EXPECT_EQ(cells[1], (Cell{0, 0}));
    EXPECT_EQ(cells[2], (Cell{1, 1}));
    EXPECT_EQ(cells[0], (Cell{0, 2}));
  }

  /* position 0 means cell 1, like position 1 */
  {
    const Place places[] = {{0, 0}, {0, 1}, {0, 4}};
    const auto cells = Arrange(places, 3);
    EXPECT_EQ(cells[0], (Cell{0, 0}));
    EXPECT_EQ(cells[1], (Cell{1, 0}));
    EXPECT_EQ(cells[2], (Cell{0, 1}));
  }

  /* nothing placed: overflow starts at row 0 */
  {
    const Place places[] = {{9, 1}};
    EXPECT_EQ(Arrange(places, 3)[0], (Cell{0, 0}));
  }
}

TEST(QuickMenuLayout, VisibleRowsAndScrolling)
{
  EXPECT_EQ(CalculateVisibleRows(300, 0, 9), 5u);
  EXPECT_EQ(CalculateVisibleRows(30, 60, 9), 1u);
  EXPECT_EQ(CalculateVisibleRows(600, 60, 3), 5u);
  EXPECT_EQ(CalculateVisibleRows(600, 60, 12), 10u);

  const struct {
    unsigned first, visible, rows, f, expected;
  } show[] = {
    {0, 3, 3, 2, 0},  /* everything visible */
    {0, 3, 4, 1, 0},  /* inside with its margin */
    {0, 3, 4, 2, 1},  /* too near the bottom */
    {1, 3, 4, 1, 0},  /* too near the top */
    {0, 3, 10, 9, 7}, /* at most rows - visible */
    {0, 2, 4, 2, 1},  /* no margin with two rows */
  };
  for (const auto &c : show)
    EXPECT_EQ(ScrollToShow(c.first, c.visible, c.rows, c.f), c.expected)
      << c.first << " " << c.visible << " " << c.rows << " " << c.f;

  EXPECT_EQ(ScrollToCentre(3, 3, 2), 0u);
  EXPECT_EQ(ScrollToCentre(3, 9, 5), 4u);
  EXPECT_EQ(ScrollToCentre(3, 9, 0), 0u);
  EXPECT_EQ(ScrollToCentre(3, 9, 8), 6u);
}

TEST(QuickMenuLayout, NeighboursPreferTheSameRow)
{
  /* from (0,0): one right and one down costs 4, three right costs 3 */
  const Cell cells[] = {{0, 0}, {1, 1}, {3, 0}, {0, 2}};
  EXPECT_EQ(FindNeighbour(cells, 0, 1), 2);
  /* down: two rows straight (2) beats one down and one right (4) */
  EXPECT_EQ(FindNeighbour(cells, 0, 3), 3);
  EXPECT_EQ(FindNeighbour(cells, 0, 0), -1);
  EXPECT_EQ(FindNeighbour(cells, 0, 2), -1);
  EXPECT_EQ(FindNeighbour(cells, 7, 1), -1);
}

/* a caption whose longest word is wider than the button is told apart,
   so that it is drawn smaller instead of being broken inside the word
   ("Aufgabenverwaltun" / "g" in a 160-pixel cell) */
TEST(QuickMenuLayout, WordsWiderThanTheButton)
{
  Font font;
  LoadTestFont(font, 16, true);
  const unsigned long_word = font.TextSize("Aufgabenverwaltung").width;
  ASSERT_GT(long_word, font.TextSize("Nächster").width);

  const struct {
    const char *caption;
    unsigned width;
    bool fits;
  } cases[] = {
    {"Aufgabenverwaltung", long_word, true},
    {"Aufgabenverwaltung", long_word - 1, false},
    /* words on lines of their own, and after a blank */
    {"Nächster\nWendepunkt", long_word - 1, true},
    {"Task\nAufgabenverwaltung", long_word - 1, false},
    {"Neue Aufgabenverwaltung", long_word - 1, false},
    {"Neue Aufgabenverwaltung", long_word, true},
    {"", 0, true},
    /* Japanese wraps between characters */
    {"ウェイポイントエディター", 10, true},
    {"WP-エディター", 10, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WordsFit(font, c.caption, c.width), c.fits)
      << c.caption << " in " << c.width;
}
