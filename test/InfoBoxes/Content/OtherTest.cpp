#include "ContentFixture.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Foundation/OS/CPULoad.hpp"

#include <chrono>

namespace {

using C = ContentFixture;

void
Alive(C &f)
{
  f.basic.alive = C::Now();
}

/* the system power supply behind the hook */
struct FakePower {
  InfoBoxHooks::PowerStatus status;
  decltype(InfoBoxHooks::get_power_status)::Scoped hook{
    InfoBoxHooks::get_power_status, [this] { return status; }};
};

} // namespace

TEST(InfoBoxContent, TimeAndTeam)
{
  CheckRows({
    {"flight time", 36, [](C &f) { f.calculated.flight.flight_time = 3725.6; },
     "01:02", "05"},
    {"not flown", 36, nullptr, "---"},
    {"local time", 39, [](C &f) {
       f.basic.time = 23 * 3600 + 30 * 60 + 7;
       f.basic.time_available = C::Now();
       f.settings.utc_offset.offset = RoughTimeDelta(90);
     }, "01:00", "07"},
    {"local time west", 39, [](C &f) {
       f.basic.time = 30 * 60;
       f.basic.time_available = C::Now();
       f.settings.utc_offset.offset = RoughTimeDelta(-60);
     }, "23:30", "00"},
    {"UTC", 40, [](C &f) {
       f.basic.time_available = C::Now();
       f.basic.date_time_utc = BrokenDateTime(2026, 6, 1, 9, 5, 3);
     }, "09:05", "03"},
    {"no time", 40, nullptr, "---"},
    {"team code without reference", 55, [](C &f) {
       f.settings.team_code.team_code_reference_waypoint = 0;
       f.calculated.own_team_code = "ABC";
     }, "---"},
    {"team code with a tracked mate", 55, [](C &f) {
       f.settings.team_code.team_code_reference_waypoint = 3;
       f.calculated.own_team_code = "ABC";
       f.calculated.flarm_teammate_code = "XYZ";
       f.calculated.flarm_teammate_code_available = true;
     }, "ABC", "XYZ"},
    {"team code with the entered code", 55, [](C &f) {
       f.settings.team_code.team_code_reference_waypoint = 3;
       f.calculated.own_team_code = "ABC";
       f.settings.team_code.team_code = "QQQ";
     }, "ABC", "QQQ"},
    {"team distance lost", 58, [](C &f) {
       f.settings.team_code.team_flarm_id = FlarmId(0xDD1234);
     }, "---", "???"},
    {"team distance", 58, [](C &f) {
       f.calculated.teammate_available = true;
       f.calculated.teammate_vector = GeoVector(2500, Angle::Degrees(90));
       f.settings.team_code.team_flarm_id = FlarmId(0xDD1234);
       f.settings.team_code.team_flarm_callsign = "KA";
     }, "2.50", "KA"},
    {"team bearing", 56, [](C &f) {
       f.calculated.teammate_available = true;
       f.calculated.teammate_vector = GeoVector(2500, Angle::Degrees(271.4));
     }, "271°", ""},
    {"team bearing difference without track", 57, [](C &f) {
       f.calculated.teammate_available = true;
     }, "---"},
  });

  /* the colours of the team comments */
  C f;
  f.settings.team_code.team_code_reference_waypoint = 3;
  f.calculated.flarm_teammate_code = "XYZ";
  EXPECT_EQ(f.Run(55).comment_color, 1);
  f.calculated.flarm_teammate_code_available = true;
  EXPECT_EQ(f.Run(55).comment_color, 2);
  EXPECT_EQ(f.Run(58).comment_color, 2);

  f.settings.team_code.team_flarm_id = FlarmId(0xDD1234);
  EXPECT_EQ(f.Run(56).comment_color, 1);
  f.basic.flarm.traffic.AllocateTraffic()->id = FlarmId(0xDD1234);
  EXPECT_EQ(f.Run(56).comment_color, 2);
  EXPECT_EQ(f.Run(57).comment_color, 2);
}

