#include "ParserTestUtil.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/NmeaSentenceParser.hpp"
#include "Device/Port/LineSplitter.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/Geo/Geoid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using ParserTest::ParserFixture;
using ParserTest::Sentence;

constexpr double KNOT = 1852. / 3600;

} // namespace

TEST(NmeaParser, Dispatch)
{
  const std::string rmc =
    "GPRMC,151633.00,A,5231.97520,N,00606.08775,E,1.061,14.20,120224,,,A";

  {
    /* the checksum is mandatory */
    ParserFixture f;
    EXPECT_FALSE(f.parser.ParseLine(("$" + rmc).c_str(), f.info));
    EXPECT_FALSE(f.parser.ParseLine(("$" + rmc + "*00").c_str(), f.info));
    EXPECT_FALSE(f.parser.ParseLine((Sentence(rmc) + "\r").c_str(), f.info));
    EXPECT_FALSE(f.info.location_available);
    EXPECT_FALSE(f.info.time_available);
    EXPECT_TRUE(f.parser.ParseLine(Sentence(rmc).c_str(), f.info));
    EXPECT_TRUE(f.info.location_available);
  }

  const struct {
    std::string line;
    bool handled;
  } cases[] = {
    /* any two-letter talker */
    {Sentence("GNRMC,120000,A,4807.038,N,01131.000,E,10,90,010124,,"), true},
    {Sentence("GLGGA,120000,,,,,1,08,0.9,545.4,M,47.0,M,,"), true},
    {Sentence("GAGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1"), true},
    {Sentence("BDGLL,4916.45,N,12311.12,W,225444,A"), true},
    {Sentence("gpGLL,4916.45,N,12311.12,W,225444,A"), true},
    /* the sentence name itself is case-sensitive */
    {Sentence("GPgll,4916.45,N,12311.12,W,225444,A"), false},
    {Sentence("HCHDM,238.5,M"), true},
    {Sentence("WIMWV,270,T,10,N,A"), true},
    {Sentence("G1RMC,120000,A,4807.038,N,01131.000,E,10,90,010124,,"), false},
    {Sentence("GPXYZ,1,2"), false},
    {Sentence("GPRMCX,120000"), false},
    /* a type of five characters or fewer */
    {Sentence("GPGG,1"), false},
    {Sentence("PTAS1,200,0,2000,0"), true},
    {Sentence("PGRMZ,1476,F,2"), true},
    {Sentence("LK8EX1,101325,99999,9999,99,999"), true},
    /* the FLARM status is handled; configuration answers are not */
    {Sentence("PFLAU,0,0,0,1,0,,0,,,"), true},
    {Sentence("PFLAC,R,ID"), false},
    {"GPRMC,120000,A*00", false},
    {"", false},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    ParserFixture f;
    EXPECT_EQ(f.parser.ParseLine(c.line.c_str(), f.info), c.handled);
  }
}

