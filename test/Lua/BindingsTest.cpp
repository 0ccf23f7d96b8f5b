#include "LuaTestUtil.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <gtest/gtest.h>

using namespace LuaTest;

namespace {

class LuaBindingsTest : public ::testing::Test, public Fixture {
protected:
  ComputerSettings saved = GetComputerSettings();
  MoreData saved_basic = GetUIBlackboard().Basic();
  DerivedInfo saved_calculated = GetUIBlackboard().Calculated();
  Lua::StatePtr state = Lua::NewFullState();
  lua_State *L = state.get();

  LuaBindingsTest() {
    GetUIBlackboard().SetBasic().Reset();
    GetUIBlackboard().SetCalculated().Reset();
    GetComputerSettings().SetDefaults();
  }

  ~LuaBindingsTest() noexcept override {
    GetComputerSettings() = saved;
    GetUIBlackboard().SetBasic() = saved_basic;
    GetUIBlackboard().SetCalculated() = saved_calculated;
  }

  std::string Eval(const std::string &expression) {
    EXPECT_EQ(RunLua(L, "v = " + expression), "") << expression;
    return Global(L, "v");
  }
};

} // namespace

TEST_F(LuaBindingsTest, BlackboardBeforeAndAfterTheFirstFix)
{
  GetUIBlackboard().SetBasic().clock = 12;
  EXPECT_EQ(Eval("zeplor.blackboard.location"), "nil");
  EXPECT_EQ(Eval("zeplor.blackboard.clock"), "12.0");
  EXPECT_EQ(Eval("zeplor.blackboard.altitude"), "nil");
  EXPECT_EQ(Eval("zeplor.blackboard.no_such_key"), "nil");

  MoreData &basic = GetUIBlackboard().SetBasic();
  basic.location = GeoPoint::FromDegrees(7, 50);
  basic.location_available.Update(12);
  basic.gps_altitude = 1234;
  basic.gps_altitude_available.Update(12);
  basic.nav_altitude = 1234;
  basic.track = Angle::Degrees(90);
  basic.track_available.Update(12);
  EXPECT_EQ(Eval("string.format('%.3f %.3f', zeplor.blackboard.location.latitude,"
                 " zeplor.blackboard.location.longitude)"), "50.000 7.000");
  EXPECT_EQ(Eval("zeplor.blackboard.altitude"), "1234.0");
  EXPECT_EQ(Eval("string.format('%.3f', zeplor.blackboard.track)"), "90.000");
}