TEST(InfoBoxContent, RadioAndSwitches)
{
  CheckRows({
    {"active frequency", 115, [](C &f) {
       f.settings.radio.active_frequency = RadioFrequency::FromKiloHertz(122475);
       f.settings.radio.active_name = "Tower";
     }, "122.475", "Tower", 3},
    {"no frequency", 115, [](C &f) {
       f.settings.radio.active_frequency = RadioFrequency::FromRaw(0);
       f.settings.radio.active_name = "Tower";
     }, "---", "", 0},
    {"standby frequency", 116, [](C &f) {
       f.settings.radio.standby_frequency = RadioFrequency::FromKiloHertz(118000);
     }, "118.000", "", 2},
    {"transponder out of range", 120, [](C &f) {
       f.settings.radio.transponder_code = 4096;
     }, "---", "", 0},
    {"transponder emergency", 120, [](C &f) {
       f.settings.radio.transponder_code = 07700;
       f.settings.radio.transponder_mode = 5;
     }, "7700", "ALT", 1},
    {"transponder code", 120, [](C &f) {
       f.settings.radio.transponder_code = 07000;
       f.settings.radio.transponder_mode = 6;
     }, "7000", "IDENT", 0},
    {"switch not reported", 506, nullptr, "---"},
    {"switch at speed to fly", 506, [](C &f) {
       f.basic.switch_state.flight_mode = SwitchState::FlightMode::CRUISE;
     }, "STF", ""},
    {"bugs", 507, [](C &f) { f.settings.polar.bugs = 0.857; }, "85", "",
     {}, nullptr, {}, Unit::PERCENT},
  });

  C f;
  f.settings.radio.transponder_code = 07000;
  f.settings.radio.transponder_mode = 6;
  EXPECT_EQ(f.Run(120).comment_color, 5);
  f.settings.radio.transponder_mode = 5;
  EXPECT_EQ(f.Run(120).comment_color, 3);
  f.settings.radio.transponder_mode = 0;
  EXPECT_EQ(std::string(f.Run(120).comment), "");
}

TEST(InfoBoxContent, SystemValues)
{
  FakePower power;
  auto with_power = [&power](unsigned percent, std::uint8_t external,
                             std::function<void(C &)> more = nullptr) {
    return [&power, percent, external, more](C &f) {
      power.status = {percent, external};
      if (more)
        more(f);
    };
  };

  CheckRows({
    {"battery undetermined", 65, with_power(255, 0), "---", ""},
    {"on battery", 65, with_power(64, 1), "64", "AC Off", {}, nullptr, {},
     Unit::PERCENT},
    {"on battery with the device level", 65, with_power(64, 1, [](C &f) {
       f.basic.battery_level = 87.6;
       f.basic.battery_level_available = C::Now();
     }), "64", "AC Off; 87%"},
    {"external power with voltage, no percentage", 65, with_power(255, 2, [](C &f) {
       f.basic.voltage = 12.64;
       f.basic.voltage_available = C::Now();
     }), "12.6", "", {}, nullptr, {}, Unit::VOLT},
    {"external power with voltage and percentage", 65, with_power(80, 2, [](C &f) {
       f.basic.voltage = 12.64;
       f.basic.voltage_available = C::Now();
     }), "12.6", "80 %"},
    {"external power without voltage", 65, with_power(255, 2), "---", "AC ON"},
    {"free RAM", 77, nullptr, "---", ""},
    {"satellites, 3D fix", 114, [](C &f) {
       Alive(f);
       f.Location();
       f.GpsAltitude(500);
       f.basic.gps.satellites_used = 7;
       f.basic.gps.satellites_used_available = C::Now();
     }, "7", "3D fix"},
    {"satellites, 2D fix", 114, [](C &f) {
       Alive(f);
       f.Location();
       f.basic.gps.satellites_used = 4;
       f.basic.gps.satellites_used_available = C::Now();
     }, "4", "2D fix"},
    {"satellites unknown", 114, [](C &f) { Alive(f); }, "---", "Fix invalid"},
    {"heart rate", 119, [](C &f) {
       f.basic.heart_rate = 92;
       f.basic.heart_rate_available = C::Now();
     }, "92"},
    {"cylinder head", 121, [](C &f) {
       f.basic.cylinder_head_temperature = 273.15 + 180.4;
       f.basic.cylinder_head_temperature_available = C::Now();
     }, "180"},
    {"exhaust gas unknown", 122, nullptr, "---"},
    {"revolutions", 123, [](C &f) {
       f.basic.engine_revolutions = 90;  // per second
       f.basic.engine_revolutions_available = C::Now();
     }, "5400"},
    {"experimental", 72, nullptr, "---"},
  });

  /* a count from a receiver that went silent is not shown as current */
  C f;
  Alive(f);
  f.Location();
  f.basic.gps.satellites_used = 5;
  f.basic.gps.satellites_used_available = C::Now();
  auto content = InfoBoxFactory::Create(114);
  InfoBoxData data;
  data.ClearAll();
  content->Update(data);
  EXPECT_EQ(std::string(data.value), "5");
  f.basic.alive.Clear();
  content->Update(data);
  EXPECT_EQ(std::string(data.value), "---");
  EXPECT_EQ(std::string(data.comment), "No GPS");
}

