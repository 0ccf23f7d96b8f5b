#include "DriverTestUtil.hpp"
#include "DeviceDriver/Levil.hpp"

#include <cmath>

using namespace DriverTest;

namespace {

constexpr double DEG = M_PI / 180;

void
ExpectWind(const NMEAInfo &info, double bearing_deg, double speed)
{
  ASSERT_TRUE(info.external_wind_available);
  EXPECT_NEAR(info.external_wind.bearing.Degrees(), bearing_deg, 1e-6);
  EXPECT_NEAR(info.external_wind.norm, speed, 1e-6);
}

} // namespace

TEST(LeonardoDriver, Sentences)
{
  RunLineCases({
    {"Leonardo", "$C,250,150,90", true, [](const NMEAInfo &i) {
      EXPECT_TRUE(i.baro_altitude_available);
      EXPECT_DOUBLE_EQ(i.baro_altitude, 250);
      EXPECT_FALSE(i.baro_altitude_weak);
      EXPECT_DOUBLE_EQ(i.total_energy_vario, 1.5);
      EXPECT_NEAR(i.true_airspeed, 25, 1e-9);
      /* the short form stops before the netto vario */
      EXPECT_FALSE(i.netto_vario_available);
    }},
    {"Leonardo", "$c,250,150,90,12,15,a,b,c,d,e,36,270*00", true,
     [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.netto_vario, 1.2);
      EXPECT_NEAR(i.temperature, 288.15, 1e-9);
      ExpectWind(i, 270, 10);
    }},
    {"Leonardo", "$C,250,150,90,12,15,a,b,c,d,e,2000,270", true,
     [](const NMEAInfo &i) {
      /* 2000 km/h is out of range: no wind */
      EXPECT_FALSE(i.external_wind_available);
    }},
    {"Leonardo", "$D,12,95000,5,72,20", true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.total_energy_vario, 1.2);
      EXPECT_DOUBLE_EQ(i.static_pressure.GetHectoPascal(), 950);
      EXPECT_DOUBLE_EQ(i.netto_vario, 0.5);
      EXPECT_NEAR(i.true_airspeed, 20, 1e-9);
      EXPECT_NEAR(i.temperature, 293.15, 1e-9);
    }},
    {"Leonardo", "$PDGFTL1,2025,2000,250,14,45,0,36,90,1234", true,
     [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.pressure_altitude, 2025);
      EXPECT_DOUBLE_EQ(i.baro_altitude, 2000);
      EXPECT_DOUBLE_EQ(i.total_energy_vario, 2.5);
      EXPECT_DOUBLE_EQ(i.netto_vario, 1.4);
      EXPECT_NEAR(i.indicated_airspeed, 12.5, 1e-9);
      ExpectWind(i, 90, 10);
      EXPECT_DOUBLE_EQ(i.voltage, 12.34);
    }},
    /* a bad field does not stop the next one */
    {"Leonardo", "$D,x,,5", true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.total_energy_vario_available);
      EXPECT_FALSE(i.static_pressure_available);
      EXPECT_DOUBLE_EQ(i.netto_vario, 0.5);
    }},
    {"Leonardo", "$PDGFTL2,1", false, nullptr},
    {"Leonardo", "$GPGGA,1", false, nullptr},
  });
}

