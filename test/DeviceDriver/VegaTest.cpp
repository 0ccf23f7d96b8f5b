// The Vega variometer: its sentences, the PDVMC values it is sent and
// its settings cache.

#include "DriverTestUtil.hpp"
#include "DeviceDriver/Vega/VegaDevice.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"

#include <gtest/gtest.h>

using namespace DriverTest;

namespace {

VegaDevice &
Vega(DriverFixture &f)
{
  return dynamic_cast<VegaDevice &>(*f.device);
}

std::string
Line(std::string_view body)
{
  return Sentence(body) + "\r\n";
}

struct Calculated {
  MoreData basic;
  DerivedInfo calculated;
  Calculated() {
    basic.Reset();
    calculated.Reset();
    calculated.speed_to_fly = 27.36;
    calculated.terrain_altitude = -12.5;
    calculated.circling.circling = true;
  }
};

} // namespace

TEST(Vega, Sentences)
{
  using SS = SwitchState;
  RunLineCases({
    {"Vega", "$PDVDV,-15,250,1100,1200", true, [](const NMEAInfo &i) {
       EXPECT_NEAR(i.total_energy_vario, -1.5, 1e-9);
       EXPECT_NEAR(i.indicated_airspeed, 25.0, 1e-9);
       EXPECT_NEAR(i.true_airspeed, 25.0 * 1100 / 1024, 1e-9);
       EXPECT_NEAR(i.true_airspeed, 26.86, 0.005);
       EXPECT_TRUE(i.airspeed_real);
       EXPECT_DOUBLE_EQ(i.pressure_altitude, 1200);
     }},
    {"Vega", Sentence("PDVDV,,250,,"), true, [](const NMEAInfo &i) {
       EXPECT_FALSE(i.total_energy_vario_available);
       EXPECT_NEAR(i.true_airspeed, 25.0, 1e-9);
       EXPECT_FALSE(i.pressure_altitude_available);
     }},
    {"Vega", "$PDSWC,25,0,0,120", true, [](const NMEAInfo &i) {
       EXPECT_NEAR(i.settings.mac_cready, 2.5, 1e-9);
       EXPECT_TRUE(i.settings.mac_cready_available);
       EXPECT_NEAR(i.voltage, 12.0, 1e-9);
       EXPECT_EQ(i.switch_state.flight_mode, SS::FlightMode::CRUISE);
     }},
    {"Vega", "$PDSWC,10,1000042,81,", true, [](const NMEAInfo &i) {
       EXPECT_EQ(i.switch_state.flight_mode, SS::FlightMode::CIRCLING);
       EXPECT_EQ(i.switch_state.flap_position, SS::FlapPosition::LANDING);
       EXPECT_EQ(i.switch_state.user_switch, SS::UserSwitch::MIDDLE);
       EXPECT_EQ(i.switch_state.airbrake_state,
                 SS::AirBrakeState::NOT_LOCKED);
       EXPECT_EQ(i.switch_state.raw_input, 0x1000042u);
     }},
    {"Vega", "$PDSWC,10,A00004,0,", true, [](const NMEAInfo &i) {
       EXPECT_EQ(i.switch_state.flap_position, SS::FlapPosition::NEGATIVE);
       EXPECT_EQ(i.switch_state.user_switch, SS::UserSwitch::UP);
       EXPECT_EQ(i.switch_state.airbrake_state, SS::AirBrakeState::LOCKED);
     }},
    {"Vega", "$PDVDS,60,80,0,0.75,-7", true, [](const NMEAInfo &i) {
       EXPECT_NEAR(i.acceleration.g_load, 1.0, 1e-9);
       EXPECT_TRUE(i.acceleration.real);
       EXPECT_DOUBLE_EQ(i.stall_ratio, 0.75);
       EXPECT_TRUE(i.stall_ratio_available);
       EXPECT_NEAR(i.netto_vario, -0.7, 1e-9);
     }},
    {"Vega", "$PDVVT,2931,45.5", true, [](const NMEAInfo &i) {
       EXPECT_NEAR(i.temperature, 293.1, 1e-9);
       EXPECT_DOUBLE_EQ(i.humidity, 45.5);
     }},
    {"Vega", "$PDAAV,1,2,3", true, nullptr},
    {"Vega", "$PDVSD,hello", true, nullptr},
    {"Vega", "$PDXYZ,1,2", false, nullptr},
    {"Vega", "$GPXYZ,1,2", false, nullptr},
    /* a line damaged on the wire changes nothing */
    {"Vega", "$PDSWC,25,0,0,120*00", false, [](const NMEAInfo &i) {
       EXPECT_FALSE(i.settings.mac_cready_available);
       EXPECT_FALSE(i.voltage_available);
     }},
    {"Vega", Sentence("PDSWC,25,0,0,120"), true, [](const NMEAInfo &i) {
       EXPECT_TRUE(i.settings.mac_cready_available);
     }},
  });
}