TEST(NmeaParser, RMC)
{
  {
    ParserFixture f;
    ASSERT_TRUE(f.Parse("GPRMC,151633.00,A,5231.97520,N,00606.08775,E,1.061,14.20,120224,003.1,W,A"));
    EXPECT_TRUE(f.info.location_available);
    EXPECT_NEAR(f.info.location.latitude.Degrees(), 52 + 31.9752 / 60, 1e-9);
    EXPECT_NEAR(f.info.location.longitude.Degrees(), 6 + 6.08775 / 60, 1e-9);
    EXPECT_TRUE(f.info.time_available);
    EXPECT_NEAR(f.info.time, 15 * 3600 + 16 * 60 + 33, 1e-9);
    EXPECT_EQ(f.info.date_time_utc, BrokenDateTime(2024, 2, 12, 15, 16, 33));
    EXPECT_TRUE(f.info.ground_speed_available);
    EXPECT_NEAR(f.info.ground_speed, 1.061 * KNOT, 1e-6);
    /* below 2 m/s the track is noise */
    EXPECT_FALSE(f.info.track_available);
    EXPECT_TRUE(f.info.variation_available);
    EXPECT_NEAR(f.info.magnetic_variation.Degrees(), -3.1, 1e-9);
    EXPECT_TRUE(f.info.gps.real);
  }

  {
    /* status V: everything but the position */
    ParserFixture f;
    ASSERT_TRUE(f.Parse("GPRMC,120000,A,4807.038,N,01131.000,E,10,90,010124,1.5,E"));
    ASSERT_TRUE(f.info.location_available);
    ASSERT_TRUE(f.Parse("GPRMC,120001,V,4807.100,N,01131.000,E,20,180,020124,,"));
    EXPECT_FALSE(f.info.location_available);
    EXPECT_NEAR(f.info.time, 12 * 3600 + 1, 1e-9);
    EXPECT_EQ(f.info.date_time_utc.day, 2);
    EXPECT_NEAR(f.info.ground_speed, 20 * KNOT, 1e-6);
    EXPECT_TRUE(f.info.track_available);
    EXPECT_NEAR(f.info.track.Degrees(), 180, 1e-9);
    /* an empty variation clears the old one */
    EXPECT_FALSE(f.info.variation_available);
  }

  {
    /* 1.9 m/s keeps the previous track */
    ParserFixture f;
    ASSERT_TRUE(f.Parse("GPRMC,120000,A,4807.038,N,01131.000,E,10,90,010124,,"));
    EXPECT_NEAR(f.info.track.Degrees(), 90, 1e-9);
    char body[128];
    snprintf(body, sizeof(body),
             "GPRMC,120001,A,4807.038,N,01131.000,E,%.4f,180,010124,,",
             1.9 / KNOT);
    ASSERT_TRUE(f.Parse(body));
    EXPECT_NEAR(f.info.ground_speed, 1.9, 1e-4);
    EXPECT_NEAR(f.info.track.Degrees(), 90, 1e-9);
  }

  {
    /* a bad time stores nothing */
    ParserFixture f;
    EXPECT_TRUE(f.Parse("GPRMC,250000,A,4807.038,N,01131.000,E,10,90,010124,,"));
    EXPECT_FALSE(f.info.location_available);
    EXPECT_FALSE(f.info.ground_speed_available);
    EXPECT_FALSE(f.info.time_available);
  }
}

TEST(NmeaParser, TimeCheck)
{
  ParserFixture f;
  const auto rmc = [&](const char *time, const char *lat) {
    return f.Parse(std::string{"GPRMC,"} + time + ",A," + lat +
                   ",N,01131.000,E,10,90,010124,,");
  };

  /* the wrap past midnight is accepted */
  rmc("235959", "4800.000");
  EXPECT_NEAR(f.info.time, 86399, 1e-9);
  rmc("000001", "4801.000");
  EXPECT_NEAR(f.info.time, 1, 1e-9);
  EXPECT_NEAR(f.info.location.latitude.Degrees(), 48 + 1. / 60, 1e-9);

  /* one step back is rejected once */
  rmc("120005", "4802.000");
  rmc("120000", "4803.000");
  EXPECT_NEAR(f.info.time, 12 * 3600 + 5, 1e-9);
  EXPECT_NEAR(f.info.location.latitude.Degrees(), 48 + 2. / 60, 1e-9);
  rmc("120004", "4804.000");
  EXPECT_NEAR(f.info.time, 12 * 3600 + 4, 1e-9);
  EXPECT_NEAR(f.info.location.latitude.Degrees(), 48 + 4. / 60, 1e-9);

  /* a jump back within the day is no wrap */
  NmeaSentenceParser p;
  p.last_time = 82000;
  EXPECT_FALSE(p.TimeHasAdvanced(100, f.info));
  p.last_time = 82800;
  EXPECT_TRUE(p.TimeHasAdvanced(3599, f.info));
  p.last_time = 82800;
  EXPECT_FALSE(p.TimeHasAdvanced(3600, f.info));
}

