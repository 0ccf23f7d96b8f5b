// The gauges' geometry as plain functions: needles, scales, polygons,
// the horizon's split and ladder, the vario page's info texts.

#include "Gauges/Instruments/AttitudePainter.hpp"
#include "Gauges/Instruments/GaugeVario.hpp"
#include "Gauges/Instruments/ThermalAssistant.hpp"
#include "Gauges/Instruments/VarioDisplay.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Look/ThermalAssistantLook.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/* the user's units for one test, restored afterwards */
class ScopedUnits {
  UnitSetting saved;

public:
  explicit ScopedUnits(Unit vertical, Unit distance = Unit::KILOMETER)
    :saved(Units::GetUserUnits()) {
    UnitSetting s = saved;
    s.vertical_speed_unit = vertical;
    s.distance_unit = distance;
    Units::SetUserUnits(s);
  }

  ~ScopedUnits() {
    Units::SetUserUnits(saved);
  }
};

} // namespace

TEST(VarioGauge, NeedleAnglesAndScale)
{
  EXPECT_EQ(VarioValueToAngle(0), 0);
  EXPECT_EQ(VarioValueToAngle(5.2), 92);
  EXPECT_EQ(VarioValueToAngle(-6), -92);
  EXPECT_EQ(VarioValueToAngle(1), 18);
  EXPECT_EQ(VarioValueToAngle(-1.0 / 36), -1);  /* half away from zero */

  auto labels = [](Unit unit) {
    std::vector<int> v;
    for (const auto &m : VarioScaleMarks(unit))
      v.push_back(m.label);
    return v;
  };
  EXPECT_EQ(labels(Unit::FEET_PER_MINUTE),
            (std::vector<int>{-600, -400, -200, 0, 200, 400, 600}));
  const auto knots = labels(Unit::KNOTS);
  ASSERT_EQ(knots.size(), 17u);
  EXPECT_EQ(knots.front(), -8);
  EXPECT_EQ(knots.back(), 8);
  const auto ms = VarioScaleMarks(Unit::METER_PER_SECOND);
  ASSERT_EQ(ms.size(), 9u);
  EXPECT_DOUBLE_EQ(ms.back().angle, 72);

  /* the needle tip at 90 degrees points straight up */
  const PixelPoint up = VarioRotate({100, 100}, -50, 0, 90);
  EXPECT_EQ(up.x, 100);
  EXPECT_EQ(up.y, 50);

  EXPECT_EQ(VarioSpeedCommand(28, 20), 8);
  EXPECT_EQ(VarioSpeedCommand(30, 20), 12);  /* 2.5 rounds away from zero */
  EXPECT_EQ(VarioSpeedCommand(20, 40), -16);
  EXPECT_EQ(VarioSpeedCommand(20, 21), 0);
}

TEST(VarioGauge, RadiusLimitedToHalfHeight)
{
  VarioFontMetrics m;
  m.cap = 8;
  m.ascent = 10;
  m.value_cap = 12;
  m.value_ascent = 14;
  m.scale_line_height = 10;
  m.minus5_half_width = 6;

  /* wide and low: the radius is half the height, the pivot moves left
     by the excess */
  const VarioGeometry g = ComputeVarioGeometry({0, 0, 200, 100}, m, 1000, 100);
  EXPECT_EQ(g.radius, 50);
  const int c = 200 - g.offset_w - g.tick - 5 - 6;
  EXPECT_EQ(g.pivot.x, 200 - g.offset_w - (c - 50));
  EXPECT_EQ(g.pivot.y, 50);

  /* tall: no shift beyond keeping the speed bar's width free */
  const VarioGeometry t = ComputeVarioGeometry({0, 0, 80, 400}, m, 1000, 100);
  const int r0 = 80 - t.offset_w - t.tick - 5 - 6;
  const int d = t.m5 > t.offset_w ? std::min(r0 - 1, t.m5 - t.offset_w) : 0;
  EXPECT_EQ(t.radius, r0 - d);
  EXPECT_EQ(t.pivot.x, 80 - t.offset_w - d);
  EXPECT_LT(t.boxes[0].top, t.boxes[1].top);
  EXPECT_LT(t.boxes[1].top, t.boxes[2].top);
}

