#include "ContentFixture.hpp"

TEST(InfoBoxContent, AltitudeAndTerrain)
{
  using C = ContentFixture;
  CheckRows({
    {"GPS altitude", 0, [](C &f) { f.GpsAltitude(1000); }, "1000", "3281 ft"},
    {"no GPS altitude", 0, nullptr, "---", ""},
    {"baro without QNH", 33, [](C &f) { f.PressureAltitude(900); },
     "---", "no QNH"},
    {"no baro, no pressure", 33, nullptr, "---", ""},
    {"baro", 33, [](C &f) { f.BaroAltitude(812); }, "812", "2664 ft"},
    {"FL from pressure", 78, [](C &f) { f.PressureAltitude(4572); },
     "150", "15000ft", {}, nullptr, 0},
    {"FL from GPS", 78, [](C &f) {
       f.GpsAltitude(1000);
       f.settings.pressure = AtmosphericPressure::Standard();
       f.settings.pressure_available = C::Now();
     }, "033", "3281ft", {}, nullptr, 1, Unit::UNDEFINED},
    {"FL from GPS without QNH", 78, [](C &f) { f.GpsAltitude(1000); },
     "---", "no QNH"},
    {"FL from nothing", 78, nullptr, "---", ""},
    {"AGL below safety", 1, [](C &f) {
       f.settings.task.route_planner.safety_height_terrain = 300;
       f.calculated.altitude_agl = 299;
       f.calculated.altitude_agl_valid = true;
     }, "299", nullptr, 1},
    {"AGL at safety", 1, [](C &f) {
       f.settings.task.route_planner.safety_height_terrain = 300;
       f.calculated.altitude_agl = 300;
       f.calculated.altitude_agl_valid = true;
     }, "300", nullptr, 0},
    {"terrain", 20, [](C &f) {
       f.calculated.terrain_altitude = 455;
       f.calculated.terrain_valid = true;
     }, "455"},
    {"not flying", 70, [](C &f) { f.GpsAltitude(500); }, "---", "Not flying"},
    {"below take-off", 70, [](C &f) {
       f.GpsAltitude(500);
       f.calculated.flight.takeoff_time = 1000;
       f.calculated.flight.takeoff_altitude = 520;
     }, "-20"},
    {"take-off from pressure first", 70, [](C &f) {
       f.GpsAltitude(500);
       f.PressureAltitude(800);
       f.calculated.flight.takeoff_time = 0;
       f.calculated.flight.takeoff_altitude = 300;
     }, "500"},
    {"auto from GPS", 94, [](C &f) { f.GpsAltitude(1234); },
     "1234", nullptr, {}, "Alt GPS"},
    {"auto from baro", 94, [](C &f) {
       f.GpsAltitude(1000);
       f.BaroAltitude(1100);
       f.settings.nav_baro_altitude_enabled = true;
     }, "1100", nullptr, {}, "Alt Baro"},
    {"auto without source", 94, [](C &f) { f.PressureAltitude(100); },
     "---", "no QNH"},
    {"IGC falls back to pressure", 131, [](C &f) { f.PressureAltitude(640); },
     "640"},
    {"QNH in hPa", 132, [](C &f) {
       f.settings.pressure = AtmosphericPressure::HectoPascal(1013.25);
       f.settings.pressure_available = C::Now();
     }, "1013", "", {}, nullptr, {}, Unit::HECTOPASCAL},
    {"QNH not set", 132, nullptr, "---", "no QNH"},
    {"terrain collision", 93, [](C &f) {
       f.Location();
       f.calculated.terrain_warning_location = GeoPoint::FromDegrees(7, 50.01);
     }, "1.11"},
    {"no collision", 93, [](C &f) { f.Location(); }, "---"},
  });

  /* in inches of mercury two decimals */
  ContentFixture f(UnitSystem::AMERICAN);
  f.settings.pressure = AtmosphericPressure::HectoPascal(1013.25);
  f.settings.pressure_available = ContentFixture::Now();
  f.BaroAltitude(1000);
  const InfoBoxData qnh = f.Run(132);
  EXPECT_EQ(std::string(qnh.value), "29.92");
  EXPECT_EQ(std::string(qnh.comment), "3281 ft");
}
