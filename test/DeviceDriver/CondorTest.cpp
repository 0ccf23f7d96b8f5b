#include "DriverTestUtil.hpp"

using namespace DriverTest;

TEST(CondorDriver, WindDirection)
{
  const std::string line = Sentence("LXWP0,Y,100,1500,2.5,,,,,,,90,36");
  RunLineCases({
    {"Condor", line, true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.baro_altitude, 1500);
      EXPECT_FALSE(i.baro_altitude_weak);
      EXPECT_NEAR(i.true_airspeed, 100 / 3.6, 1e-9);
      /* derived at the altitude of the same sentence */
      EXPECT_LT(i.indicated_airspeed, i.true_airspeed);
      EXPECT_DOUBLE_EQ(i.total_energy_vario, 2.5);
      /* the old simulator tells where the wind blows to */
      EXPECT_NEAR(i.external_wind.bearing.Degrees(), 270, 1e-9);
      EXPECT_NEAR(i.external_wind.norm, 10, 1e-9);
    }},
    {"Condor3", line, true, [](const NMEAInfo &i) {
      EXPECT_NEAR(i.external_wind.bearing.Degrees(), 90, 1e-9);
    }},
    {"Condor", "$LXWP0,Y,100,1500,2.5,,,,,,,90,36", false, nullptr},
    {"Condor3", Sentence("GPRMC,120000,A,4700.000,N,00800.000,E,50,90,010125,,"),
     false, nullptr},
  });
}

TEST(Condor3UDPDriver, KeyValueLines)
{
  RunLineCases({
    {"Condor3UDP", "  BANK = 0.1", true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.attitude.bank_angle.Radians(), -0.1);
    }},
    {"Condor3UDP", "bank=0.1x", false, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.attitude.bank_angle_available);
    }},
    {"Condor3UDP", "pitch=0.05 \t", true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.attitude.pitch_angle.Radians(), 0.05);
    }},
    {"Condor3UDP", "vario=1.5", true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.noncomp_vario, 1.5);
    }},
    {"Condor3UDP", "NettoVario=-0.5", true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.netto_vario, -0.5);
    }},
    {"Condor3UDP", "gforce=1.25", true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.acceleration.g_load, 1.25);
      EXPECT_TRUE(i.acceleration.real);
    }},
    {"Condor3UDP", "mc=2.5", true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.settings.mac_cready, 2.5);
    }},
    {"Condor3UDP", "MC=25", true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.settings.mac_cready_available);
    }},
    {"Condor3UDP", "water=120", true, [](const NMEAInfo &i) {
      EXPECT_DOUBLE_EQ(i.settings.ballast_litres, 120);
    }},
    {"Condor3UDP", "radiofrequency=123.450", true, [](const NMEAInfo &i) {
      EXPECT_EQ(i.settings.active_frequency.GetKiloHertz(), 123450u);
    }},
    /* on the 8.33 kHz raster: 123455 mod 25 = 5 */
    {"Condor3UDP", "radiofrequency=123.455", true, [](const NMEAInfo &i) {
      EXPECT_EQ(i.settings.active_frequency.GetKiloHertz(), 123455u);
    }},
    /* off the raster (mod 25 = 20): handled, not stored */
    {"Condor3UDP", "radiofrequency=123.445", true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.settings.active_frequency_available);
    }},
    {"Condor3UDP", "radiofrequency=140.000", true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.settings.active_frequency_available);
    }},
    {"Condor3UDP", "altitude=1500", false, nullptr},
    {"Condor3UDP", "", false, nullptr},
    {"Condor3UDP", "vario", false, nullptr},
    {"Condor3UDP", "=1", false, nullptr},
    {"Condor3UDP", "  =1", false, nullptr},
    {"Condor3UDP", "vario=", false, nullptr},
    {"Condor3UDP", "vario=nan", false, nullptr},
    {"Condor3UDP", "vario=0x10", false, nullptr},
  });
}

TEST(Condor3UDPDriver, RotationRatesTogether)
{
  DriverFixture f{"Condor3UDP"};
  EXPECT_TRUE(f.Parse("rollrate=0.1"));
  EXPECT_TRUE(f.info.rotation_rates.available);
  EXPECT_DOUBLE_EQ(f.info.rotation_rates.roll_rate, 0.1);
  EXPECT_DOUBLE_EQ(f.info.rotation_rates.yaw_rate, 0);

  EXPECT_TRUE(f.Parse("yawrate=-0.3"));
  EXPECT_TRUE(f.Parse("PitchRate=0.2"));
  EXPECT_DOUBLE_EQ(f.info.rotation_rates.roll_rate, 0.1);
  EXPECT_DOUBLE_EQ(f.info.rotation_rates.pitch_rate, 0.2);
  EXPECT_DOUBLE_EQ(f.info.rotation_rates.yaw_rate, -0.3);
}