TEST(NmeaInstrumentDrivers, ChecksumAndSecondField)
{
  RunLineCases({
    {"ILEC SN10", Sentence("PILC,PDA1,1234,1.5,270,36"), true,
     [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.baro_altitude, 1234);
      EXPECT_DOUBLE_EQ(i.total_energy_vario, 1.5);
      ExpectWind(i, 270, 10);
    }},
    /* not "PDA1": the generic parser gets it */
    {"ILEC SN10", Sentence("PILC,SET,1013.25"), false, nullptr},
    {"ILEC SN10", "$PILC,PDA1,1234,1.5,270,36", false, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.baro_altitude_available);
    }},
    {"ILEC SN10", Sentence("PILC,PDA1,1234,1.5,270,36") + "\r", false, nullptr},

    {"LoEFGREN", Sentence("PLOF,x,72,215"), true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.total_energy_vario_available);
      EXPECT_NEAR(i.indicated_airspeed, 20, 1e-9);
      EXPECT_NEAR(i.temperature, 294.65, 1e-9);
    }},
    {"LoEFGREN", "$PLOF,150,72,215", false, nullptr},

    {"EYE", Sentence("PEYA,950.5,960.0,540,1013.2,270,36,90,1.2,15,60"), true,
     [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.static_pressure.GetHectoPascal(), 950.5);
      EXPECT_DOUBLE_EQ(i.pitot_pressure.GetHectoPascal(), 960);
      EXPECT_DOUBLE_EQ(i.pressure_altitude, 540);
      EXPECT_TRUE(i.settings.qnh_available);
      EXPECT_DOUBLE_EQ(i.settings.qnh.GetHectoPascal(), 1013.2);
      ExpectWind(i, 270, 10);
      EXPECT_NEAR(i.true_airspeed, 25, 1e-9);
      EXPECT_DOUBLE_EQ(i.noncomp_vario, 1.2);
      EXPECT_NEAR(i.temperature, 288.15, 1e-9);
      EXPECT_DOUBLE_EQ(i.humidity, 60);
    }},
    {"EYE", Sentence("PEYA,,,,400"), true, [](const NMEAInfo &i) {
      /* a QNH below 500 hPa is refused */
      EXPECT_FALSE(i.settings.qnh_available);
    }},
    {"EYE", Sentence("PEYI,10,-5,a,b,c,0,0,1,x,180"), true,
     [](const NMEAInfo &i) {
      EXPECT_NEAR(i.attitude.bank_angle.Degrees(), 10, 1e-9);
      EXPECT_NEAR(i.attitude.pitch_angle.Degrees(), -5, 1e-9);
      EXPECT_TRUE(i.acceleration.available);
      EXPECT_TRUE(i.acceleration.real);
      EXPECT_DOUBLE_EQ(i.acceleration.g_load, 1);
      EXPECT_NEAR(i.attitude.heading.Degrees(), 180, 1e-9);
    }},
    {"EYE", "$PEYI,10,-5", false, nullptr},

    {"FlymasterF1", Sentence("VARIO,1013.25,12,3.9,4.1,2,21"), true,
     [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.static_pressure.GetHectoPascal(), 1013.25);
      EXPECT_DOUBLE_EQ(i.total_energy_vario, 1.2);
      EXPECT_DOUBLE_EQ(i.voltage, 4.1);
      EXPECT_NEAR(i.temperature, 294.15, 1e-9);
    }},
    {"FlymasterF1", Sentence("VARIO,1013.25,12,3.9,4.1,3,21"), true,
     [](const NMEAInfo &i) {
      /* no battery 3 */
      EXPECT_FALSE(i.voltage_available);
      EXPECT_TRUE(i.temperature_available);
    }},

    {"ThermalExpress", "$TXP,10001,20", true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.baro_altitude_available);
      EXPECT_DOUBLE_EQ(i.total_energy_vario, 0.2);
    }},
    {"ThermalExpress", "$TXP,-500,-5001", true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.baro_altitude, -500);
      EXPECT_FALSE(i.total_energy_vario_available);
    }},
    {"ThermalExpress", "$TXPX,500,20", false, nullptr},
  });
}

TEST(CProbeDriver, Quaternion)
{
  RunLineCases({
    /* identity: level, heading south (the probe's axes) */
    {"CProbe", "$PCPROBE,T,0000,0000,0000,03E8,FC18,0000,0000,00C8,01F4,0050,0064",
     true, [](const NMEAInfo &i) {
      ASSERT_TRUE(i.attitude.pitch_angle_available);
      EXPECT_NEAR(i.attitude.pitch_angle.Radians(), 0, 1e-9);
      EXPECT_NEAR(i.attitude.bank_angle.Radians(), 0, 1e-9);
      EXPECT_NEAR(i.attitude.heading.Radians(), M_PI, 1e-9);
      /* FC18 is -1000: one g */
      EXPECT_DOUBLE_EQ(i.acceleration.g_load, 1);
      EXPECT_NEAR(i.temperature, 293.15, 1e-9);
      EXPECT_DOUBLE_EQ(i.humidity, 50);
      EXPECT_DOUBLE_EQ(i.battery_level, 80);
      EXPECT_DOUBLE_EQ(i.dynamic_pressure.GetHectoPascal(), 0.1);
    }},
    /* |h| = 0.64: the attitude stays, the rest is stored */
    {"CProbe", "$PCPROBE,T,0320,0000,0320,0000,03E8,03E8,03E8,00C8,01F4,0050,0064",
     true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.attitude.pitch_angle_available);
      EXPECT_FALSE(i.attitude.bank_angle_available);
      EXPECT_FALSE(i.attitude.heading_available);
      EXPECT_NEAR(i.acceleration.g_load, std::sqrt(3.), 1e-9);
      EXPECT_DOUBLE_EQ(i.battery_level, 80);
    }},
    {"CProbe", "$PCPROBE,GYROCAL,1", false, nullptr},
  });
}