TEST_F(LuaBindingsTest, SettingsAndWind)
{
  const struct { const char *code, *expression, *expected; } cases[] = {
    {"zeplor.settings.setmc(0.005)", "zeplor.settings.mc", "0.0"},
    {"zeplor.settings.setmc(2)", "zeplor.settings.mc", "2.0"},
    {"zeplor.settings.setqnh(101000)", "math.floor(zeplor.settings.qnh + 0.5)", "101000"},
    {"zeplor.settings.setmaxtemp(300)", "zeplor.settings.max_temp", "300.0"},
    {"zeplor.wind.setwindmode(2)", "zeplor.wind.wind_mode", "2"},
    {"zeplor.wind.setwindmode(4)", "zeplor.wind.wind_mode", "2"},
    {"zeplor.wind.setwindmode(-1)", "zeplor.wind.wind_mode", "2"},
    {"zeplor.wind.settaildrift(1.5)", "zeplor.wind.tail_drift", "1"},
    {"zeplor.wind.settaildrift(0.5)", "zeplor.wind.tail_drift", "0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(RunLua(L, c.code), "");
    EXPECT_EQ(Eval(c.expression), c.expected);
  }

  EXPECT_NE(RunLua(L, "zeplor.settings.setmc()").find("Invalid parameters"),
            std::string::npos);
  EXPECT_NE(RunLua(L, "zeplor.settings.setballastdump(1)").find("boolean expected"),
            std::string::npos);

  /* the manual wind: negative speeds ignored, clear keeps the values */
  const WindSettings &wind = GetComputerSettings().wind;
  EXPECT_EQ(RunLua(L, "zeplor.wind.setwindspeed(5) zeplor.wind.setwindbearing(90)"), "");
  EXPECT_TRUE(wind.manual_wind_available);
  EXPECT_FLOAT_EQ(float(wind.manual_wind.norm), 5);
  EXPECT_NEAR(wind.manual_wind.bearing.Degrees(), 90, 1e-4);
  EXPECT_EQ(RunLua(L, "zeplor.wind.setwindspeed(-1)"), "");
  EXPECT_FLOAT_EQ(float(wind.manual_wind.norm), 5);
  EXPECT_EQ(RunLua(L, "zeplor.wind.clear()"), "");
  EXPECT_FALSE(wind.manual_wind_available);
  EXPECT_FLOAT_EQ(float(wind.manual_wind.norm), 5);

  /* without a calculated wind the "manual" keys read 0 */
  EXPECT_EQ(Eval("zeplor.wind.manual_wind_speed"), "0.0");
}

TEST_F(LuaBindingsTest, LoggerAndTracking)
{
  const struct { const char *code, *expression, *expected; } cases[] = {
    {"zeplor.logger.set_autologger(2.9)", "zeplor.logger.auto_logger", "2"},
    {"zeplor.logger.set_autologger(3)", "zeplor.logger.auto_logger", "2"},
    {"zeplor.logger.set_autologger(0)", "zeplor.logger.auto_logger", "0"},
    {"zeplor.logger.set_pilot_name('Anna')", "zeplor.logger.pilot_name", "Anna"},
    {"zeplor.logger.set_pilot_name('\\xff\\xfe')", "zeplor.logger.pilot_name", "Anna"},
    {"zeplor.logger.set_pilot_name(string.rep('\\xc3\\xa4', 40))",
     "#zeplor.logger.pilot_name", "62"},
    {"zeplor.logger.set_logger_id(string.rep('x', 40))", "#zeplor.logger.logger_id", "31"},
    {"zeplor.logger.set_time_step_cruise(4.7)", "zeplor.logger.time_step_cruise", "4.0"},
    {"zeplor.logger.enable_nmea()", "zeplor.logger.nmea_logger", "true"},
    {"zeplor.logger.disable_logbook()", "zeplor.logger.log_book", "false"},
    {"zeplor.tracking.enable_skylines()", "zeplor.tracking.skylines_enabled", "true"},
    {"zeplor.tracking.set_skylines_interval(10.9)", "zeplor.tracking.skylines_interval", "10"},
    {"zeplor.tracking.enable_livetrack24()", "zeplor.tracking.livetrack24_enabled", "true"},
    {"zeplor.tracking.set_livetrack24_vehiclename('ASK 21')",
     "zeplor.tracking.livetrack24_vehicle_name", "ASK 21"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(RunLua(L, c.code), "");
    EXPECT_EQ(Eval(c.expression), c.expected);
  }
  EXPECT_EQ(GetComputerSettings().tracking.livetrack24.vehicle_name, "ASK 21");
  EXPECT_NE(RunLua(L, "zeplor.logger.enable_nmea(1)").find("Invalid parameters"),
            std::string::npos);
}

TEST_F(LuaBindingsTest, TaskWithoutATaskAndNoReplay)
{
  for (const char *key : {"bearing", "radial", "next_distance", "next_ete",
                          "final_distance", "task_speed_instant", "final_gr",
                          "aat_distance", "cruise_efficiency"})
    EXPECT_EQ(Eval(std::string("zeplor.task.") + key), "nil") << key;

  TaskStats &stats = GetUIBlackboard().SetCalculated().task_stats;
  stats.window.duration = 3600;
  stats.window.speed = 20;
  EXPECT_EQ(Eval("zeplor.task.task_speed_hour"), "20.0");

  /* ten metres or less before the point: no bearing, but a distance */
  stats.task_valid = true;
  stats.current_leg.vector_remaining = GeoVector(10, Angle::Degrees(45));
  EXPECT_EQ(Eval("zeplor.task.bearing"), "nil");
  EXPECT_EQ(Eval("zeplor.task.next_distance"), "10.0");
  stats.current_leg.vector_remaining = GeoVector(500, Angle::Degrees(45));
  EXPECT_EQ(Eval("string.format('%.1f %.1f', zeplor.task.bearing, zeplor.task.radial)"),
            "45.0 225.0");

  /* no replay in this program */
  EXPECT_NE(RunLua(L, "zeplor.replay.start('')").find("Replay"), std::string::npos);
  EXPECT_NE(RunLua(L, "zeplor.replay.start('/no/such.igc')").find("Replay"),
            std::string::npos);
  EXPECT_EQ(Eval("zeplor.replay.fast_forward(60)"), "false");
  EXPECT_EQ(Eval("zeplor.replay.process_all()"), "0");
  EXPECT_EQ(Eval("zeplor.replay.is_active"), "false");
  EXPECT_EQ(Eval("zeplor.airspace.nearest_vertical_distance"), "nil");
}

#include "Lua/Airspace.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/Airspaces.hpp"

TEST(LuaAirspace, NearestVertical)
{
  const GeoPoint centre = GeoPoint::FromDegrees(7, 50);
  Airspaces airspaces;
  auto add = [&](const char *name, double base, double top) {
    auto a = std::make_shared<AirspaceCircle>(centre, 5000);
    a->SetProperties(name, "", AirspaceClass::RESTRICTED, AirspaceClass::OTHER,
                     AirspaceAltitude::MSL(base), AirspaceAltitude::MSL(top));
    airspaces.Add(a);
  };
  add("Low", 0, 800);
  add("High", 1000, 2000);
  airspaces.Optimise();

  const struct { double altitude; const char *name; double distance; } cases[] = {
    {1000, "High", 0},     /* the base exactly at the aircraft */
    {950, "High", 50},     /* closer to the base above than the top below */
    {820, "Low", -20},
    {2100, "High", -100},
    {1500, "Low", -700},   /* inside "High": only the top of "Low" below */
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.altitude);
    MoreData basic;
    basic.Reset();
    basic.location = centre;
    basic.location_available.Update(1);
    basic.gps_altitude = basic.nav_altitude = c.altitude;
    basic.gps_altitude_available.Update(1);
    DerivedInfo calculated;
    calculated.Reset();
    const auto n = Lua::FindNearestVerticalAirspace(basic, calculated, airspaces, nullptr);
    ASSERT_TRUE(n.found);
    EXPECT_EQ(n.name, c.name);
    EXPECT_DOUBLE_EQ(n.distance, c.distance);
  }

  /* nothing without a location */
  MoreData basic;
  basic.Reset();
  DerivedInfo calculated;
  calculated.Reset();
  EXPECT_FALSE(Lua::FindNearestVerticalAirspace(basic, calculated, airspaces,
                                                nullptr).found);
}

#include "Lua/Task.hpp"

/* the keys that come from the task manager beside the calculated record */
TEST(LuaTask, TaskManagerKeys)
{
  MoreData basic;
  basic.Reset();
  basic.time = 36000;
  DerivedInfo calculated;
  calculated.Reset();
  Lua::TaskManagerFigures f;
  f.stats.Reset();

  const auto key = [&](const char *name) {
    return Lua::GetTaskManagerKey(name, f, basic, calculated);
  };

  /* nothing known yet */
  for (const char *name : {"next_distance_nominal", "aat_time", "aat_time_delta",
                           "aat_speed", "aat_speed_max", "aat_speed_min",
                           "time_under_max_height"}) {
    EXPECT_TRUE(Lua::IsTaskManagerKey(name)) << name;
    EXPECT_FALSE(key(name)) << name;
  }
  EXPECT_FALSE(Lua::IsTaskManagerKey("aat_distance"));

  /* straight to the active point, whatever the leg's vector says */
  f.active_waypoint = GeoPoint::FromDegrees(7, 50);
  basic.location = GeoPoint::FromDegrees(7, 50.1);
  basic.location_available.Update(basic.time);
  EXPECT_FALSE(key("next_distance_nominal"));
  calculated.task_stats.task_valid = true;
  ASSERT_TRUE(key("next_distance_nominal"));
  EXPECT_NEAR(*key("next_distance_nominal"), 11120, 20);

  /* an area task under way */
  TaskStats &o = calculated.ordered_task_stats;
  o.has_targets = true;
  o.task_valid = true;
  o.total.time_planned = 4000;
  f.stats.aat_time_remaining = 3600;
  f.stats.aat_speed_target = 25;
  f.stats.aat_speed_max = -1;
  f.stats.aat_speed_min = 20;
  EXPECT_EQ(key("aat_time"), 3600.);
  EXPECT_EQ(key("aat_time_delta"), 400.);
  EXPECT_EQ(key("aat_speed"), 25.);
  EXPECT_FALSE(key("aat_speed_max"));
  EXPECT_EQ(key("aat_speed_min"), 20.);
  o.task_finished = true;
  EXPECT_FALSE(key("aat_time"));
  EXPECT_FALSE(key("aat_time_delta"));

  /* below the start's maximum height since 09:50 */
  f.stats.time_under_max_start_height = 35400;
  EXPECT_FALSE(key("time_under_max_height"));
  f.max_start_height = 1500;
  EXPECT_EQ(key("time_under_max_height"), 600.);
}

#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "RecordingReplay/Replay.hpp"

#include <sys/stat.h>

/* a script replays only a regular file of the data folder; every other
   path gets the same answer, so that it learns nothing of the rest */
TEST_F(LuaBindingsTest, ReplayStartTakesOnlyFilesOfTheDataFolder)
{
  DeviceBlackboard blackboard;
  BackendComponents backend;
  backend.replay = std::make_unique<Replay>(blackboard);
  BackendComponents *const saved_backend = backend_components;
  backend_components = &backend;

  const std::string data = dir.Get().string();
  TestUtil::WriteFile(data + "/nofix.nmea", "$GPGGA,no fix\n");
  std::filesystem::create_symlink("/etc/passwd", data + "/link.nmea");
  ASSERT_EQ(::mkfifo((data + "/fifo.nmea").c_str(), 0600), 0);

  for (const char *path : {"/etc/shadow", "/etc/passwd", "/dev/zero",
                           "/no/such.igc", "missing.igc", "../x.igc",
                           "link.nmea", "fifo.nmea", "lua"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(RunLua(L, std::string("zeplor.replay.start('") + path + "')"),
              "test:1: Replay");
  }
  const std::string inside = RunLua(L, "zeplor.replay.start('nofix.nmea')");
  EXPECT_EQ(inside, "test:1: Replay: No fixes in this file");
  EXPECT_FALSE(backend.replay->IsActive());

  backend_components = saved_backend;
}
