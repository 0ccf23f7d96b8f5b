#include "ContentFixture.hpp"
#include "InfoBoxes/Content/Shared.hpp"
#include "FlightData/GlideRatio.hpp"

#include <cmath>
#include <limits>

TEST(InfoBoxShared, NumberForms)
{
  /* the glide ratio limit: 999 is "not computed" */
  EXPECT_TRUE(IsValidGlideRatio(998.9));
  EXPECT_TRUE(IsValidGlideRatio(-998.9));
  EXPECT_FALSE(IsValidGlideRatio(999));
  EXPECT_FALSE(IsValidGlideRatio(-999));
  EXPECT_FALSE(IsValidGlideRatio(std::numeric_limits<double>::quiet_NaN()));

  EXPECT_EQ(GradientToGlideRatio(0), 999);
  EXPECT_EQ(GradientToGlideRatio(0.0005), 999);
  EXPECT_EQ(GradientToGlideRatio(-0.0005), -999);
  EXPECT_DOUBLE_EQ(GradientToGlideRatio(-0.02), -50);

  struct { double seconds; const char *text; } countdowns[] = {
    {-125, "-2:05"}, {200000, "1666:39"}, {0, "0:00"}, {59, "0:59"},
  };
  for (const auto &c : countdowns) {
    InfoBoxData data;
    FormatCountdown(data, c.seconds);
    EXPECT_EQ(std::string(data.value), c.text) << c.seconds;
  }

  struct { int seconds; const char *value, *comment; } durations[] = {
    {86400, ">24h", ""}, {3599, "59'59", ""}, {3600, "01:00", "00"},
  };
  for (const auto &d : durations) {
    InfoBoxData data;
    data.SetComment("stale");
    data.SetValueFromTimeTwoLines(d.seconds);
    EXPECT_EQ(std::string(data.value), d.value) << d.seconds;
    EXPECT_EQ(std::string(data.comment), d.comment) << d.seconds;
  }

  /* a 998.9 ratio has no decimal above 100 */
  InfoBoxData data;
  data.SetValueFromGlideRatio(998.9);
  EXPECT_EQ(std::string(data.value), "999");
}

TEST(InfoBoxShared, TimeOfDay)
{
  int t = -10;
  EXPECT_EQ(WrapTimeOfDay(t), 86390u);
  EXPECT_EQ(t, 86390);
  t = 90000;
  EXPECT_EQ(WrapTimeOfDay(t), 3600u);

  EXPECT_FALSE(IsAfterTimeOfDay(1000, 1000));
  EXPECT_TRUE(IsAfterTimeOfDay(1000, 1001));
  EXPECT_TRUE(IsAfterTimeOfDay(86000, 100));   /* past midnight */
  EXPECT_TRUE(IsAfterTimeOfDay(1000, 1000 + 43200));   /* 12 h still counts */
  EXPECT_FALSE(IsAfterTimeOfDay(1000, 1000 + 43201));
  EXPECT_FALSE(IsAfterTimeOfDay(1000, 999));

  const PixelPoint c{100, 100};
  EXPECT_EQ(GetCirclePoint(c, Angle::Zero(), 50), (PixelPoint{100, 50}));
  EXPECT_EQ(GetCirclePoint(c, Angle::Degrees(90), 50), (PixelPoint{150, 100}));
  EXPECT_EQ(GetCirclePoint(c, Angle::Degrees(180), 50), (PixelPoint{100, 150}));
}

TEST(InfoBoxShared, LosingTheSourceClearsColoursAndUnit)
{
  /* type 1 red below the safety height, then the terrain goes */
  ContentFixture f;
  f.settings.task.route_planner.safety_height_terrain = 300;
  f.calculated.altitude_agl = 100;
  f.calculated.altitude_agl_valid = true;

  auto content = InfoBoxFactory::Create(1);
  InfoBoxData data;
  data.ClearAll();
  content->Update(data);
  ASSERT_EQ(data.value_color, InfoBoxData::RED);
  ASSERT_EQ(data.value_unit, Unit::METER);
  ASSERT_FALSE(data.comment.empty());

  f.calculated.altitude_agl_valid = false;
  content->Update(data);
  EXPECT_EQ(std::string(data.value), "---");
  EXPECT_EQ(data.value_unit, Unit::UNDEFINED);
  EXPECT_TRUE(data.comment.empty());
  EXPECT_EQ(data.value_color, 0);
  EXPECT_EQ(data.title_color, 0);
  EXPECT_EQ(data.comment_color, 0);

  /* the flight level's red title goes with its source too */
  f.GpsAltitude(1000);
  f.settings.pressure = AtmosphericPressure::Standard();
  f.settings.pressure_available = ContentFixture::Now();
  auto fl = InfoBoxFactory::Create(78);
  fl->Update(data);
  ASSERT_EQ(data.title_color, InfoBoxData::RED);
  f.basic.gps_altitude_available.Clear();
  fl->Update(data);
  EXPECT_EQ(std::string(data.value), "---");
  EXPECT_EQ(data.title_color, 0);
}
