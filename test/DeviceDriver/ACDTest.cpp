// The Air Control Display: its reports, its commands and the position it
// is fed.

#include "DriverTestUtil.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"

#include <gtest/gtest.h>

using namespace DriverTest;

namespace {

RadioFrequency
Khz(unsigned khz)
{
  return RadioFrequency::FromRaw(std::uint16_t(khz - 100000));
}

std::string
Lines(std::initializer_list<std::string_view> bodies)
{
  std::string s;
  for (const auto b : bodies)
    s += Sentence(b) + "\r\n";
  return s;
}

} // namespace

TEST(ACD, Reports)
{
  RunLineCases({
    {"ACD", Sentence("PAAVS,COM,118000,136995,30"), true,
     [](const NMEAInfo &i) {
       EXPECT_EQ(i.settings.active_frequency.GetRaw(), 18000);
       EXPECT_TRUE(i.settings.active_frequency_available);
       EXPECT_FALSE(i.settings.standby_frequency.IsDefined());
       EXPECT_TRUE(i.settings.standby_frequency_available);
       EXPECT_EQ(i.settings.volume, 30u);
     }},
    {"ACD", Sentence("PAAVS,XPDR,7000,1,0,0,0,0"), true,
     [](const NMEAInfo &i) {
       EXPECT_EQ(i.settings.transponder_code, 3584u);
       EXPECT_EQ(i.settings.transponder_mode, 5u);
     }},
    {"ACD", Sentence("PAAVS,XPDR,7800,1,0,0,0,0"), true,
     [](const NMEAInfo &i) {
       EXPECT_FALSE(i.settings.transponder_code_available);
       EXPECT_FALSE(i.settings.transponder_mode_available);
     }},
    {"ACD", Sentence("PAAVS,XPDR,0012,0,1,0,1,1"), true,
     [](const NMEAInfo &i) {
       EXPECT_EQ(i.settings.transponder_code, 10u);
       EXPECT_EQ(i.settings.transponder_mode, 6u);
     }},
    {"ACD", Sentence("PAAVS,XPDR,1200,1,1,0,0,1"), true,
     [](const NMEAInfo &i) {
       EXPECT_EQ(i.settings.transponder_mode, 3u);
     }},
    {"ACD", Sentence("PAAVS,XPDR,1200,1,1,0,0,0"), true,
     [](const NMEAInfo &i) {
       EXPECT_EQ(i.settings.transponder_mode, 4u);
     }},
    {"ACD", Sentence("PAAVS,XPDR,1200,0,1,0,0,0"), true,
     [](const NMEAInfo &i) {
       EXPECT_EQ(i.settings.transponder_mode, 2u);
     }},
    {"ACD", Sentence("PAAVS,XPDR,12345,0,1,0,0,0"), true,
     [](const NMEAInfo &i) {
       EXPECT_FALSE(i.settings.transponder_code_available);
     }},
    {"ACD", Sentence("PAAVS,ALT,1000.5,1020,101325"), true,
     [](const NMEAInfo &i) {
       EXPECT_TRUE(i.pressure_altitude_available);
       EXPECT_DOUBLE_EQ(i.pressure_altitude, 1000.5);
       EXPECT_TRUE(i.baro_altitude_available);
       EXPECT_DOUBLE_EQ(i.baro_altitude, 1020);
       EXPECT_NEAR(i.settings.qnh.GetHectoPascal(), 1013.25, 1e-9);
     }},
    {"ACD", "$PAAVS,COM,118000,136995,30*00", false,
     [](const NMEAInfo &i) {
       EXPECT_FALSE(i.settings.active_frequency_available);
     }},
    {"ACD", Sentence("PAAVS,FOO,1"), false, nullptr},
    {"ACD", Sentence("GPXYZ,COM,118000"), false, nullptr},
  });
}

TEST(ACD, Commands)
{
  DriverFixture f{"ACD"};

  /* without a known standby channel the active one cannot be set */
  EXPECT_FALSE(f.device->PutActiveFrequency(Khz(122500), "", f.env));
  EXPECT_EQ(f.TakeWritten(), "");

  EXPECT_TRUE(f.device->PutTransponderCode(3584, f.env));
  EXPECT_EQ(f.TakeWritten(), "$PAAVC,S,XPDR,SQUAWK,7000*05\r\n");
  EXPECT_TRUE(f.device->PutQNH(AtmosphericPressure::HectoPascal(1013.25),
                               f.env));
  EXPECT_EQ(f.TakeWritten(), "$PAAVC,S,ALT,QNH,101325*1C\r\n");
  EXPECT_TRUE(f.device->PutVolume(40, f.env));
  EXPECT_EQ(f.TakeWritten(), Lines({"PAAVC,S,COM,RXVOL1,40"}));
  EXPECT_TRUE(f.device->ExchangeRadioFrequencies(f.env, f.info));
  EXPECT_EQ(f.TakeWritten(), Lines({"PAAVX,COM,XCHN"}));

  /* the standby channel the panel reported is restored */
  ASSERT_TRUE(f.ParseSentence("PAAVS,COM,118000,136995,30"));
  EXPECT_TRUE(f.device->PutActiveFrequency(Khz(122500), "", f.env));
  EXPECT_EQ(f.TakeWritten(), Lines({"PAAVC,S,COM,CHN2,122500",
                                    "PAAVX,COM,XCHN",
                                    "PAAVC,S,COM,CHN2,136995"}));

  /* and the one set here */
  EXPECT_TRUE(f.device->PutStandbyFrequency(Khz(121500), "", f.env));
  EXPECT_EQ(f.TakeWritten(), Lines({"PAAVC,S,COM,CHN2,121500"}));
  EXPECT_TRUE(f.device->PutActiveFrequency(Khz(118005), "", f.env));
  EXPECT_EQ(f.TakeWritten(), Lines({"PAAVC,S,COM,CHN2,118005",
                                    "PAAVX,COM,XCHN",
                                    "PAAVC,S,COM,CHN2,121500"}));
}

TEST(ACD, PositionOutput)
{
  DriverFixture f{"ACD"};
  MoreData basic;
  basic.Reset();
  DerivedInfo calculated;
  calculated.Reset();

  /* no fix: nothing */
  basic.gps.fix_quality = 0;
  f.device->OnCalculatedUpdate(basic, calculated);
  EXPECT_EQ(f.TakeWritten(), "");

  basic.gps.fix_quality = 1;
  basic.location = GeoPoint{Angle::Degrees(8.5), Angle::Degrees(47.25)};
  basic.location_available.Update(basic.clock);
  f.device->OnCalculatedUpdate(basic, calculated);
  const std::string out = f.TakeWritten();
  const auto rmc = out.find("$GPRMC"), gsa = out.find("$GPGSA"),
    gga = out.find("$GPGGA");
  ASSERT_NE(rmc, std::string::npos);
  ASSERT_NE(gsa, std::string::npos);
  ASSERT_NE(gga, std::string::npos);
  EXPECT_LT(rmc, gsa);
  EXPECT_LT(gsa, gga);

  /* at most once a second */
  f.device->OnCalculatedUpdate(basic, calculated);
  EXPECT_EQ(f.TakeWritten(), "");
}
