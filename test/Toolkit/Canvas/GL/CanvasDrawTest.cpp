#include "GLFixture.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/Canvas.hpp"

#include <string>
#include <vector>

namespace {

/** Lengths of the runs of equal characters. */
std::vector<std::pair<char, unsigned>>
Runs(const std::string &s)
{
  std::vector<std::pair<char, unsigned>> runs;
  for (char c : s) {
    if (runs.empty() || runs.back().first != c)
      runs.emplace_back(c, 0);
    ++runs.back().second;
  }
  return runs;
}

constexpr Color RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255};

} // namespace

TEST_F(GLFixture, CanvasDashedLine)
{
  Surface s({200, 20});
  Canvas &canvas = s.GetCanvas();

  canvas.Select(Pen(Pen::DASH1, 1, BLUE));
  canvas.DrawLine({0, 10}, {200, 10});
  EXPECT_NO_GL_ERROR();

  /* the line lies on one of the two rows next to y = 10 */
  std::string row = s.Row(10, kBlue);
  if (row.find('#') == std::string::npos)
    row = s.Row(9, kBlue);

  /* period 32, ratio 0.6: 19.2 pixels on, 12.8 off, from the first point */
  const auto runs = Runs(row);
  ASSERT_GE(runs.size(), 6u) << row;
  EXPECT_EQ(runs[0].first, '#') << row;
  for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
    if (runs[i].first == '#')
      EXPECT_NEAR(runs[i].second, 19.2, 1) << row;
    else
      EXPECT_NEAR(runs[i].second, 12.8, 1) << row;
  }

  /* another style goes through the dash program without gaps */
  canvas.Clear(COLOR_WHITE);
  canvas.Select(Pen(5, 1, RED));
  canvas.DrawLine({0, 10}, {200, 10});
  row = s.Row(10, kRed);
  if (row.find('#') == std::string::npos)
    row = s.Row(9, kRed);
  EXPECT_EQ(Runs(row).size(), 1u) << row;
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, CanvasCoordinatesBeyond16BitsNeverWrap)
{
  Surface s({320, 240});
  Canvas &canvas = s.GetCanvas();

  /* a nearly horizontal line from far left: visible from x 0 to 100 at
     y 100; wrapped to 16 bits it would run from x 100 to the right */
  canvas.Select(Pen(3, RED));
  canvas.DrawLine({-40000, 10}, {100, 100});
  EXPECT_NO_GL_ERROR();
  EXPECT_TRUE(s(50, 100).Near(kRed) || s(50, 99).Near(kRed)) << s(50, 100);
  EXPECT_TRUE(s(200, 99).Near(kWhite)) << s(200, 99);
  EXPECT_TRUE(s(200, 100).Near(kWhite)) << s(200, 100);

  /* the same as a polyline and as a thick line */
  canvas.Clear(COLOR_WHITE);
  const PixelPoint line[] = {{-100000, 10}, {100000, 10}};
  canvas.DrawPolyline(line, 2);
  EXPECT_EQ(s.Row(10, kRed).find('.'), std::string::npos) << s.Row(10, kRed);

  canvas.Clear(COLOR_WHITE);
  canvas.Select(Pen(6, GREEN));
  canvas.DrawThickLine({-40000, 10}, {100, 100});
  EXPECT_TRUE(s(50, 100).Near(kGreen)) << s(50, 100);
  EXPECT_TRUE(s(200, 100).Near(kWhite)) << s(200, 100);
  EXPECT_NO_GL_ERROR();

  /* a polygon much larger than the canvas fills it; wrapped it would lie
     off the canvas */
  canvas.Clear(COLOR_WHITE);
  canvas.SelectNullPen();
  canvas.Select(Brush(BLUE));
  const PixelPoint big[] = {{-50000, -50000}, {1000, -50000}, {1000, 1000},
                            {-50000, 1000}};
  canvas.DrawPolygon(big, 4);
  EXPECT_NO_GL_ERROR();
  for (const PixelPoint p : {PixelPoint{0, 0}, PixelPoint{319, 0},
                             PixelPoint{160, 120}, PixelPoint{0, 239},
                             PixelPoint{319, 239}})
    EXPECT_TRUE(s(p.x, p.y).Near(kBlue)) << p.x << "," << p.y;

  /* the visible part of a cut triangle stays exact: its edge from far
     left to (160, 120) crosses x = 0 at y 119.8; wrapped, the triangle
     would lie right of x = 160 */
  canvas.Clear(COLOR_WHITE);
  canvas.Select(Brush(RED));
  canvas.Select(Pen(1, BLUE));
  const PixelPoint triangle[] = {{-100000, 0}, {160, 0}, {160, 120}};
  canvas.DrawPolygon(triangle, 3);
  EXPECT_NO_GL_ERROR();
  EXPECT_TRUE(s(10, 5).Near(kRed)) << s(10, 5);
  EXPECT_TRUE(s(10, 110).Near(kRed)) << s(10, 110);
  EXPECT_TRUE(s(150, 110).Near(kRed)) << s(150, 110);
  EXPECT_TRUE(s(10, 125).Near(kWhite)) << s(10, 125);
  EXPECT_TRUE(s(200, 50).Near(kWhite)) << s(200, 50);

  /* a circle centred far away still draws its visible part */
  canvas.Clear(COLOR_WHITE);
  canvas.SelectNullPen();
  canvas.Select(Brush(GREEN));
  canvas.DrawCircle({-99900, 120}, 100000);
  EXPECT_TRUE(s(50, 120).Near(kGreen)) << s(50, 120);
  EXPECT_TRUE(s(150, 120).Near(kWhite)) << s(150, 120);
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, CanvasRectangles)
{
  Surface s({40, 40});
  Canvas &canvas = s.GetCanvas();

  /* a frame of width 3 on 6 × 6 */
  canvas.Select(Pen(3, RED));
  canvas.DrawOutlineRectangle({10, 10, 16, 16});
  EXPECT_TRUE(s(10, 10).Near(kRed));
  EXPECT_TRUE(s(15, 15).Near(kRed));
  EXPECT_TRUE(s(12, 13).Near(kRed));
  EXPECT_TRUE(s(16, 16).Near(kWhite));

  /* nothing on 3 × 10: not wider than the pen */
  canvas.DrawOutlineRectangle({20, 10, 23, 20});
  for (int y = 10; y < 20; ++y)
    for (int x = 20; x < 23; ++x)
      EXPECT_TRUE(s(x, y).Near(kWhite)) << x << "," << y;

  /* right and bottom are exclusive */
  canvas.DrawFilledRectangle({30, 30, 35, 32}, BLUE);
  EXPECT_TRUE(s(30, 30).Near(kBlue));
  EXPECT_TRUE(s(34, 31).Near(kBlue));
  EXPECT_TRUE(s(35, 31).Near(kWhite));
  EXPECT_TRUE(s(34, 32).Near(kWhite));

  /* the pen frames a rectangle only where it differs from the brush */
  canvas.Clear(COLOR_WHITE);
  canvas.Select(Brush(GREEN));
  canvas.Select(Pen(1, GREEN.WithAlpha(0x80)));
  canvas.DrawRectangle({0, 0, 10, 10});
  canvas.InvertRectangle({5, 5, 15, 15});
  EXPECT_TRUE(s(0, 0).Near(kGreen));
  EXPECT_TRUE(s(7, 7).Near({255, 0, 255}));
  EXPECT_TRUE(s(12, 12).Near(kBlack));
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, CanvasCirclesAndArcs)
{
  Surface s({100, 100});
  Canvas &canvas = s.GetCanvas();

  /* without a pen the whole disc has the brush colour */
  canvas.SelectNullPen();
  canvas.Select(Brush(RED));
  canvas.DrawCircle({50, 50}, 20);
  EXPECT_TRUE(s(50, 50).Near(kRed));
  EXPECT_TRUE(s(50, 31).Near(kRed));
  EXPECT_TRUE(s(50, 27).Near(kWhite));

  /* a pen of 3 rings it */
  canvas.Clear(COLOR_WHITE);
  canvas.Select(Pen(3, BLUE));
  canvas.DrawCircle({50, 50}, 20);
  EXPECT_TRUE(s(50, 50).Near(kRed));
  EXPECT_TRUE(s(50, 31).Near(kBlue)) << s(50, 31);
  EXPECT_TRUE(s(50, 35).Near(kRed));

  /* a hollow circle is only the ring */
  canvas.Clear(COLOR_WHITE);
  canvas.SelectHollowBrush();
  canvas.DrawCircle({50, 50}, 20);
  EXPECT_TRUE(s(50, 50).Near(kWhite));
  EXPECT_TRUE(s(50, 31).Near(kBlue));

  /* a segment with start = end is the whole disc */
  canvas.Clear(COLOR_WHITE);
  canvas.SelectNullPen();
  canvas.Select(Brush(GREEN));
  canvas.DrawSegment({50, 50}, 30, Angle::Degrees(45), Angle::Degrees(45));
  for (const PixelPoint p : {PixelPoint{50, 25}, PixelPoint{75, 50},
                             PixelPoint{50, 75}, PixelPoint{25, 50}})
    EXPECT_TRUE(s(p.x, p.y).Near(kGreen)) << p.x << "," << p.y;

  /* a quarter from up to right, clockwise */
  canvas.Clear(COLOR_WHITE);
  canvas.DrawSegment({50, 50}, 30, Angle::Zero(), Angle::Degrees(90));
  EXPECT_TRUE(s(60, 40).Near(kGreen));
  EXPECT_TRUE(s(40, 40).Near(kWhite));
  EXPECT_TRUE(s(60, 60).Near(kWhite));

  /* an annulus leaves its middle */
  canvas.Clear(COLOR_WHITE);
  canvas.DrawAnnulus({50, 50}, 10, 30, Angle::Zero(), Angle::Degrees(180));
  EXPECT_TRUE(s(70, 50).Near(kGreen));
  EXPECT_TRUE(s(55, 50).Near(kWhite));
  EXPECT_TRUE(s(30, 50).Near(kWhite));

  /* an arc with start = end is a full circle */
  canvas.Clear(COLOR_WHITE);
  canvas.Select(Pen(1, RED));
  canvas.DrawArc({50, 50}, 30, Angle::Zero(), Angle::Zero());
  for (const PixelPoint p : {PixelPoint{50, 20}, PixelPoint{80, 50},
                             PixelPoint{50, 80}, PixelPoint{20, 50}}) {
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        found = found || s(p.x + dx, p.y + dy).Near(kRed);
    EXPECT_TRUE(found) << p.x << "," << p.y;
  }
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, CanvasPolygonsAndThickOutlines)
{
  Surface s({100, 100});
  Canvas &canvas = s.GetCanvas();

  /* a concave L filled, with a thick outline in another colour */
  canvas.Select(Brush(GREEN));
  canvas.Select(Pen(5, BLUE));
  const BulkPixelPoint l_shape[] = {{10, 10}, {70, 10}, {70, 30}, {30, 30},
                                    {30, 90}, {10, 90}};
  canvas.DrawPolygon(l_shape, 6);
  EXPECT_NO_GL_ERROR();
  EXPECT_TRUE(s(20, 60).Near(kGreen));
  EXPECT_TRUE(s(50, 20).Near(kGreen));
  /* the notch stays empty */
  EXPECT_TRUE(s(50, 60).Near(kWhite));
  /* the outline straddles the edges */
  EXPECT_TRUE(s(40, 10).Near(kBlue)) << s(40, 10);
  EXPECT_TRUE(s(40, 8).Near(kBlue)) << s(40, 8);
  EXPECT_TRUE(s(30, 60).Near(kBlue)) << s(30, 60);
  /* the mitred outer corner is covered */
  EXPECT_TRUE(s(9, 9).Near(kBlue)) << s(9, 9);

  /* a fan, a thin outline */
  canvas.Clear(COLOR_WHITE);
  canvas.Select(Pen(1, RED));
  const PixelPoint diamond[] = {{50, 10}, {90, 50}, {50, 90}, {10, 50}};
  canvas.DrawTriangleFan(diamond, 4);
  EXPECT_TRUE(s(50, 50).Near(kGreen));
  EXPECT_TRUE(s(15, 15).Near(kWhite));

  /* hollow brush and no pen draw nothing */
  canvas.Clear(COLOR_WHITE);
  canvas.SelectHollowBrush();
  canvas.SelectNullPen();
  canvas.DrawPolygon(diamond, 4);
  canvas.DrawLine({0, 0}, {99, 99});
  EXPECT_TRUE(s(50, 50).Near(kWhite));
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, CanvasMoreShapes)
{
  Surface s({100, 100});
  Canvas &canvas = s.GetCanvas();

  /* round corners stay empty */
  canvas.SelectNullPen();
  canvas.Select(Brush(RED));
  canvas.DrawRoundRectangle({10, 10, 90, 90}, {40, 40});
  EXPECT_TRUE(s(50, 50).Near(kRed));
  EXPECT_TRUE(s(50, 11).Near(kRed));
  EXPECT_TRUE(s(11, 11).Near(kWhite));
  EXPECT_TRUE(s(88, 88).Near(kWhite));
  EXPECT_NO_GL_ERROR();

  /* vertical gradient */
  canvas.DrawGradientRectangle({0, 0, 100, 100}, RED, BLUE);
  EXPECT_TRUE(s(50, 0).Near(kRed, 4)) << s(50, 0);
  EXPECT_TRUE(s(50, 99).Near(kBlue, 4)) << s(50, 99);
  EXPECT_TRUE(s(50, 50).Near({127, 0, 127}, 4)) << s(50, 50);

  /* fading towards white */
  canvas.Clear(COLOR_BLACK);
  canvas.FadeRectangle({0, 0, 50, 100}, 0x80);
  EXPECT_TRUE(s(10, 10).Near({128, 128, 128}, 3)) << s(10, 10);
  EXPECT_TRUE(s(60, 10).Near(kBlack));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  /* a raised edge: light top and left, grey bottom and right; the
     rectangle shrinks by one pixel */
  canvas.Clear(COLOR_BLACK);
  PixelRect rc{10, 10, 30, 30};
  canvas.DrawRaisedEdge(rc);
  EXPECT_EQ(rc, PixelRect(11, 11, 29, 29));
  EXPECT_TRUE(s(20, 10).Near({240, 240, 240})) << s(20, 10);
  EXPECT_TRUE(s(10, 20).Near({240, 240, 240})) << s(10, 20);
  EXPECT_TRUE(s(20, 29).Near({128, 128, 128})) << s(20, 29);
  EXPECT_TRUE(s(29, 20).Near({128, 128, 128})) << s(29, 20);
  EXPECT_TRUE(s(20, 20).Near(kBlack));

  /* a square of half size 10, the pen framing it */
  canvas.Clear(COLOR_WHITE);
  canvas.Select(Brush(GREEN));
  canvas.Select(Pen(2, BLUE));
  canvas.DrawCenteredRectangle({50, 50}, {10, 10});
  EXPECT_TRUE(s(50, 50).Near(kGreen));
  EXPECT_TRUE(s(40, 50).Near(kBlue));
  EXPECT_TRUE(s(59, 50).Near(kBlue));
  EXPECT_TRUE(s(60, 50).Near(kWhite));

  /* a keyhole: the big sector and the rest of the small circle */
  canvas.Clear(COLOR_WHITE);
  canvas.SelectNullPen();
  canvas.DrawKeyhole({50, 50}, 10, 40, Angle::Degrees(-45),
                     Angle::Degrees(45));
  EXPECT_TRUE(s(50, 20).Near(kGreen));
  EXPECT_TRUE(s(50, 55).Near(kGreen));
  EXPECT_TRUE(s(50, 80).Near(kWhite));

  /* a polar shape: a triangle pointing along the rotation */
  canvas.Clear(COLOR_WHITE);
  const PolarShapePoint arrow[] = {
    {1, Angle::Zero()}, {1, Angle::Degrees(140)}, {1, Angle::Degrees(220)},
  };
  canvas.DrawPolarPolygon(arrow, {50, 50}, 30, Angle::Degrees(90));
  EXPECT_TRUE(s(70, 50).Near(kGreen));
  EXPECT_TRUE(s(20, 50).Near(kWhite));
  EXPECT_TRUE(s(50, 25).Near(kWhite));

  /* float triangles */
  canvas.Clear(COLOR_WHITE);
  const FloatPoint2D triangles[] = {{0, 0}, {40.5f, 0}, {0, 40.5f}};
  canvas.DrawFilledTriangles(triangles, 3);
  EXPECT_TRUE(s(10, 10).Near(kGreen));
  EXPECT_TRUE(s(35, 35).Near(kWhite));
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, CanvasSubCanvasMovesTheOrigin)
{
  Surface s({100, 100});
  {
    SubCanvas sub(s.GetCanvas(), {40, 30}, {20, 20});
    EXPECT_EQ(sub.GetOffset(), PixelPoint(40, 30));
    EXPECT_EQ(OpenGL::translate, PixelPoint(40, 30));
    sub.DrawFilledRectangle({0, 0, 5, 5}, RED);
  }
  EXPECT_EQ(OpenGL::translate, PixelPoint(0, 0));
  EXPECT_TRUE(s(41, 31).Near(kRed));
  EXPECT_TRUE(s(1, 1).Near(kWhite));

  /* after the sub-canvas the origin is back */
  s.GetCanvas().DrawFilledRectangle({0, 0, 5, 5}, BLUE);
  EXPECT_TRUE(s(1, 1).Near(kBlue));
  EXPECT_NO_GL_ERROR();
}
