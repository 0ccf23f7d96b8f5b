#include "WeatherForecasts/XCTherm/XCThermAutoSwitch.hpp"
#include "WeatherForecasts/XCTherm/XCThermAPI.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

/** Every layer of "icon-ch", in table order. */
std::vector<XCThermAutoSwitch::LayerInfo>
IconChLayers()
{
  std::vector<XCThermAutoSwitch::LayerInfo> list;
  const auto layers = XCTherm::GetModel(0).layers;
  for (unsigned i = 0; i < layers.size(); ++i)
    list.push_back({i, layers[i].altitude, layers[i].above_ground});
  return list;
}

/** An enabled switch on "icon-ch" at the 2000 m layer, recording what
    it chooses. */
struct Fixture {
  XCThermAutoSwitch s;
  std::vector<unsigned> layers, hours;

  Fixture() {
    s.SetCallbacks([this](unsigned i) { layers.push_back(i); },
                   [this](unsigned h) { hours.push_back(h); });
    s.SetEnabled(true);
    s.SetLayers(IconChLayers());
    s.SetCurrentLayer(1);
  }

  void Fix(double altitude, double t, unsigned hour = 10,
           unsigned minute = 0) {
    s.Update(altitude, -1, hour, minute, t);
  }
};

} // namespace

TEST(XCThermAutoSwitch, ThresholdsAndBands)
{
  XCThermAutoSwitch s;
  /* above-ground layers first in the table's reverse: they sort last */
  auto list = IconChLayers();
  std::reverse(list.begin(), list.end());
  s.SetLayers(list);

  EXPECT_EQ(s.GetThresholds(),
            (std::vector<double>{1750, 2500, 3500, 4500, 5500, 6500, 7500}));
  ASSERT_EQ(s.GetLayers().size(), 10u);
  EXPECT_EQ(s.GetLayers()[0].layer, 0u);
  EXPECT_EQ(s.GetLayers()[7].layer, 7u);
  EXPECT_TRUE(s.GetLayers()[8].above_ground);
  EXPECT_EQ(s.GetLayers()[8].altitude, 100u);

  const struct {
    double altitude;
    int band;
  } cases[] = {
    {0, 0}, {1749, 0}, {1750, 1}, {2600, 2}, {7499, 6}, {7500, 7},
    {12000, 7},
  };
  for (const auto &c : cases)
    EXPECT_EQ(s.GetBand(c.altitude), c.band) << c.altitude;

  /* only above-ground layers: no band */
  s.SetLayers({{8, 100, true}, {9, 400, true}});
  EXPECT_EQ(s.GetBand(2000), -1);
  EXPECT_TRUE(s.GetThresholds().empty());
}

TEST(XCThermAutoSwitch, ANewBandMustHoldTwentySeconds)
{
  Fixture f;
  f.Fix(1800, 100);              /* band 1: the current layer */
  f.Fix(2600, 110);              /* band 2: the candidate */
  f.Fix(2600, 129);
  EXPECT_TRUE(f.layers.empty());
  f.Fix(2600, 130);
  EXPECT_EQ(f.layers, (std::vector<unsigned>{2}));
  EXPECT_EQ(f.s.GetPosition(), 2);

  /* back in the old band before the wait is out: the candidate goes */
  f.Fix(1800, 200);
  EXPECT_EQ(f.s.GetCandidate(), 1);
  f.Fix(2600, 210);
  EXPECT_EQ(f.s.GetCandidate(), -1);
  f.Fix(1800, 215);
  f.Fix(1800, 234);
  EXPECT_EQ(f.layers.size(), 1u);
  f.Fix(1800, 235);
  EXPECT_EQ(f.layers, (std::vector<unsigned>{2, 1}));
}

TEST(XCThermAutoSwitch, ThePressureAltitudeStandsInForTheGps)
{
  Fixture f;
  f.s.Update(-1, 3200, 10, 0, 0);
  f.s.Update(-1, 3200, 10, 0, 20);
  EXPECT_EQ(f.layers, (std::vector<unsigned>{2}));

  /* neither: the layer stays, the clock still counts */
  f.s.Update(-1, -1, 11, 0, 100);
  f.s.Update(-1, -1, 11, 0, 200);
  EXPECT_EQ(f.layers.size(), 1u);
  EXPECT_EQ(f.hours.back(), 11u);
}

