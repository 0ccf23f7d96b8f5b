#include "MovingMap/MapScreenTexts.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MapScreenTexts, ScaleText)
{
  struct Case {
    double metres;
    const char *text;
  } cases[] = {
    {8000, "8.0 km"},
    {12000, "12 km"},
    {9999, "10 km"},
    {1500, "1.5 km"},
    {1000, "1000 m"},
    {800, "800 m"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatMapScaleText(c.metres), c.text) << c.metres;
}

TEST(MapScreenTexts, StatusLine)
{
  MapStatusLine line;
  EXPECT_EQ(FormatMapStatusLine(line), "");

  line.web_map_zoom = 12.0;
  EXPECT_EQ(FormatMapStatusLine(line), "Z12");
  line.web_map_zoom = 12.009;
  EXPECT_EQ(FormatMapStatusLine(line), "Z12");
  line.web_map_zoom = 12.02;
  EXPECT_EQ(FormatMapStatusLine(line), "");

  line.auto_zoom = true;
  line.pan = true;
  EXPECT_EQ(FormatMapStatusLine(line), "AUTO PAN");

  line = {};
  line.replay = true;
  line.replay_time_scale = 4;
  line.simulator = true;
  EXPECT_EQ(FormatMapStatusLine(line), "REPLAY 4x");
  line.replay_time_scale = 0;
  EXPECT_EQ(FormatMapStatusLine(line), "REPLAY");
  line.replay = false;
  EXPECT_EQ(FormatMapStatusLine(line), "Simulator");

  /* the items of the first map screen stay apart */
  line.panel_text = "Cruise";
  line.web_map_zoom = 11;
  EXPECT_EQ(FormatMapStatusLine(line), "Simulator Cruise Z11");

  line = {};
  line.panel_text = "one";
  EXPECT_EQ(FormatMapStatusLine(line), "one");
  line.panel_text2 = "two";
  line.ballast_dumping = true;
  line.ballast_litres = 80.7;
  line.attribution = true;
  EXPECT_EQ(FormatMapStatusLine(line),
            "| two BALLAST 80 LITERS \xc2\xa9 OpenStreetMap");
}

TEST(MapScreenTexts, StatusLineCutAtWholeCharacter)
{
  /* 252 bytes, then two-byte characters */
  std::string panel(252, 'x');
  for (int i = 0; i < 4; ++i)
    panel += "\xc3\xa9";
  MapStatusLine line;
  line.panel_text = panel.c_str();
  const std::string text = FormatMapStatusLine(line);
  EXPECT_EQ(text.size(), 254u);
  EXPECT_EQ(text.substr(252), "\xc3\xa9");
}

TEST(MapScreenTexts, LayoutRects)
{
  const auto l = CalculateMapLayout({0, 0, 640, 480}, 4, 100, 50);
  EXPECT_EQ(l.rect.left, 4);
  EXPECT_EQ(l.rect.bottom, 476);
  EXPECT_EQ(l.top_right.right, 536);
  EXPECT_EQ(l.bottom.bottom, 426);

  /* too small to inset; a larger inset than the width */
  const auto tiny = CalculateMapLayout({0, 0, 6, 6}, 4, 100, 10);
  EXPECT_EQ(tiny.rect.right, 6);
  EXPECT_EQ(tiny.top_right.right, 0);
  /* the bottom rectangle has no height: the bars draw nothing */
  EXPECT_LE(tiny.bottom.bottom - tiny.bottom.top, 0);
}

TEST(MapScreenTexts, Indicators)
{
  EXPECT_STREQ(GPSStatusText(false, false), "GPS not connected");
  EXPECT_STREQ(GPSStatusText(false, true), "GPS not connected");
  EXPECT_STREQ(GPSStatusText(true, false), "GPS waiting for fix");
  EXPECT_EQ(GPSStatusText(true, true), nullptr);

  /* the stall tick climbs with the square of the ratio */
  const PixelRect bottom{0, 100, 50, 300};
  EXPECT_EQ(StallTickY(bottom, 0), 300);
  EXPECT_EQ(StallTickY(bottom, 0.5), 250);
  EXPECT_EQ(StallTickY(bottom, 1), 100);
  EXPECT_EQ(StallTickY(bottom, 1.5), 100);
  EXPECT_EQ(StallTickY(bottom, -1), 300);
}

TEST(MapScreenTexts, PageDotsFade)
{
  using namespace std::chrono;
  struct Case {
    milliseconds elapsed;
    bool animated;
    unsigned alpha;
  } cases[] = {
    {0ms, true, 255},
    {1699ms, true, 255},
    {1850ms, true, 127},
    {1850ms, false, 255},
    {1999ms, false, 255},
    {2000ms, true, 0},
    {2000ms, false, 0},
    {5000ms, false, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(PageDotsAlpha(c.elapsed, c.animated), c.alpha)
      << c.elapsed.count() << " " << c.animated;
}

} // namespace
