#include "Weather/EDL/ControlsModel.hpp"
#include "Weather/EDL/Listener.hpp"
#include "Weather/EDL/EDLState.hpp"
#include "Weather/EDL/Overlay.hpp"
#include "MbTilesFixture.hpp"
#include "support/LogWatch.hpp"
#include "Weather/Selection.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using WeatherMapOverlay::EdlControlsModel;

/** An EDL page in effect over a blackboard of our own, with a fixed
    system clock. */
struct EdlState : ::testing::Test {
  TestUtil::TempDir dir{"edl-state"};
  UIBlackboard blackboard;
  PageLayout page;
  BrokenDateTime clock{2024, 5, 1, 9, 30, 0};

  Hook<UIBlackboard *()>::Scoped bb_hook{WeatherMapOverlay::get_ui_blackboard,
                                          [this] { return &blackboard; }};
  Hook<const PageLayout *()>::Scoped layout_hook{WeatherMapOverlay::get_effective_layout,
                                                 [this] { return &page; }};
  Hook<PageLayout *()>::Scoped page_hook{WeatherMapOverlay::get_current_page,
                                         [this] { return &page; }};
  TestSeam<BrokenDateTime()>::Scoped clock_hook{EDL::get_system_utc,
                                            [this] { return clock; }};

  void SetUp() override {
    SetSingleDataPath(Path{dir.Get().c_str()});
    blackboard.SetComputerSettings().SetDefaults();
    blackboard.SetBasic().Reset();
    page.SetDefaults();
    page.overlay = PageLayout::OVERLAY_EDL;
    page.bottom = 2;
    page.edl_time = -1;
    page.edl_isobar = 0;
    EDL::GetSelection() = {};
  }

  void Fly(BrokenDateTime utc, double altitude) {
    auto &basic = blackboard.SetBasic();
    basic.time_available.Update(1);
    basic.date_time_utc = utc;
    basic.nav_altitude = altitude;
    basic.gps_altitude_available.Update(1);
  }
};

TEST_F(EdlState, LevelsToAltitudeWithoutAndWithQNH)
{
  /* the ISA pressure altitude */
  EXPECT_NEAR(double(EDL::LevelToAltitude(70000)), 3012, 2);
  EXPECT_NEAR(double(EDL::LevelToAltitude(50000)), 5574, 3);

  /* a low QNH brings the isobars down */
  auto &settings = blackboard.SetComputerSettings();
  settings.pressure = AtmosphericPressure::HectoPascal(990);
  settings.pressure_available.Update(1);
  EXPECT_LT(EDL::LevelToAltitude(70000), 3012u - 150);

  /* a nonsense QNH is ignored */
  settings.pressure = AtmosphericPressure::HectoPascal(50);
  EXPECT_NEAR(double(EDL::LevelToAltitude(70000)), 3012, 2);
}

TEST_F(EdlState, AutoLevelIsTheIsobarBelowTheAircraft)
{
  struct Case { double altitude; unsigned level; };
  const Case cases[] = {
    {0, 90000},      /* below 900 hPa (about 990 m): the lowest */
    {500, 90000},
    {1500, 90000},   /* 1500 m is about 845 hPa */
    {2500, 80000},   /* about 747 hPa */
    {3100, 70000},   /* just above 700 hPa */
    {9000, 50000},   /* above every level: the highest below */
  };
  for (const auto &c : cases) {
    Fly({2024, 5, 1, 10, 0, 0}, c.altitude);
    EXPECT_EQ(EDL::AutoLevel(), c.level) << c.altitude;
  }

  /* without altitude: 3000 m, just below 700 hPa */
  blackboard.SetBasic().gps_altitude_available.Clear();
  EXPECT_EQ(EDL::AutoLevel(), 80000u);

  /* a measured static pressure wins */
  auto &basic = blackboard.SetBasic();
  basic.static_pressure = AtmosphericPressure::HectoPascal(650);
  basic.static_pressure_available.Update(1);
  EXPECT_EQ(EDL::AutoLevel(), 70000u);
  EXPECT_EQ(EDL::NearestLevel(), 60000u);
}