TEST(NmeaParser, GGA)
{
  /* a place where the model's separation is 44 m */
  const GeoPoint place = GeoPoint::FromDegrees(6.1, 52.5);
  ASSERT_EQ(GetGeoidSeparation(place), 44);

  const auto with_location = [&](ParserFixture &f) {
    f.info.location = place;
    f.info.location_available.Update(f.info.clock);
  };

  {
    ParserFixture f;
    with_location(f);
    ASSERT_TRUE(f.Parse("GPGGA,151633.00,5231.97520,N,00606.08775,E,1,06,3.95,500,M,47,M,,"));
    EXPECT_EQ(f.info.gps_altitude, 500);
    EXPECT_EQ(f.info.ellipsoid_altitude, 547);
    EXPECT_TRUE(f.info.gps_altitude_available);
    EXPECT_TRUE(f.info.ellipsoid_altitude_available);
    EXPECT_EQ(f.info.gps.fix_quality, 1);
    EXPECT_EQ(f.info.gps.satellites_used, 6);
    EXPECT_EQ(f.info.gps.hdop, 3.95);
    EXPECT_NEAR(f.info.time, 15 * 3600 + 16 * 60 + 33, 1e-9);
    /* GGA never moves the position */
    EXPECT_EQ(f.info.location, place);
  }

  for (const bool use_geoid : {true, false}) {
    SCOPED_TRACE(use_geoid);
    ParserFixture f;
    f.parser.use_geoid = use_geoid;
    with_location(f);
    ASSERT_TRUE(f.Parse("GPGGA,120000,4807.038,N,01131.000,E,1,08,,547,M,,M,,"));
    EXPECT_EQ(f.info.ellipsoid_altitude, 547);
    EXPECT_EQ(f.info.gps_altitude, use_geoid ? 503 : 547);
    EXPECT_EQ(f.info.gps.hdop, -1);
    EXPECT_EQ(f.info.location, place);
  }

  {
    /* without a position the model can't be asked */
    ParserFixture f;
    ASSERT_TRUE(f.Parse("GPGGA,120000,,,,,1,08,0.9,1000,F,0,M,,"));
    EXPECT_NEAR(f.info.gps_altitude, 304.8, 1e-6);
    EXPECT_NEAR(f.info.ellipsoid_altitude, 304.8, 1e-6);
    EXPECT_FALSE(f.info.location_available);
  }

  {
    /* an altitude that is no number leaves it invalid */
    ParserFixture f;
    with_location(f);
    ASSERT_TRUE(f.Parse("GPGGA,120000,,,,,1,08,0.9,500,M,47,M,,"));
    ASSERT_TRUE(f.Parse("GPGGA,120001,,,,,1,08,0.9,nan,M,47,M,,"));
    EXPECT_FALSE(f.info.gps_altitude_available);
    EXPECT_FALSE(f.info.ellipsoid_altitude_available);

    /* nor is a separation alone an altitude */
    ASSERT_TRUE(f.Parse("GPGGA,120002,,,,,0,00,,,M,47,M,,"));
    EXPECT_FALSE(f.info.gps_altitude_available);
    EXPECT_FALSE(f.info.ellipsoid_altitude_available);
  }

  {
    /* fix and satellites count even when the time check rejects */
    ParserFixture f;
    ASSERT_TRUE(f.Parse("GPGGA,120005,,,,,1,08,0.9,500,M,47,M,,"));
    ASSERT_TRUE(f.Parse("GPGGA,120000,,,,,2,11,0.9,900,M,47,M,,"));
    EXPECT_EQ(f.info.gps.fix_quality, 2);
    EXPECT_EQ(f.info.gps.satellites_used, 11);
    EXPECT_EQ(f.info.gps_altitude, 500);
    EXPECT_EQ(f.info.date_time_utc.second, 0);
  }
}

TEST(NmeaParser, GSAAndGLL)
{
  {
    ParserFixture f;
    f.info.location = GeoPoint::FromDegrees(11, 48);
    f.info.location_available.Update(f.info.clock);
    ASSERT_TRUE(f.Parse("GPGSA,A,3,04,05,,09,12,,,,,,,32,2.5,1.3,2.1"));
    EXPECT_TRUE(f.info.location_available);
    EXPECT_TRUE(f.info.gps.satellite_ids_available);
    const int ids[12] = {4, 5, 0, 9, 12, 0, 0, 0, 0, 0, 0, 32};
    for (unsigned i = 0; i < 12; ++i)
      EXPECT_EQ(f.info.gps.satellite_ids[i], ids[i]) << i;
    EXPECT_EQ(f.info.gps.pdop, 2.5);
    EXPECT_EQ(f.info.gps.hdop, 1.3);
    EXPECT_EQ(f.info.gps.vdop, 2.1);

    /* fix type 1 is no fix */
    ASSERT_TRUE(f.Parse("GPGSA,A,1,,,,,,,,,,,,,,,"));
    EXPECT_FALSE(f.info.location_available);
    EXPECT_EQ(f.info.gps.pdop, -1);
  }

  {
    ParserFixture f;
    ASSERT_TRUE(f.Parse("GPGLL,4916.45,N,12311.12,W,225444,A"));
    EXPECT_TRUE(f.info.location_available);
    EXPECT_NEAR(f.info.location.latitude.Degrees(), 49 + 16.45 / 60, 1e-9);
    EXPECT_NEAR(f.info.location.longitude.Degrees(), -(123 + 11.12 / 60), 1e-9);
    EXPECT_NEAR(f.info.time, 22 * 3600 + 54 * 60 + 44, 1e-9);

    ASSERT_TRUE(f.Parse("GPGLL,4916.46,N,12311.12,W,225445,V"));
    EXPECT_FALSE(f.info.location_available);
  }
}