TEST(Vega, DetectionAndPDVMC)
{
  DriverFixture f{"Vega"};
  auto &v = Vega(f);
  Calculated c;

  EXPECT_TRUE(v.PutMacCready(1.26, f.env));
  EXPECT_EQ(f.TakeWritten(), Line("PDVMC,13,0,0,0,10133"));

  /* nothing is sent before the first "$PD" sentence, but the values
     are kept */
  v.OnCalculatedUpdate(c.basic, c.calculated);
  EXPECT_EQ(f.TakeWritten(), "");
  EXPECT_TRUE(v.PutMacCready(1.26, f.env));
  EXPECT_EQ(f.TakeWritten(), Line("PDVMC,13,274,1,-13,10133"));

  /* a bad line does not mark the device */
  EXPECT_FALSE(f.Parse("$PDXYZ,1,2*00"));
  EXPECT_FALSE(v.IsDetected());

  EXPECT_FALSE(f.Parse("$PDXYZ,1,2"));
  EXPECT_TRUE(v.IsDetected());
  v.OnCalculatedUpdate(c.basic, c.calculated);
  EXPECT_EQ(f.TakeWritten(), Line("PDVMC,13,274,1,-13,10133"));

  EXPECT_TRUE(v.PutQNH(AtmosphericPressure::HectoPascal(1013.25), f.env));
  EXPECT_EQ(f.TakeWritten(), Line("PDVMC,13,274,1,-13,10133"));
  EXPECT_TRUE(v.PutQNH(AtmosphericPressure::HectoPascal(998.04), f.env));
  EXPECT_EQ(f.TakeWritten(), Line("PDVMC,13,274,1,-13,9980"));

  /* the MacCready the Vega reports is sent back when accepted */
  EXPECT_TRUE(f.Parse("$PDSWC,25,0,0,120"));
  EXPECT_TRUE(v.PutQNH(AtmosphericPressure::HectoPascal(998.04), f.env));
  EXPECT_EQ(f.TakeWritten(), Line("PDVMC,25,274,1,-13,9980"));
  /* within 0.05 of the held value: not taken */
  f.info.settings.ProvideMacCready(3.0, f.info.clock);
  EXPECT_TRUE(f.Parse("$PDSWC,30,0,0,120"));
  EXPECT_TRUE(v.PutQNH(AtmosphericPressure::HectoPascal(998.04), f.env));
  EXPECT_EQ(f.TakeWritten(), Line("PDVMC,25,274,1,-13,9980"));

  v.LinkTimeout();
  EXPECT_FALSE(v.IsDetected());
  v.OnCalculatedUpdate(c.basic, c.calculated);
  EXPECT_EQ(f.TakeWritten(), "");
}

TEST(Vega, SettingsCache)
{
  DriverFixture f{"Vega"};
  auto &v = Vega(f);

  EXPECT_TRUE(f.Parse("$PDVSC,A,ToneDeadbandCruiseLow,-20"));
  EXPECT_EQ(v.GetSetting("ToneDeadbandCruiseLow"), 20);
  EXPECT_TRUE(f.Parse("$PDVSC,A,ToneDeadbandCirclingLow,-3"));
  EXPECT_EQ(v.GetSetting("ToneDeadbandCirclingLow"), 3);
  EXPECT_TRUE(f.Parse("$PDVSC,A,NeedleGaugeType,-4"));
  EXPECT_EQ(v.GetSetting("NeedleGaugeType"), -4);
  EXPECT_TRUE(f.Parse("$PDVSC,A,Empty,"));
  EXPECT_EQ(v.GetSetting("Empty"), 0);
  EXPECT_TRUE(f.Parse("$PDVSC,A,ERROR,5"));
  EXPECT_EQ(v.GetSetting("ERROR"), std::nullopt);
  EXPECT_FALSE(f.Parse("$PDVSC,A,NeedleGaugeType,9*00"));
  EXPECT_EQ(v.GetSetting("NeedleGaugeType"), -4);

  /* writing a parameter forgets it until the Vega answers */
  v.SendSetting("NeedleGaugeType", 2, f.env);
  EXPECT_EQ(f.TakeWritten(), Line("PDVSC,S,NeedleGaugeType,2"));
  EXPECT_EQ(v.GetSetting("NeedleGaugeType"), std::nullopt);
  v.RequestSetting("NeedleGaugeType", f.env);
  EXPECT_EQ(f.TakeWritten(), Line("PDVSC,R,NeedleGaugeType"));

  EXPECT_EQ(WaitForSetting(v, "ToneDeadbandCruiseLow", 300), 20);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSetting(v, "Missing", 300), std::nullopt);
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds{290});

  v.LinkTimeout();
  EXPECT_EQ(v.GetSetting("ToneDeadbandCruiseLow"), std::nullopt);
}
