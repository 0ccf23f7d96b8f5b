#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/BackgroundRenderer.hpp"
#include "MovingMap/MapFrameData.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

void
AddTarget(MoreData &basic, uint32_t id, double seen_at)
{
  FlarmTraffic *t = basic.flarm.traffic.AllocateTraffic();
  ASSERT_NE(t, nullptr);
  t->Clear(FlarmId(id));
  t->valid.Update(seen_at);
}

struct Fixture {
  /* the records are large: keep them off the stack */
  std::unique_ptr<MapBlackboard> map = std::make_unique<MapBlackboard>();
  std::unique_ptr<MoreData> basic = std::make_unique<MoreData>();
  std::unique_ptr<DerivedInfo> calculated = std::make_unique<DerivedInfo>();
  std::unique_ptr<ComputerSettings> computer = std::make_unique<ComputerSettings>();
  std::unique_ptr<MapSettings> settings = std::make_unique<MapSettings>();

  Fixture() {
    basic->Reset();
    calculated->Reset();
    computer->SetDefaults();
    settings->SetDefaults();
    settings->fade_traffic = true;
  }

  /* one frame's copy at @p clock with the given targets in the list */
  void Read(double clock, std::initializer_list<uint32_t> ids) {
    basic->flarm.traffic.Clear();
    basic->clock = clock;
    for (uint32_t id : ids)
      AddTarget(*basic, id, clock);
    map->ReadBlackboard(*basic, *calculated, *computer, *settings);
  }
};

} // namespace

TEST(MapRender, FadingTraffic)
{
  Fixture f;
  f.computer->team_code.team_flarm_id = FlarmId(0x222222);

  f.Read(100, {0x111111, 0x222222, 0x333333});
  EXPECT_TRUE(f.map->GetFadingTraffic().empty());

  /* all three vanish at 101: they were last seen at 100 */
  f.Read(101, {});
  EXPECT_EQ(f.map->GetFadingTraffic().size(), 3u);

  /* 0x333333 comes back: it is no longer fading */
  f.Read(120, {0x333333});
  EXPECT_EQ(f.map->GetFadingTraffic().size(), 2u);
  EXPECT_EQ(f.map->GetFadingTraffic().Find(FlarmId(0x333333)), nullptr);

  /* exactly 60 s after the last report: still drawn */
  f.Read(160, {0x333333});
  EXPECT_NE(f.map->GetFadingTraffic().Find(FlarmId(0x111111)), nullptr);

  /* later: the plain target is gone, the team mate stays for 600 s */
  f.Read(160.5, {0x333333});
  EXPECT_EQ(f.map->GetFadingTraffic().Find(FlarmId(0x111111)), nullptr);
  EXPECT_NE(f.map->GetFadingTraffic().Find(FlarmId(0x222222)), nullptr);

  f.Read(700, {0x333333});
  EXPECT_NE(f.map->GetFadingTraffic().Find(FlarmId(0x222222)), nullptr);
  f.Read(700.1, {0x333333});
  EXPECT_TRUE(f.map->GetFadingTraffic().empty());
}

TEST(MapRender, FadingTrafficSwitchedOffOrClockBack)
{
  Fixture f;
  f.Read(100, {0x111111});
  f.Read(101, {});
  ASSERT_EQ(f.map->GetFadingTraffic().size(), 1u);

  /* a clock before the stamp (a replay moved back) drops the entry */
  f.Read(50, {});
  EXPECT_TRUE(f.map->GetFadingTraffic().empty());

  f.Read(200, {0x111111});
  f.Read(201, {});
  ASSERT_EQ(f.map->GetFadingTraffic().size(), 1u);

  /* switching fading off empties the map at once */
  f.settings->fade_traffic = false;
  f.Read(202, {});
  EXPECT_TRUE(f.map->GetFadingTraffic().empty());

  /* the records themselves are copied in either case */
  EXPECT_EQ(f.map->Basic().clock, 202);
}

TEST(MapRender, SlopeShadingLightFollowsTheSun)
{
  /* the light direction of a frame, by the slope-shading setting, with
     the sun and the wind as the glide computer left them */
  struct Case {
    const char *what;
    unsigned shading;
    bool sun_valid;
    double sun_degrees;
    double expected_degrees;
  } cases[] = {
    {"by sun, morning", 2, true, 100, 100},
    {"by sun, afternoon", 2, true, 250, 250},
    {"by sun, no sun data", 2, false, 250, -45},
    {"fixed ignores the sun", 1, true, 250, -45},
    {"by wind without wind ignores the sun", 3, true, 250, -45},
  };
  for (const auto &c : cases) {
    Fixture f;
    f.calculated->sun_data.azimuth = Angle::Degrees(c.sun_degrees);
    if (c.sun_valid)
      f.calculated->sun_data_available.Update(100);
    f.Read(100, {});

    const MapFrameData frame = GetMapFrameData(*f.map);
    EXPECT_EQ(frame.sun_azimuth.has_value(), c.sun_valid) << c.what;
    const Angle light = BackgroundRenderer::CalcShadingAngle(
      c.shading, Angle::Zero(), frame.wind_bearing, frame.sun_azimuth);
    EXPECT_NEAR(light.Degrees(), c.expected_degrees, 1e-9) << c.what;
  }
}
