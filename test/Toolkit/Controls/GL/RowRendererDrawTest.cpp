#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Window/Layout.hpp"

namespace {

unsigned
CountDark(const Surface &s, const PixelRect &rc)
{
  unsigned n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (s(x, y).Near(kBlack, 100))
        ++n;
  return n;
}

class RowRendererDrawTest : public GLFixture {
protected:
  Font normal, small;

  void SetUp() override {
    GLFixture::SetUp();
    LoadTestFont(normal, 16);
    LoadTestFont(small, 11);
  }
};

} // namespace

TEST_F(RowRendererDrawTest, TwoRowsRightTextNeverOverlaps)
{
  TwoTextRowsRenderer r;
  const int h = int(r.CalculateLayout(normal, small));
  const int p = int(Layout::GetTextPadding());
  constexpr int width = 300;
  const std::string_view right = "2024-05-17";
  const int right_width = int(small.TextSize(right).width);

  /* a short title leaves room: the right text is drawn */
  {
    Surface surface({width, unsigned(2 * h)});
    Canvas &canvas = surface.GetCanvas();
    canvas.SetTextColor(COLOR_BLACK);
    const PixelRect row{0, 0, width, h};
    EXPECT_EQ(r.DrawFirstRow(canvas, row, "ab"),
              p + int(normal.TextSize("ab").width));
    EXPECT_EQ(r.DrawRightFirstRow(canvas, row, right),
              width - p - right_width - p);
    EXPECT_GT(CountDark(surface, {width - p - right_width, 0, width, h}), 0u);
  }

  /* a title reaching into the right text: it is left out */
  const std::string title(60, 'W');
  {
    Surface surface({width, unsigned(2 * h)});
    Canvas &canvas = surface.GetCanvas();
    canvas.SetTextColor(COLOR_BLACK);
    const PixelRect row1{0, 0, width, h};
    EXPECT_GT(r.DrawFirstRow(canvas, row1, title), width);
    EXPECT_EQ(r.DrawRightFirstRow(canvas, row1, right), width);
    /* the second line has its own extent */
    r.DrawSecondRow(canvas, row1, "x");
    EXPECT_LT(r.DrawRightSecondRow(canvas, row1, right), width);

    /* the next row starts with fresh extents */
    const PixelRect row2{0, h, width, 2 * h};
    EXPECT_LT(r.DrawRightFirstRow(canvas, row2, right), width);
    EXPECT_GT(CountDark(surface, {width - p - right_width, h, width, 2 * h}),
              0u);
  }

  /* a right text wider than the row */
  Surface surface({40, unsigned(h)});
  EXPECT_EQ(r.DrawRightSecondRow(surface.GetCanvas(), {0, 0, 40, h},
                                 "a very long right text"), 40);
}

TEST_F(RowRendererDrawTest, TextRowColumns)
{
  TextRowRenderer r;
  const int h = int(r.CalculateLayout(normal));
  const int lp = r.GetLeftPadding();
  constexpr int width = 200;
  Surface surface({width, unsigned(h)});
  Canvas &canvas = surface.GetCanvas();
  canvas.SetTextColor(COLOR_BLACK);
  const PixelRect row{0, 0, width, h};

  const int w = int(normal.TextSize("abc").width);
  EXPECT_EQ(r.DrawColumn(canvas, row, "abc"), 2 * lp + w);
  EXPECT_EQ(r.NextColumn(canvas, row, std::string(80, 'W')), width);

  const int x = r.DrawRightColumn(canvas, row, "12");
  EXPECT_EQ(x, width - int(normal.TextSize("12").width) - 2 * lp);
  EXPECT_EQ(r.PreviousRightColumn(canvas, row, "12"), x);
  EXPECT_GT(CountDark(surface, {x, 0, width, h}), 0u);

  EXPECT_EQ(r.DrawRightColumn(canvas, row, std::string(80, 'W')), width);
  EXPECT_EQ(r.PreviousRightColumn(canvas, row, std::string(80, 'W')), width);
}