TEST(FlyNetDriver, PressureSamplesAverageAtMostForty)
{
  DriverFixture f{"FlyNet"};

  /* 101325 Pa */
  EXPECT_TRUE(f.Parse("_PRS 18BCD"));
  EXPECT_DOUBLE_EQ(f.info.static_pressure.GetHectoPascal(), 1013.25);
  EXPECT_FALSE(f.info.noncomp_vario_available);

  /* 12 Pa less: about one metre up in 48 ms */
  EXPECT_TRUE(f.Parse("_PRS 18BC1"));
  ASSERT_TRUE(f.info.noncomp_vario_available);
  const double first = f.info.noncomp_vario;
  const double expected =
    (AtmosphericPressure::ToPressureAltitude(AtmosphericPressure::Pascal(101313)) -
     AtmosphericPressure::ToPressureAltitude(AtmosphericPressure::Pascal(101325)))
    / 0.048;
  EXPECT_NEAR(first, expected, 1e-6);
  EXPECT_GT(first, 15);

  /* 40 steady samples push the climb out of the mean */
  for (unsigned i = 0; i < 40; ++i)
    EXPECT_TRUE(f.Parse("_PRS 18BC1"));
  EXPECT_NEAR(f.info.noncomp_vario, 0, 1e-9);

  /* 39 steady and one climb: the mean of 40 */
  EXPECT_TRUE(f.Parse("_PRS 18BB5"));
  EXPECT_GT(f.info.noncomp_vario, 0);
  EXPECT_LT(f.info.noncomp_vario, first / 30);

  /* no digits: handled, nothing stored */
  const auto pressure = f.info.static_pressure;
  EXPECT_TRUE(f.Parse("_PRS "));
  EXPECT_EQ(f.info.static_pressure.GetHectoPascal(), pressure.GetHectoPascal());

  EXPECT_TRUE(f.Parse("_BAT 7"));
  EXPECT_DOUBLE_EQ(f.info.battery_level, 70);
  EXPECT_FALSE(f.Parse("$PRS 18BCD"));
}

