#include "Gauges/FinalGlideBarRenderer.hpp"
#include "Gauges/VarioBarRenderer.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "TaskGlide/GlideResult.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

/* 300 px high: 10 m per pixel at scale 1024 */
constexpr PixelRect kBar{0, 0, 100, 300};
constexpr unsigned kTextHeight = 16;

class Bars : public testing::Test {
protected:
  void SetUp() override { Layout::scale_1024 = 1024; }
};

TEST_F(Bars, FinalGlideBarLengthAndChevron)
{
  struct Case {
    double B;
    int b, db;
    bool chevron;
  } cases[] = {
    {468, 468, 46, true},
    {467, 467, 46, false},
    {-468.9, -468, -46, true},
    {2000, 468, 46, true},
    {55, 55, 5, false},
  };
  for (const auto &c : cases) {
    const auto s = ComputeFinalGlideBar(kBar, c.B, c.B, kTextHeight, false);
    ASSERT_TRUE(s) << c.B;
    EXPECT_EQ(s->b, c.b) << c.B;
    EXPECT_EQ(s->db, c.db) << c.B;
    EXPECT_EQ(s->show_chevron, c.chevron) << c.B;
  }

  /* above: the bar rises from just above the zero line to its tip */
  const auto up = ComputeFinalGlideBar(kBar, 468, 0, kTextHeight, false);
  EXPECT_EQ(up->bar[0].y, 150 - 1 - 46);
  EXPECT_EQ(up->bar[1].y, 150 - 1 - 9 - 46);
  EXPECT_EQ(up->bar[5].y, 150 - 1);
  EXPECT_EQ(up->bar[2].x, 100 - 18);
  /* below: it starts under the text and points down */
  const auto down = ComputeFinalGlideBar(kBar, -100, 0, kTextHeight, false);
  EXPECT_EQ(down->bar[5].y, 150 + 16 + 2);
  EXPECT_EQ(down->bar[1].y, 150 + 18 + 9 + 10);
}

TEST_F(Bars, MacCreadyZeroBar)
{
  /* equal and above: nothing to add */
  auto s = ComputeFinalGlideBar(kBar, 200, 200, kTextHeight, true);
  EXPECT_FALSE(s->show_mc0_bar);
  /* equal but below: drawn */
  s = ComputeFinalGlideBar(kBar, -200, -200, kTextHeight, true);
  EXPECT_TRUE(s->show_mc0_bar);
  /* switched off */
  s = ComputeFinalGlideBar(kBar, 100, 300, kTextHeight, false);
  EXPECT_FALSE(s->show_mc0_bar);
  /* higher at MacCready 0: stacked on the bar's tip */
  s = ComputeFinalGlideBar(kBar, 100, 468, kTextHeight, true);
  ASSERT_TRUE(s->show_mc0_bar);
  EXPECT_TRUE(s->show_half_chevron);
  EXPECT_EQ(s->mc0_bar[2].y, s->bar[1].y);
  EXPECT_EQ(s->mc0_bar[3].y, s->bar[0].y);
}

TEST_F(Bars, NoHeightDrawsNothing)
{
  for (const PixelRect rc : {PixelRect{0, 100, 50, 100},
                             PixelRect{0, 100, 50, 40}}) {
    EXPECT_FALSE(ComputeFinalGlideBar(rc, 300, 300, kTextHeight, true));
    EXPECT_FALSE(ComputeVarioBar(rc, 2, 1, 1, kTextHeight));
  }
  /* one pixel is enough */
  EXPECT_TRUE(ComputeFinalGlideBar({0, 100, 50, 101}, 300, 300, 16, true));
  EXPECT_TRUE(ComputeVarioBar({0, 100, 50, 101}, 2, 1, 1, 16));
}

TEST_F(Bars, FinalGlideBarVisibility)
{
  DerivedInfo calculated;
  calculated.Reset();
  calculated.task_stats.Reset();
  auto &total = calculated.task_stats.total;
  calculated.task_stats.task_valid = true;
  total.solution_remaining.validity = GlideResult::Validity::Valid;
  total.solution_mc0.validity = GlideResult::Validity::Valid;
  GlideSettings settings;
  settings.SetDefaults();

  struct Case {
    std::uint8_t mode;
    double B, C;
    bool visible;
  } cases[] = {
    {0, 100, 100, false},
    {1, -5000, -5000, true},
    {2, -1001, -1001, false},
    {2, -1000, -1001, true},
    {2, -1001, -999, true},
    {2, 50, -2000, true},
  };
  for (const auto &c : cases) {
    total.solution_remaining.altitude_difference = c.B;
    total.solution_mc0.altitude_difference = c.C;
    EXPECT_EQ(IsFinalGlideBarVisible(c.mode, calculated, settings), c.visible)
      << int(c.mode) << " " << c.B << " " << c.C;
  }

  /* without drift prediction the pure glide counts */
  settings.predict_wind_drift = false;
  total.solution_remaining.pure_glide_altitude_difference = 10;
  total.solution_mc0.pure_glide_altitude_difference = -2000;
  total.solution_remaining.altitude_difference = -2000;
  EXPECT_TRUE(IsFinalGlideBarVisible(2, calculated, settings));

  total.solution_mc0.validity = GlideResult::Validity::NotSolved;
  EXPECT_FALSE(IsFinalGlideBarVisible(1, calculated, settings));
  total.solution_mc0.validity = GlideResult::Validity::MacCreadyTooLow;
  total.solution_remaining.validity = GlideResult::Validity::WindTooStrong;
  EXPECT_FALSE(IsFinalGlideBarVisible(1, calculated, settings));
}

TEST_F(Bars, VarioBar)
{
  /* over 70 px: 0.15 m/s per pixel */
  auto s = ComputeVarioBar(kBar, 7, 1.5, 2, kTextHeight);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->dv, 33);
  EXPECT_TRUE(s->show_chevron);
  EXPECT_EQ(s->da, 10);
  EXPECT_FALSE(s->show_half_chevron);
  EXPECT_EQ(s->bar[0].y, 150 - 1 - 33);
  EXPECT_EQ(s->bar[0].x, 0);
  EXPECT_EQ(s->bar[2].x, 18);

  s = ComputeVarioBar(kBar, -6, -5, 0, kTextHeight);
  EXPECT_EQ(s->dv, -33);
  EXPECT_TRUE(s->show_chevron);
  EXPECT_TRUE(s->show_half_chevron);
  /* MacCready 0: the marker sits below the text line */
  EXPECT_EQ(s->mc_marker[0].y, 150 + 16 + 2);

  /* 35 px high: 2 m/s per pixel */
  s = ComputeVarioBar({0, 0, 50, 35}, 4.5, 0, 6, kTextHeight);
  EXPECT_EQ(s->dv, 2);
  EXPECT_EQ(s->dm, 2);
  EXPECT_FALSE(s->show_chevron);

  char text[32];
  FormatUserVerticalSpeed(7, text, false, true);
  EXPECT_STREQ(text, "+7.0");
}

} // namespace
