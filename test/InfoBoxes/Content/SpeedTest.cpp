#include "ContentFixture.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"

namespace {

void
Airspeed(ContentFixture &f, double tas, bool real)
{
  f.basic.true_airspeed = tas;
  f.basic.indicated_airspeed = tas;
  f.basic.airspeed_available = ContentFixture::Now();
  f.basic.airspeed_real = real;
}

void
Circling(ContentFixture &f, double tas, double turn_rate)
{
  Airspeed(f, tas, true);
  f.calculated.circling.turn_rate_smoothed = turn_rate;
}

struct FakeDialogs : InfoBoxDialogs::SettingsDialogs, InfoBoxDialogs::AnalysisDialog {
  unsigned wind = 0, setup = 0;
  std::vector<unsigned> status, pages;

  FakeDialogs() {
    InfoBoxDialogs::SetSettingsDialogs(this);
    InfoBoxDialogs::SetAnalysisDialog(this);
  }

  ~FakeDialogs() noexcept override {
    InfoBoxDialogs::SetSettingsDialogs(nullptr);
    InfoBoxDialogs::SetAnalysisDialog(nullptr);
  }

  void ShowWindSettings() override { ++wind; }
  void ShowStatus(unsigned page) override { status.push_back(page); }
  void ShowFlightSetup() override { ++setup; }
  bool ShowPage(unsigned page) override { pages.push_back(page); return true; }
};

} // namespace

TEST(InfoBoxContent, SpeedWindAndWeather)
{
  using C = ContentFixture;
  CheckRows({
    {"ground speed below 100", 6, [](C &f) { f.GroundSpeed(87.4 / 3.6); }, "87.4", ""},
    {"ground speed from 100", 6, [](C &f) { f.GroundSpeed(112 / 3.6); }, "112"},
    {"ground speed with head wind", 6, [](C &f) {
       f.GroundSpeed(20);
       f.calculated.head_wind = 5;
       f.calculated.head_wind_available = C::Now();
     }, "72.0", "-18 km/h"},
    {"no ground speed", 6, nullptr, "---", ""},
    {"track", 23, [](C &f) { f.Track(359.4); }, "359°"},
    {"IAS measured", 32, [](C &f) { Airspeed(f, 25, true); }, "90", nullptr, 0},
    {"IAS estimated", 32, [](C &f) { Airspeed(f, 25, false); }, "90", nullptr, 2},
    {"TAS estimated", 54, [](C &f) { Airspeed(f, 25, false); }, "90", nullptr, 2},
    {"no airspeed", 54, nullptr, "---", nullptr, 0},
    {"G load", 37, [](C &f) {
       f.basic.acceleration.available = true;
       f.basic.acceleration.g_load = 1.234;
     }, "1.23", nullptr, {}, nullptr, {}, Unit::UNDEFINED},
    {"speed to fly of the vario", 43, [](C &f) {
       f.basic.speed_to_fly = 30;
       f.basic.speed_to_fly_available = C::Now();
       f.calculated.speed_to_fly = 40;
       f.calculated.speed_to_fly_available = true;
     }, "108", "DOLPHIN"},
    {"speed to fly computed, blocked", 43, [](C &f) {
       f.calculated.speed_to_fly = 40;
       f.calculated.speed_to_fly_available = true;
       f.settings.block_stf_enabled = true;
     }, "144", "BLOCK"},
    {"circle too slow a turn", 106, [](C &f) { Circling(f, 20, 0.0174); }, "---"},
    {"circle", 106, [](C &f) { Circling(f, 20, -0.2); }, "200", "31 s",
     {}, nullptr, {}, Unit::METER},
    {"circle just too wide", 106, [](C &f) { Circling(f, 1000.5 * 0.02, 0.02); }, "---"},
    {"heading", 508, [](C &f) {
       f.basic.attitude.heading = Angle::Degrees(45);
       f.basic.attitude.heading_available = C::Now();
     }, "45°", ""},
    {"wind", 25, [](C &f) { f.Wind(270, 5); }, "18", "270°", {}, nullptr, {},
     Unit::KILOMETER_PER_HOUR},
    {"wind bearing", 26, [](C &f) { f.Wind(270, 5); }, "270°", "18 km/h"},
    {"no wind", 26, nullptr, "---", ""},
    {"calm: no arrow", 98, [](C &f) { f.Wind(270, 0); }, "---", ""},
    {"wind arrow", 98, [](C &f) { f.Wind(270, 1); }, "", "270° / 4 km/h"},
    {"head wind", 92, [](C &f) {
       f.calculated.head_wind = -2;
       f.calculated.head_wind_available = C::Now();
     }, "-7"},
    {"head wind simplified", 96, [](C &f) { Airspeed(f, 30, true); f.GroundSpeed(25); },
     "18"},
    {"live wind", 501, [](C &f) {
       f.basic.external_instantaneous_wind = SpeedVector(Angle::Degrees(10), 10);
       f.basic.external_instantaneous_wind_available = C::Now();
     }, "36", "10°"},
    {"live wind bearing", 502, [](C &f) {
       f.basic.external_instantaneous_wind = SpeedVector(Angle::Degrees(10), 10);
       f.basic.external_instantaneous_wind_available = C::Now();
     }, "10°", "36 km/h"},
    {"internal estimate", 503, [](C &f) {
       f.calculated.estimated_wind = SpeedVector(Angle::Degrees(200), 3);
       f.calculated.estimated_wind_available = C::Now();
       f.calculated.wind_source = DerivedInfo::WindSource::CIRCLING;
     }, "11", "200°"},
    {"zig-zag from circling", 504, [](C &f) {
       f.calculated.estimated_wind = SpeedVector(Angle::Degrees(200), 3);
       f.calculated.estimated_wind_available = C::Now();
       f.calculated.wind_source = DerivedInfo::WindSource::CIRCLING;
     }, "---"},
    {"zig-zag", 504, [](C &f) {
       f.calculated.estimated_wind = SpeedVector(Angle::Degrees(200), 3);
       f.calculated.estimated_wind_available = C::Now();
       f.calculated.wind_source = DerivedInfo::WindSource::ZIGZAG;
     }, "11", "200°"},
    {"temperature", 48, [](C &f) {
       f.basic.temperature = 273.15 + 21.37;
       f.basic.temperature_available = C::Now();
     }, "21.4", nullptr, {}, nullptr, {}, Unit::DEGREES_CELCIUS},
    {"humidity", 49, [](C &f) {
       f.basic.humidity = 55.9;
       f.basic.humidity_available = C::Now();
     }, "55", nullptr, {}, nullptr, {}, Unit::UNDEFINED},
    {"forecast", 50, [](C &f) { f.settings.forecast_temperature = 273.15 + 25; },
     "25.0"},
    {"horizon without attitude", 88, nullptr, "---"},
  });
}