TEST(XCTracerDriver, OnlyNewerFixes)
{
  DriverFixture f{"XCTracer"};
  const char *fix = "XCTRC,2025,6,14,12,30,15,50,47.5,8.25,1520.5,12.5,271,1.8,,,,950.25,87";
  EXPECT_TRUE(f.ParseSentence(fix));
  ASSERT_TRUE(f.info.location_available);
  EXPECT_NEAR(f.info.location.latitude.Degrees(), 47.5, 1e-9);
  EXPECT_NEAR(f.info.location.longitude.Degrees(), 8.25, 1e-9);
  EXPECT_DOUBLE_EQ(f.info.time, 12 * 3600 + 30 * 60 + 15.5);
  EXPECT_EQ(f.info.date_time_utc.year, 2025u);
  EXPECT_EQ(f.info.date_time_utc.day, 14u);
  EXPECT_TRUE(f.info.gps.real);
  EXPECT_DOUBLE_EQ(f.info.gps_altitude, 1520.5);
  EXPECT_DOUBLE_EQ(f.info.ground_speed, 12.5);
  EXPECT_NEAR(f.info.track.Degrees(), 271, 1e-9);
  EXPECT_DOUBLE_EQ(f.info.total_energy_vario, 1.8);
  EXPECT_DOUBLE_EQ(f.info.static_pressure.GetHectoPascal(), 950.25);
  EXPECT_DOUBLE_EQ(f.info.battery_level, 87);

  /* the same time again: the fix stays, the rest is stored */
  f.info.location_available.Clear();
  EXPECT_TRUE(f.ParseSentence("XCTRC,2025,6,14,12,30,15,50,48,9,1600,1.5,90,-0.7,,,,951,101"));
  EXPECT_FALSE(f.info.location_available);
  EXPECT_DOUBLE_EQ(f.info.gps_altitude, 1600);
  EXPECT_DOUBLE_EQ(f.info.total_energy_vario, -0.7);
  /* slower than 2 m/s: no track */
  EXPECT_NEAR(f.info.track.Degrees(), 271, 1e-9);
  /* 101 % is dropped */
  EXPECT_DOUBLE_EQ(f.info.battery_level, 87);

  /* an earlier time on a later day is newer */
  EXPECT_TRUE(f.ParseSentence("XCTRC,2025,6,15,1,0,0,0,48,9,1600,1.5,90,-0.7,,,,951,50"));
  EXPECT_TRUE(f.info.location_available);

  /* an out-of-range month drops the fix */
  f.info.location_available.Clear();
  EXPECT_TRUE(f.ParseSentence("XCTRC,2025,13,15,2,0,0,0,48,9"));
  EXPECT_FALSE(f.info.location_available);

  EXPECT_TRUE(f.ParseSentence("LXWP0,Y,,1234.5,2.5,,,,,,123"));
  EXPECT_DOUBLE_EQ(f.info.pressure_altitude, 1234.5);
  EXPECT_DOUBLE_EQ(f.info.total_energy_vario, 2.5);
  EXPECT_NEAR(f.info.track.Degrees(), 123, 1e-9);

  EXPECT_FALSE(f.Parse("$XCTRC,2025,6,16,12,30,15,50,47.5,8.25"));
}

TEST(LevilDriver, HardwareErrorStopsTheDriver)
{
  ResetLevilHardwareError();
  DriverFixture f{"Levil AHRS"};

  EXPECT_TRUE(f.Parse("$RPYL,-150,25,2700,0,0,1020,0"));
  EXPECT_NEAR(f.info.attitude.bank_angle.Degrees(), -15, 1e-9);
  EXPECT_NEAR(f.info.attitude.pitch_angle.Degrees(), 2.5, 1e-9);
  EXPECT_NEAR(f.info.attitude.heading.Degrees(), 270, 1e-9);
  EXPECT_DOUBLE_EQ(f.info.acceleration.g_load, 1.02);

  EXPECT_TRUE(f.Parse("$APENV1,100,5000,0,0,0,0"));
  EXPECT_NEAR(f.info.pressure_altitude, 1524, 1e-9);
  EXPECT_TRUE(f.info.airspeed_available);
  EXPECT_NEAR(f.info.indicated_airspeed, 51.4444, 1e-9);
  EXPECT_GT(f.info.true_airspeed, f.info.indicated_airspeed);

  /* all seven are needed */
  EXPECT_FALSE(f.Parse("$RPYL,-150,25,2700,0,0,1020"));
  EXPECT_FALSE(HasLevilHardwareError());

  /* the sentence with the error is still stored */
  EXPECT_TRUE(f.Parse("$RPYL,100,0,900,0,0,1000,3"));
  EXPECT_TRUE(HasLevilHardwareError());
  EXPECT_NEAR(f.info.attitude.bank_angle.Degrees(), 10, 1e-9);

  /* for the rest of the run, on every Levil slot */
  EXPECT_FALSE(f.Parse("$RPYL,-150,25,2700,0,0,1020,0"));
  EXPECT_FALSE(f.Parse("$APENV1,100,5000,0,0,0,0"));
  DriverFixture other{"Levil AHRS"};
  EXPECT_FALSE(other.Parse("$RPYL,-150,25,2700,0,0,1020,0"));

  ResetLevilHardwareError();
  EXPECT_TRUE(other.Parse("$RPYL,-150,25,2700,0,0,1020,0"));
}