TEST(ThermalAssistant, LiftScaleMirrorAndGlider)
{
  ThermalAssistantLook look;
  ThermalAssistantPainter painter(look, 0, true);
  painter.FitToRect({0, 0, 200, 200});

  LiftDatabase lift;
  lift.Clear();
  lift.values[0] = 1;    /* heading 0, on the rim */
  lift.values[9] = 0;    /* 90 degrees: half way */
  lift.values[18] = -1;  /* the centre */
  lift.values[27] = -3;  /* clamped to the centre */
  CirclingInfo circling;
  circling.Reset();
  circling.circling = true;
  circling.turn_rate = -10;  /* left */
  painter.TakeData(0, circling, 0, lift);

  EXPECT_DOUBLE_EQ(painter.LiftScale(), 1);
  auto left = painter.BuildLiftPolygon(1);
  EXPECT_EQ(left[0], (PixelPoint{200, 100}));
  EXPECT_EQ(left[9], (PixelPoint{100, 150}));
  EXPECT_EQ(left[18], (PixelPoint{100, 100}));
  EXPECT_EQ(left[27], (PixelPoint{100, 100}));
  /* the glider at average 0: half the radius, right of the centre */
  EXPECT_EQ(painter.GliderX(1), 150);

  circling.turn_rate = 10;  /* right: mirrored through the centre */
  painter.TakeData(0, circling, 0, lift);
  auto right = painter.BuildLiftPolygon(1);
  EXPECT_EQ(right[0], (PixelPoint{0, 100}));
  EXPECT_EQ(right[9], (PixelPoint{100, 50}));
  EXPECT_EQ(painter.GliderX(1), 50);

  lift.values[5] = 2.3;
  painter.TakeData(0, circling, 0, lift);
  EXPECT_DOUBLE_EQ(std::ceil(painter.LiftScale()), 3);
  EXPECT_DOUBLE_EQ(ThermalAssistantPainter::LiftToRadiusFraction(0, 3), 0.5);
}