TEST(NmeaParser, HeadingAndWind)
{
  ParserFixture f;
  ASSERT_TRUE(f.Parse("HCHDM,238.5,M"));
  EXPECT_TRUE(f.info.attitude.heading_available);
  EXPECT_NEAR(f.info.attitude.heading.Degrees(), 238.5, 1e-9);
  ASSERT_TRUE(f.Parse("HCHDM,,M"));
  EXPECT_FALSE(f.info.attitude.heading_available);

  const struct {
    const char *body;
    bool handled;
    bool stored;
    double speed;
  } winds[] = {
    {"WIMWV,270,T,10,N,A", true, true, 10 * KNOT},
    {"WIMWV,270,T,10,M,A", true, true, 10},
    {"WIMWV,270,T,36,K,A", true, true, 10},
    /* a relative wind is recognised, but stores nothing */
    {"WIMWV,270,R,10,N,A", true, false, 0},
    {"WIMWV,270,T,10,N,V", true, false, 0},
    {"WIMWV,,T,10,N,A", false, false, 0},
    {"WIMWV,270,T,,N,A", false, false, 0},
    {"WIMWV,270,T,10,X,A", false, false, 0},
    {"WIMWV,270,T,inf,M,A", false, false, 0},
  };

  for (const auto &c : winds) {
    SCOPED_TRACE(c.body);
    ParserFixture w;
    EXPECT_EQ(w.Parse(c.body), c.handled);
    EXPECT_EQ(bool(w.info.external_wind_available), c.stored);
    if (c.stored) {
      EXPECT_NEAR(w.info.external_wind.bearing.Degrees(), 270, 1e-9);
      EXPECT_NEAR(w.info.external_wind.norm, c.speed, 1e-6);
    }
  }
}

TEST(NmeaParser, VariometerSentences)
{
  {
    ParserFixture f;
    ASSERT_TRUE(f.Parse("LK8EX1,999999,1000,9999,99,999"));
    EXPECT_FALSE(f.info.static_pressure_available);
    EXPECT_TRUE(f.info.pressure_altitude_available);
    EXPECT_EQ(f.info.pressure_altitude, 1000);
    EXPECT_FALSE(f.info.noncomp_vario_available);
    EXPECT_FALSE(f.info.temperature_available);
    EXPECT_FALSE(f.info.battery_level_available);
    EXPECT_FALSE(f.info.voltage_available);
  }

  {
    ParserFixture f;
    ASSERT_TRUE(f.Parse("LK8EX1,101325,1000,-120,25,1050"));
    EXPECT_TRUE(f.info.static_pressure_available);
    EXPECT_NEAR(f.info.static_pressure.GetHectoPascal(), 1013.25, 1e-9);
    /* with a real pressure the altitude field is ignored */
    EXPECT_FALSE(f.info.pressure_altitude_available);
    EXPECT_NEAR(f.info.noncomp_vario, -1.2, 1e-9);
    EXPECT_NEAR(f.info.temperature, 298.15, 1e-9);
    EXPECT_TRUE(f.info.battery_level_available);
    EXPECT_EQ(f.info.battery_level, 50);
    EXPECT_FALSE(f.info.voltage_available);

    ASSERT_TRUE(f.Parse("LK8EX1,101325,1000,-120,25,12.6"));
    EXPECT_TRUE(f.info.voltage_available);
    EXPECT_EQ(f.info.voltage, 12.6);
  }

  {
    ParserFixture f;
    ASSERT_TRUE(f.Parse("PTAS1,210,0,2500,80"));
    EXPECT_TRUE(f.info.total_energy_vario_available);
    EXPECT_NEAR(f.info.total_energy_vario, 1 * KNOT, 1e-6);
    EXPECT_NEAR(f.info.pressure_altitude, 500 * 0.3048, 1e-6);
    EXPECT_TRUE(f.info.airspeed_available);
    EXPECT_NEAR(f.info.true_airspeed, 80 * KNOT, 1e-6);
    EXPECT_TRUE(f.info.airspeed_real);
  }

  {
    /* without a FLARM the Garmin altitude is a weak barometric altitude */
    ParserFixture f;
    ASSERT_TRUE(f.Parse("PGRMZ,1476,F,2"));
    EXPECT_TRUE(f.info.baro_altitude_available);
    EXPECT_TRUE(f.info.baro_altitude_weak);
    EXPECT_NEAR(f.info.baro_altitude, 1476 * 0.3048, 1e-6);
    EXPECT_FALSE(f.info.pressure_altitude_available);

    /* with a FLARM it is its pressure altitude */
    ParserFixture g;
    g.info.flarm.status.available.Update(g.info.clock);
    ASSERT_TRUE(g.Parse("PGRMZ,341,M,2"));
    EXPECT_TRUE(g.info.pressure_altitude_available);
    EXPECT_EQ(g.info.pressure_altitude, 341);
    EXPECT_TRUE(g.info.igc_altitude_available);
    EXPECT_FALSE(g.info.baro_altitude_available);

    ParserFixture h;
    ASSERT_TRUE(h.Parse("PGRMZ,,F,2"));
    EXPECT_FALSE(h.info.baro_altitude_available);
  }
}