TEST(InfoBoxContent, SpeedAndWeatherClicks)
{
  ContentFixture f;

  /* without the dialogs: the wind click still counts as handled, the
     analysis page does not open */
  EXPECT_TRUE(InfoBoxFactory::Create(25)->HandleClick());
  EXPECT_FALSE(InfoBoxFactory::Create(48)->HandleClick());

  FakeDialogs dialogs;
  for (unsigned type : {25u, 26u, 92u, 96u, 98u})
    EXPECT_TRUE(InfoBoxFactory::Create(type)->HandleClick()) << type;
  EXPECT_EQ(dialogs.wind, 5u);

  EXPECT_TRUE(InfoBoxFactory::Create(48)->HandleClick());
  EXPECT_TRUE(InfoBoxFactory::Create(49)->HandleClick());
  EXPECT_TRUE(InfoBoxFactory::Create(35)->HandleClick());
  EXPECT_EQ(dialogs.pages, (std::vector<unsigned>{8, 8, 1}));

  EXPECT_TRUE(InfoBoxFactory::Create(50)->HandleClick());
  EXPECT_EQ(dialogs.setup, 1u);
  EXPECT_TRUE(InfoBoxFactory::Create(97)->HandleClick());
  EXPECT_EQ(dialogs.status, (std::vector<unsigned>{2}));

  /* the others have no click */
  EXPECT_FALSE(InfoBoxFactory::Create(6)->HandleClick());
  EXPECT_FALSE(InfoBoxFactory::Create(94)->HandleClick());
}

TEST(InfoBoxContent, WindArrowRepaintsWithHeadingAndWind)
{
  ContentFixture f;
  f.Wind(270, 5);
  const InfoBoxData without_heading = f.Run(98);
  EXPECT_EQ(without_heading.custom, ContentFixture::Now().ToInteger());

  f.basic.attitude.heading_available = Validity(200.);
  const InfoBoxData with_heading = f.Run(98);
  EXPECT_NE(with_heading.custom, without_heading.custom);
}