TEST(XCThermAutoSwitch, AFixTimeGoingBackRestartsTheWait)
{
  /* midnight: the candidate started at 23:59:50 */
  Fixture f;
  f.Fix(2600, 86390);
  f.Fix(2600, 5);
  EXPECT_TRUE(f.layers.empty());
  f.Fix(2600, 24);
  EXPECT_TRUE(f.layers.empty());
  f.Fix(2600, 25);
  EXPECT_EQ(f.layers, (std::vector<unsigned>{2}));

  /* a replay starting again an hour earlier */
  Fixture g;
  g.Fix(3600, 40000);
  g.Fix(3600, 36400);
  g.Fix(3600, 36419);
  EXPECT_TRUE(g.layers.empty());
  g.Fix(3600, 36420);
  EXPECT_EQ(g.layers, (std::vector<unsigned>{3}));

  /* no fix time: nothing to wait by */
  Fixture h;
  h.Fix(2600, -1);
  h.Fix(2600, -1);
  EXPECT_EQ(h.layers, (std::vector<unsigned>{2}));
}

TEST(XCThermAutoSwitch, ASteppedLayerStaysUntilTheBandChanges)
{
  Fixture f;
  f.Fix(1800, 0);
  f.s.SetCurrentLayer(5);
  f.s.FixLayer();
  for (double t = 10; t < 100; t += 10)
    f.Fix(2000, t);
  EXPECT_TRUE(f.layers.empty());
  EXPECT_TRUE(f.s.IsLayerFixed());

  /* the next band: free again, after the wait */
  f.Fix(2600, 100);
  EXPECT_FALSE(f.s.IsLayerFixed());
  EXPECT_TRUE(f.layers.empty());
  f.Fix(2600, 120);
  EXPECT_EQ(f.layers, (std::vector<unsigned>{2}));

  /* fixed from a page before any altitude: the first band seen is the
     one it was chosen in */
  Fixture g;
  g.s.SetLayerFixed(true);
  g.Fix(4000, 0);
  g.Fix(4000, 30);
  EXPECT_TRUE(g.layers.empty());
  g.Fix(5000, 40);
  g.Fix(5000, 60);
  EXPECT_EQ(g.layers, (std::vector<unsigned>{4}));
}

TEST(XCThermAutoSwitch, AltitudeNowNeedsNoWait)
{
  Fixture f;
  f.s.FixLayer();
  f.s.ApplyAltitudeNow(2600);
  EXPECT_FALSE(f.s.IsLayerFixed());
  EXPECT_EQ(f.layers, (std::vector<unsigned>{2}));

  f.s.ApplyAltitudeNow(-1);
  EXPECT_EQ(f.layers.size(), 1u);

  f.s.SetEnabled(false);
  f.s.ApplyAltitudeNow(5000);
  EXPECT_EQ(f.layers.size(), 1u);
}

TEST(XCThermAutoSwitch, HourFollowsTheClockFromMinute45)
{
  EXPECT_EQ(XCThermAutoSwitch::TargetHour(13, 44), 13u);
  EXPECT_EQ(XCThermAutoSwitch::TargetHour(13, 45), 14u);
  EXPECT_EQ(XCThermAutoSwitch::TargetHour(23, 50), 0u);

  Fixture f;
  f.s.SetHours({15, 13, 14});
  f.Fix(-1, 0, 13, 44);
  f.Fix(-1, 1, 13, 44);
  EXPECT_EQ(f.hours, (std::vector<unsigned>{13}));
  EXPECT_EQ(f.s.GetHourPosition(), 0);
  f.Fix(-1, 2, 13, 45);
  EXPECT_EQ(f.hours, (std::vector<unsigned>{13, 14}));
  EXPECT_EQ(f.s.GetHourPosition(), 1);

  /* a hand-picked hour stays until the target hour changes */
  f.s.SetTimeFixed(true);
  f.Fix(-1, 3, 14, 10);
  f.Fix(-1, 4, 14, 44);
  EXPECT_EQ(f.hours.size(), 2u);
  EXPECT_TRUE(f.s.IsTimeFixed());
  f.Fix(-1, 5, 14, 45);
  EXPECT_FALSE(f.s.IsTimeFixed());
  EXPECT_EQ(f.hours.back(), 15u);
}

TEST(XCThermAutoSwitch, AHourFixedBeforeTheFirstClockStays)
{
  /* a page with its own hour: the first clock seen does not undo it */
  Fixture f;
  f.s.SetTimeFixed(true);
  f.Fix(-1, 0, 10, 5);
  f.Fix(-1, 1, 10, 30);
  EXPECT_TRUE(f.hours.empty());
  EXPECT_TRUE(f.s.IsTimeFixed());
  f.Fix(-1, 2, 10, 50);
  EXPECT_EQ(f.hours, (std::vector<unsigned>{11}));
}

TEST(XCThermAutoSwitch, DisabledChangesNothing)
{
  Fixture f;
  f.s.SetEnabled(false);
  f.Fix(2600, 0, 10, 0);
  f.Fix(2600, 100, 11, 0);
  EXPECT_TRUE(f.layers.empty());
  EXPECT_TRUE(f.hours.empty());
}