TEST(NmeaParser, NoNonFiniteValues)
{
  /* every number field of every sentence, poisoned */
  const char *const poisons[] = {"nan", "NaN", "inf", "-inf", "1e999", "0x1p3"};
  const char *const templates[] = {
    "GPRMC,120000,A,4807.038,N,01131.000,E,@,@,010124,@,E",
    "GPRMC,@,A,4807.038,N,01131.000,E,10,90,010124,,",
    "GPGGA,120000,,,,,1,08,@,@,M,@,M,,",
    "GPGSA,A,3,04,05,,,,,,,,,,,@,@,@",
    "HCHDM,@,M",
    "WIMWV,@,T,@,M,A",
    "WIMWV,90,T,@,M,A",
    "PTAS1,@,0,@,@",
    "LK8EX1,@,@,@,@,@",
    "LK8EX1,999999,@,9999,99,999",
    "PGRMZ,@,F,2",
  };

  for (const char *poison : poisons) {
    for (const char *t : templates) {
      std::string body = t;
      for (std::size_t p; (p = body.find('@')) != body.npos;)
        body.replace(p, 1, poison);
      SCOPED_TRACE(body);

      ParserFixture f;
      f.Parse(body);
      const NMEAInfo &i = f.info;

      const auto finite_if = [](const Validity &v, double value) {
        return !v || std::isfinite(value);
      };

      EXPECT_TRUE(finite_if(i.location_available, i.location.latitude.Radians()));
      EXPECT_TRUE(finite_if(i.location_available, i.location.longitude.Radians()));
      EXPECT_TRUE(finite_if(i.time_available, i.time));
      EXPECT_TRUE(finite_if(i.ground_speed_available, i.ground_speed));
      EXPECT_TRUE(finite_if(i.track_available, i.track.Radians()));
      EXPECT_TRUE(finite_if(i.variation_available, i.magnetic_variation.Radians()));
      EXPECT_TRUE(finite_if(i.gps_altitude_available, i.gps_altitude));
      EXPECT_TRUE(finite_if(i.ellipsoid_altitude_available, i.ellipsoid_altitude));
      EXPECT_TRUE(finite_if(i.attitude.heading_available, i.attitude.heading.Radians()));
      EXPECT_TRUE(finite_if(i.external_wind_available, i.external_wind.norm));
      EXPECT_TRUE(finite_if(i.external_wind_available, i.external_wind.bearing.Radians()));
      EXPECT_TRUE(finite_if(i.total_energy_vario_available, i.total_energy_vario));
      EXPECT_TRUE(finite_if(i.noncomp_vario_available, i.noncomp_vario));
      EXPECT_TRUE(finite_if(i.pressure_altitude_available, i.pressure_altitude));
      EXPECT_TRUE(finite_if(i.baro_altitude_available, i.baro_altitude));
      EXPECT_TRUE(finite_if(i.static_pressure_available, i.static_pressure.GetHectoPascal()));
      EXPECT_TRUE(finite_if(i.airspeed_available, i.true_airspeed));
      EXPECT_TRUE(finite_if(i.airspeed_available, i.indicated_airspeed));
      EXPECT_TRUE(finite_if(i.temperature_available, i.temperature));
      EXPECT_TRUE(finite_if(i.voltage_available, i.voltage));
      EXPECT_TRUE(finite_if(i.battery_level_available, i.battery_level));
      EXPECT_TRUE(std::isfinite(i.gps.hdop));
      EXPECT_TRUE(std::isfinite(i.gps.pdop));
      EXPECT_TRUE(std::isfinite(i.gps.vdop));
    }
  }
}