TEST_F(EdlState, TimeCodes)
{
  EXPECT_EQ(EDL::EdlTimeCode(true, {2024, 5, 1, 10, 0, 0}), -1);
  EXPECT_EQ(EDL::EdlTimeCode(false, BrokenDateTime::Invalid()), -2);
  const int code = EDL::EdlTimeCode(false, {2024, 5, 1, 10, 0, 0});
  EXPECT_EQ(code, 476266);
  EXPECT_EQ(EDL::EdlTimeFromCode(code), (BrokenDateTime{2024, 5, 1, 10, 0, 0}));

  page.edl_time = code;
  EDL::ApplyEdlTime(page);
  EXPECT_FALSE(EDL::GetSelection().time_auto);
  EXPECT_EQ(EDL::GetEdlTime(), (BrokenDateTime{2024, 5, 1, 10, 0, 0}));

  page.edl_time = -2;
  EDL::ApplyEdlTime(page);
  EXPECT_FALSE(EDL::GetSelection().time_auto);
  /* no valid time: the next hour of the clock */
  EXPECT_EQ(EDL::GetEdlTime(), (BrokenDateTime{2024, 5, 1, 10, 0, 0}));
}

TEST_F(EdlState, TheBarStepsHoursAndLevelsWithinTheirRanges)
{
  EdlControlsModel model;
  EDL::SetManualTime({2024, 5, 1, 12, 0, 0});
  EDL::SetLevel(50000);

  /* one step either way always works: the window is built around it */
  EXPECT_TRUE(model.StepTime(-1));
  EXPECT_EQ(EDL::GetEdlTime(), (BrokenDateTime{2024, 5, 1, 11, 0, 0}));
  EXPECT_TRUE(model.StepTime(+1));
  EXPECT_TRUE(model.StepTime(+12));
  EXPECT_EQ(EDL::GetEdlTime(), (BrokenDateTime{2024, 5, 2, 0, 0, 0}));
  EXPECT_FALSE(model.StepTime(+13));
  EXPECT_FALSE(model.StepTime(-12));
  EXPECT_EQ(EDL::GetEdlTime(), (BrokenDateTime{2024, 5, 2, 0, 0, 0}));
  /* the page keeps the manual hour */
  EXPECT_EQ(page.edl_time, EDL::EdlTimeCode(false, {2024, 5, 2, 0, 0, 0}));

  /* "level +" goes to the next lower pressure */
  EXPECT_FALSE(model.StepField(+1));
  EXPECT_TRUE(model.StepField(-1));
  EXPECT_EQ(EDL::GetSelection().level, 60000u);
  EXPECT_EQ(page.edl_isobar, 60000);
  EDL::SetLevel(90000);
  EXPECT_FALSE(model.StepField(-1));
  EXPECT_TRUE(model.StepField(+1));
  EXPECT_EQ(EDL::GetSelection().level, 80000u);
}

TEST_F(EdlState, LabelsOfTheBar)
{
  EdlControlsModel model;
  Fly({2024, 5, 1, 9, 30, 0}, 1000);
  EDL::SetLevel(70000);
  EDL::SetManualTime({2024, 5, 1, 11, 0, 0});

  char buffer[64];
  model.FormatTimeLabel(buffer);
  EXPECT_STREQ(buffer, "11:00 UTC (+1:30)  [no data]");
  model.FormatFieldLabel(buffer);
  EXPECT_STREQ(buffer, "700 hPa (3012 m)  [no data]");
  EXPECT_FALSE(model.IsTimeLabelHighlighted());

  EDL::EnableAutoLevel();
  model.FormatFieldLabel(buffer);
  EXPECT_STREQ(buffer, "AUTO: 900 hPa (988 m)  [no data]");
}

TEST_F(EdlState, CrossingTheHourInFlightSwitchesToTheNextForecast)
{
  EDL::Listener listener;
  MoreData &basic = blackboard.SetBasic();
  Fly({2024, 5, 1, 13, 58, 0}, 1500);
  listener.OnGPSUpdate(basic);
  EXPECT_EQ(EDL::GetEdlTime(), (BrokenDateTime{2024, 5, 1, 14, 0, 0}));
  EXPECT_EQ(EDL::GetSelection().level, 90000u);

  EDL::GetSelection().reloaded = false;
  Fly({2024, 5, 1, 13, 59, 59}, 1500);
  listener.OnGPSUpdate(basic);
  EXPECT_FALSE(EDL::GetSelection().reloaded);

  Fly({2024, 5, 1, 14, 0, 1}, 1500);
  listener.OnGPSUpdate(basic);
  EXPECT_EQ(EDL::GetEdlTime(), (BrokenDateTime{2024, 5, 1, 15, 0, 0}));
  EXPECT_TRUE(EDL::GetSelection().reloaded);
}