TEST(AttitudeHorizon, SplitAndLadder)
{
  const PixelRect rc{0, 0, 200, 200};
  const PixelPoint c{100, 100};
  const double k = 200 * 0.5 * 0.025;

  /* level: the line through the centre, sky above */
  const auto level = AttitudePainter::SplitHorizon(rc, c, 0, 0, k);
  ASSERT_TRUE(level.crosses);
  EXPECT_EQ(level.a.y, 100);
  EXPECT_EQ(level.b.y, 100);
  for (const PixelPoint &p : level.sky)
    EXPECT_LE(p.y, 100);
  for (const PixelPoint &p : level.terrain)
    EXPECT_GE(p.y, 100);

  /* pitch +90 puts the line 225 pixels down: no crossing, all sky */
  EXPECT_FALSE(AttitudePainter::SplitHorizon(rc, c, 0, 90, k).crosses);

  /* a bank of 30 degrees tilts the line by 30 degrees */
  const auto banked = AttitudePainter::SplitHorizon(rc, c, 30, 0, k);
  ASSERT_TRUE(banked.crosses);
  const double slope = double(banked.b.y - banked.a.y) /
    double(banked.b.x - banked.a.x);
  EXPECT_NEAR(std::fabs(std::atan(slope)) * 180 / M_PI, 30, 1);

  /* the ladder: n from p0 - 10 to p0 + 10 without 0 */
  EXPECT_EQ(AttitudePainter::LadderRungs(0, false), (std::vector<int>{-10, 10}));
  EXPECT_EQ(AttitudePainter::LadderRungs(25, false),
            (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(AttitudePainter::LadderRungs(0, true).size(), 4u);
  EXPECT_FALSE(AttitudePainter::IsBig(100));
  EXPECT_TRUE(AttitudePainter::IsBig(101));
}

TEST(VarioDisplay, FrameScaleNeedleAndArc)
{
  ScopedUnits units(Unit::METER_PER_SECOND);

  EXPECT_EQ(ComputeVarioDisplayFrame({40, 40}, 96).radius, 0);
  const auto frame = ComputeVarioDisplayFrame({800, 480}, 96);
  EXPECT_GT(frame.radius, 16);

  const auto marks = VarioDisplayScale();
  ASSERT_EQ(marks.size(), 11u);
  EXPECT_DOUBLE_EQ(marks[0].angle, 145);
  EXPECT_EQ(marks[0].label, 5);
  EXPECT_DOUBLE_EQ(marks[1].angle - marks[0].angle, 25);
  EXPECT_EQ(marks[5].label, 0);

  EXPECT_DOUBLE_EQ(VarioDisplayNeedleAngle(6, 1.02), 127.5);
  EXPECT_DOUBLE_EQ(VarioDisplayNeedleAngle(1), 25);
  EXPECT_NEAR(VarioDisplaySpeedToFlyArc(20 + 20 / 3.6, 20), 50, 1e-9);
  EXPECT_EQ(VarioDisplaySpeedToFlyArc(20.01, 20), 0);

  ScopedUnits knots(Unit::KNOTS);
  const auto k = VarioDisplayScale();
  ASSERT_EQ(k.size(), 21u);
  EXPECT_DOUBLE_EQ(k[1].angle - k[0].angle, 12.5);
  EXPECT_EQ(k[0].label, 10);
  EXPECT_FALSE(k[1].numbered);
}

TEST(VarioDisplay, InfoKindsWindAndSectorLift)
{
  ScopedUnits units(Unit::METER_PER_SECOND, Unit::KILOMETER);
  VarioDisplayData d;
  VarioSectorLift lift;

  d.turning = true;
  d.airspeed_valid = true;
  d.tas = 25;
  d.turn_rate = 18;
  auto diameter = FormatVarioInfo(d, lift, 4);
  EXPECT_EQ(diameter.value, "159");
  EXPECT_EQ(diameter.unit, "m");

  d.pressure_altitude = 1500;
  d.pressure_altitude_valid = true;
  EXPECT_EQ(FormatVarioInfo(d, lift, 8).value, "049");
  EXPECT_EQ(FormatVarioInfo(d, lift, 12).value, "--");
  EXPECT_FALSE(FormatVarioInfo(d, lift, 19).shown);

  /* below 30 km/h the arrow points down whatever the wind */
  d.ias = 5;
  d.primary = {1.0, 10, true};
  EXPECT_DOUBLE_EQ(VarioDisplayRelativeWindDirection(d, d.primary), M_PI);

  /* the pink arc at 10 degrees apart, not at 1 */
  d.calculated_wind = {1.0 + 10 * M_PI / 180, 10, true};
  EXPECT_TRUE(VarioDisplayHasWindArc(d));
  d.calculated_wind.direction = 1.0 + M_PI / 180;
  EXPECT_FALSE(VarioDisplayHasWindArc(d));

  /* the sector lift restarts with each circling and keeps its values */
  lift.Collect(true, true, 0.1, 3, 1);
  EXPECT_DOUBLE_EQ(lift.values[0], 2);
  lift.Collect(false, true, 0.1, 3, 1);
  EXPECT_DOUBLE_EQ(lift.values[0], 2);
  lift.Collect(true, true, M_PI, 0, 1);
  EXPECT_DOUBLE_EQ(lift.values[0], 0);
  EXPECT_DOUBLE_EQ(lift.values[12], -1);
  EXPECT_DOUBLE_EQ(lift.Spread(), 1);
}