namespace {

/* Feeds a capture through the splitter into the parser. */
class CaptureReplay final : public PortLineSplitter {
public:
  NmeaSentenceParser parser;
  NMEAInfo info;
  unsigned lines = 0, handled = 0;
  /* sentences other than the FLARM ones with a valid checksum */
  unsigned expected_handled = 0;

  CaptureReplay() {
    info.Reset();
    info.clock = 1000;
  }

  bool LineReceived(const char *line) noexcept override {
    ++lines;
    const std::string_view l{line};
    if (!l.starts_with("$PFLA") && VerifyNmeaChecksum(l))
      ++expected_handled;

    if (parser.ParseLine(line, info))
      ++handled;
    return true;
  }

  void ReplayFile(const char *name) {
    std::ifstream in(std::string{ZEPLOR_SHARED_DATA_DIR} + "/nmea/" + name,
                     std::ios::binary);
    ASSERT_TRUE(in) << name;
    const std::string data{std::istreambuf_iterator<char>(in), {}};
    DataReceived(std::as_bytes(std::span{data.data(), data.size()}));
  }
};

} // namespace

TEST(NmeaParser, RealCaptures)
{
  {
    CaptureReplay r;
    r.ReplayFile("serial_log_contact_B88965.txt");
    EXPECT_EQ(r.lines, 144u);
    /* every RMC, GGA and PGRMZ */
    EXPECT_EQ(r.expected_handled, 28u + 28u + 29u);
    EXPECT_GE(r.handled, r.expected_handled);

    EXPECT_TRUE(r.info.location_available);
    EXPECT_NEAR(r.info.location.latitude.Degrees(), 52.53, 0.01);
    EXPECT_NEAR(r.info.location.longitude.Degrees(), 6.10, 0.01);
    EXPECT_EQ(r.info.date_time_utc.year, 2024);
    EXPECT_EQ(r.info.date_time_utc.month, 2);
    EXPECT_EQ(r.info.date_time_utc.day, 12);
    EXPECT_TRUE(r.info.gps_altitude_available);
    EXPECT_GT(r.info.gps_altitude, 0);
    EXPECT_LT(r.info.gps_altitude, 100);
    EXPECT_TRUE(r.info.baro_altitude_available || r.info.pressure_altitude_available);
  }

  {
    CaptureReplay r;
    r.ReplayFile("PowerMouse_Simulation_S1.txt");
    EXPECT_EQ(r.expected_handled, 28u * 3 + 32u);
    EXPECT_GE(r.handled, r.expected_handled);
    EXPECT_TRUE(r.info.location_available);
    EXPECT_LT(r.info.location.latitude.Degrees(), -48);
    EXPECT_LT(r.info.location.longitude.Degrees(), -123);
    EXPECT_NEAR(r.info.ground_speed, 97.2 * KNOT, 1e-6);
    EXPECT_EQ(r.info.gps.satellites_used, 5);
  }

  {
    /* no checksums at all: nothing is handled */
    CaptureReplay r;
    r.ReplayFile("PFLAU_only_no_checksum.txt");
    EXPECT_EQ(r.handled, 0u);
  }

  {
    /* configuration replies and self-test text around one RMC */
    CaptureReplay r;
    r.ReplayFile("LX7007Pro.txt");
    EXPECT_EQ(r.expected_handled, 1u);
    EXPECT_TRUE(r.info.location_available);
    EXPECT_FALSE(r.info.track_available);
  }
}