TEST_F(EdlState, AManualTimeSwitchesLevelsOnlyAtTheIsobars)
{
  EDL::Listener listener;
  MoreData &basic = blackboard.SetBasic();
  EDL::SetManualTime({2024, 5, 1, 12, 0, 0});
  EDL::EnableAutoLevel();

  struct Step { double altitude; unsigned level; bool reloaded; };
  const Step steps[] = {
    {1500, 90000, true},    /* from 3000 m without altitude */
    {1700, 90000, false},   /* still between 900 and 800 hPa */
    {2100, 80000, true},    /* above 800 hPa (about 1950 m) */
    {2300, 80000, false},
  };
  for (const auto &s : steps) {
    EDL::GetSelection().reloaded = false;
    Fly({2024, 5, 1, 10, 0, 0}, s.altitude);
    listener.OnGPSUpdate(basic);
    EXPECT_EQ(EDL::GetSelection().level, s.level) << s.altitude;
    EXPECT_EQ(EDL::GetSelection().reloaded, s.reloaded) << s.altitude;
    EXPECT_EQ(EDL::GetEdlTime(), (BrokenDateTime{2024, 5, 1, 12, 0, 0}));
  }
}

} // namespace

namespace {

struct EdlCacheFile : EdlState {
  std::filesystem::path File(const char *name) const {
    return dir.Get() / "weather" / "edl" / "mbtiles" / name;
  }
};

TEST_F(EdlCacheFile, ABrokenFileIsLoggedAndDeleted)
{
  /* the log opens in a folder of its own; then ours again */
  TestUtil::LogWatch{};
  SetSingleDataPath(Path{dir.Get().c_str()});

  EDL::SetManualTime({2024, 5, 1, 12, 0, 0});
  EDL::SetLevel(70000);
  EDL::GetCacheFolder();
  const auto path = File("20240501_120000_70000.mbtiles");

  const struct { const char *what; std::string content; } cases[] = {
    {"error page", "<html><body>502 Bad Gateway</body></html>"},
    {"cut short", std::string("SQLite format 3\0\x10\0", 19)},
    {"empty", ""},
  };
  for (const auto &c : cases) {
    TestUtil::WriteFile(path, c.content);
    TestUtil::LogWatch log;
    EXPECT_FALSE(EDL::EnsureOverlayLoaded()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
    EXPECT_EQ(log.Count("EDL overlay apply failed"), 1u) << c.what;
    EXPECT_TRUE(EDL::GetSelection().loaded_file.empty()) << c.what;
  }

  /* a sound file is applied and stays */
  EdlFixture::WriteMbTiles(path, {{0, 0, 0, EdlFixture::SolidTile(4, {0, 0, 0, 255})}}, 0, 0);
  EXPECT_TRUE(EDL::EnsureOverlayLoaded());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(EDL::GetSelection().loaded_file, "20240501_120000_70000.mbtiles");
}

TEST_F(EdlCacheFile, TheOverlayReadsTheLiftFromItsFile)
{
  EDL::GetCacheFolder();
  const auto path = File("20240501_120000_70000.mbtiles");
  const GeoPoint where = GeoPoint::FromDegrees(8.5, 47.5);
  const auto key = EDL::TileForLocation(where, 7);
  const auto north = EDL::TileForLocation(GeoPoint::FromDegrees(8.5, 89), 7);
  EdlFixture::WriteMbTiles(path, {
      {7, key.column, key.tms_row, EdlFixture::SolidTile(8, {0, 0, 0, 255})},
      {7, north.column, north.tms_row, EdlFixture::SolidTile(8, {255, 255, 0, 255})},
      {5, 0, 0, EdlFixture::SolidTile(8, {0, 0, 0, 0})},
    }, 5, 7);

  const EdlMbTilesOverlay overlay{Path{path.c_str()}, "EDL"};
  EXPECT_EQ(overlay.GetMaxZoom(), 7u);

  double value = 0;
  ASSERT_TRUE(overlay.GetVerticalSpeedAt(where, value));
  EXPECT_DOUBLE_EQ(value, 5.0);
  /* 89° reads the tile of 85.05° */
  ASSERT_TRUE(overlay.GetVerticalSpeedAt(GeoPoint::FromDegrees(8.5, 89), value));
  EXPECT_DOUBLE_EQ(value, -5.0);
  /* no tile there */
  EXPECT_FALSE(overlay.GetVerticalSpeedAt(GeoPoint::FromDegrees(-60, 10), value));

  char info[32];
  EXPECT_TRUE(overlay.GetInfoAt(where, info, sizeof(info)));
  EXPECT_STREQ(info, "+5.0 m/s");
}

} // namespace
