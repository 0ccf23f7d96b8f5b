#include "Toolkit/Controls/FileListItemRenderer.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "../Look/LookTestUtil.hpp"
#include "../Text/FontTestUtil.hpp"

#include <gtest/gtest.h>

TEST(ListItemRendererTest, FileDates)
{
  struct Case {
    BrokenDate date;
    const char *text;
  };
  const Case cases[] = {
    {{2024, 3, 9}, "2024-03-09"},
    {{1800, 1, 1}, "1800-01-01"},
    {{2500, 12, 31}, "2500-12-31"},
    {{1799, 12, 31}, ""},
    {{2501, 1, 1}, ""},
    {{2024, 13, 1}, ""},
    {{2024, 0, 1}, ""},
    {{2024, 1, 0}, ""},
    {{2024, 1, 32}, ""},
    {BrokenDate::Invalid(), ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatFileListDate(c.date), c.text)
      << c.date.year << "-" << unsigned(c.date.month) << "-"
      << unsigned(c.date.day);
}

TEST(ListItemRendererTest, RowHeights)
{
  DialogLook look;
  LoadTestFont(look.text_font, 16);
  LoadTestFont(look.small_font, 11);

  const std::vector<FileListEntry> files;
  AddFileListItemRenderer renderer(files, look);
  /* the two lines, the padding between them and the cursor frame's
     width above and below */
  const unsigned p = Layout::GetTextPadding();
  const unsigned margin = std::max<unsigned>(p, LookUtil::FocusFrameWidth());
  EXPECT_EQ(renderer.GetRowHeight(),
            look.text_font.GetHeight() + look.small_font.GetHeight() + p +
            2 * margin);

  /* the function paints the row; no GL needed as it draws nothing */
  Canvas canvas;
  std::vector<unsigned> painted;
  FunctionListItemRenderer function([&](Canvas &, const PixelRect &rc,
                                        unsigned index) {
    EXPECT_EQ(rc, PixelRect(1, 2, 3, 4));
    painted.push_back(index);
  }, 42);
  EXPECT_EQ(function.GetRowHeight(), 42u);
  ListItemRenderer &base = function;
  base.OnPaintItem(canvas, {1, 2, 3, 4}, 7);
  EXPECT_EQ(painted, std::vector<unsigned>{7});
}

TEST(ListItemRendererTest, RowsNeverLowerThanMaximumControlHeight)
{
  Font normal, small;
  LoadTestFont(normal, 12);
  LoadTestFont(small, 9);

  const unsigned saved_min = Layout::min_control_height;
  const unsigned saved = Layout::control_height;
  Layout::control_height = 20;
  /* the maximum control height of a touch screen */
  Layout::min_control_height = 70;

  TextRowRenderer text;
  EXPECT_EQ(text.CalculateLayout(normal), 70u);
  EXPECT_EQ(text.GetTextTop(), int(70 - normal.GetHeight()) / 2);
  TwoTextRowsRenderer two;
  EXPECT_EQ(two.CalculateLayout(normal, small), 70u);
  const int d = int(70 - normal.GetHeight() - small.GetHeight());
  EXPECT_EQ(two.GetFirstY(), d / 3);
  EXPECT_EQ(two.GetSecondY(), int(normal.GetHeight()) + 2 * (d / 3));

  Layout::min_control_height = 10;
  Layout::control_height = 10;
  const unsigned p = Layout::GetTextPadding();
  EXPECT_EQ(text.CalculateLayout(normal), normal.GetHeight() + 2 * p);

  Layout::min_control_height = saved_min;
  Layout::control_height = saved;
}

/* The texts of a row start and end clear of the cursor frame drawn over
   the row's edges, at a small, a large and a portrait screen. */
TEST(ListItemRendererTest, RowTextsClearOfTheCursorFrame)
{
  SetUpFonts();
  for (const PixelSize screen : PILOT_SCREENS) {
    ScreenLook on(screen);
    DialogLook &look = on.look;
    const unsigned frame = look.focused.border_pen.width;
    ASSERT_GT(frame, 0u);

    const PixelRect row{0, 0, int(screen.width) - 10, 40};
    const PixelRect content = ListItemContentRect(row, frame);
    const int padding = int(Layout::GetTextPadding());
    const auto where = testing::Message() << screen.width << "x"
                                          << screen.height;
    /* the two-row renderer's left texts and right-aligned texts */
    EXPECT_GE(content.left + padding - row.left, int(frame) + padding)
      << where;
    EXPECT_GE(row.right - (content.right - padding), int(frame) + padding)
      << where;
    EXPECT_EQ(content.top, row.top);
    EXPECT_EQ(content.bottom, row.bottom);

    /* the two lines lie between the frame's top and bottom edges, the
       padding apart */
    TwoTextRowsRenderer two;
    const int height = int(two.CalculateLayout(look.text_font, look.small_font));
    EXPECT_GE(two.GetFirstY(), int(frame)) << where;
    EXPECT_GE(two.GetSecondY(),
              two.GetFirstY() + int(look.text_font.GetHeight()) + padding)
      << where;
    EXPECT_GE(height - two.GetSecondY() - int(look.small_font.GetHeight()),
              int(frame)) << where;
  }

  /* a row too narrow for the frame keeps its rectangle */
  EXPECT_EQ(ListItemContentRect({0, 0, 6, 20}, 4), (PixelRect{0, 0, 6, 20}));
}