TEST(InfoBoxContent, CPULoad)
{
  /* the first reading has nothing to compare with */
  CPULoadMeter meter;
  EXPECT_EQ(meter.Sample(100, 50, 1000), 255u);
  EXPECT_EQ(meter.Sample(300, 100, 2000), 25u);
  EXPECT_EQ(meter.Sample(300, 100, 2000), 255u);  // no time passed
  EXPECT_EQ(meter.Sample(300, 100, 0), 255u);
  EXPECT_EQ(meter.Sample(300, 100, 1000), 255u);  // after no reading
  EXPECT_EQ(meter.Fail(), 255u);
  EXPECT_EQ(meter.Sample(400, 100, 2000), 255u);
  EXPECT_EQ(meter.Sample(1400, 100, 3000), 100u);

  /* the box: "---" on its first update, then a percentage */
  C f;
  auto content = InfoBoxFactory::Create(75);
  InfoBoxData data;
  data.ClearAll();
  GetCPULoadPercent();  // whatever ran before
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  while (std::chrono::steady_clock::now() < until) {}
  content->Update(data);
  EXPECT_NE(std::string(data.value), "---");
  EXPECT_EQ(data.value_unit, Unit::PERCENT);
}

TEST(InfoBoxContent, BloodOxygen)
{
  C f;
  auto content = InfoBoxFactory::Create(135);
  InfoBoxData data;
  data.ClearAll();

  auto reading = [&](unsigned percent) {
    f.basic.blood_oxygen = percent;
    f.basic.blood_oxygen_available = C::Now();
    f.basic.clock = 100;
    content->Update(data);
    return data.value_color;
  };
  auto reset = [&] {
    f.basic.blood_oxygen_available.Clear();
    content->Update(data);
    EXPECT_EQ(std::string(data.value), "---");
  };

  /* after a critical reading */
  struct Step { unsigned percent; std::uint8_t colour; };
  const Step after_critical[] = {
    {80, 1}, {86, 1}, {87, 4}, {80, 1}, {91, 4}, {80, 1}, {92, 0},
  };
  reset();
  for (const auto &step : after_critical) {
    SCOPED_TRACE(step.percent);
    EXPECT_EQ(reading(step.percent), step.colour);
  }

  /* from normal */
  reset();
  EXPECT_EQ(reading(89), 4);
  EXPECT_EQ(reading(91), 4);   // low stays below 92
  reset();
  EXPECT_EQ(reading(90), 0);
  EXPECT_EQ(reading(84), 1);
  reset();
  EXPECT_EQ(reading(85), 4);

  /* the age of the reading */
  for (const auto &[age, comment] : {std::pair{29., ""}, std::pair{31., "31 sec"}}) {
    SCOPED_TRACE(age);
    f.basic.blood_oxygen = 95;
    f.basic.blood_oxygen_available = Validity(100.);
    f.basic.clock = 100 + age;
    content->Update(data);
    EXPECT_EQ(std::string(data.value), "95");
    EXPECT_EQ(std::string(data.comment), comment);
  }
}

TEST(InfoBoxContent, PageAndText)
{
  InfoBoxHooks::PageStatus page;
  decltype(InfoBoxHooks::get_page_status)::Scoped hook{
    InfoBoxHooks::get_page_status, [&page] { return page; }};

  C f;
  EXPECT_EQ(std::string(f.Run(505).value), "---");
  page.index = 1;
  page.count = 3;
  page.title = "Map";
  auto data = f.Run(505);
  EXPECT_EQ(std::string(data.value), "2 / 3");
  EXPECT_EQ(std::string(data.comment), "Map");
  page.index = 3;
  EXPECT_EQ(std::string(f.Run(505).value), "---");

  /* the fixed text of box 2 in the set in effect */
  InfoBoxSettings settings;
  settings.SetDefaults();
  settings.panels[1].texts[2].title = "T";
  settings.panels[1].texts[2].value = "V";
  settings.panels[1].texts[2].comment = "C";
  decltype(InfoBoxHooks::get_settings)::Scoped s{
    InfoBoxHooks::get_settings, [&settings]() -> InfoBoxSettings & { return settings; }};
  decltype(InfoBoxHooks::get_panel_in_effect)::Scoped p{
    InfoBoxHooks::get_panel_in_effect, [] { return 1u; }};
  auto content = InfoBoxFactory::Create(138);
  content->id = 2;
  content->Update(data);
  EXPECT_EQ(std::string(data.title), "T");
  EXPECT_EQ(std::string(data.value), "V");
  EXPECT_EQ(std::string(data.comment), "C");
}
