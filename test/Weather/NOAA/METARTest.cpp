#include "Weather/NOAA/METAR.hpp"
#include "Weather/NOAA/NOAAFormatter.hpp"
#include "Weather/NOAA/NOAAMap.hpp"
#include "Weather/NOAA/NOAAStore.hpp"
#include "Weather/NOAA/NOAAUpdater.hpp"
#include "MovingMap/MapItemList.hpp"
#include "Foundation/Units/Units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

ParsedMETAR
Parse(const char *content, bool *ok = nullptr)
{
  ParsedMETAR parsed{};
  parsed.ClearFlags();
  const bool result = ParseMETAR(content, parsed);
  if (ok != nullptr)
    *ok = result;
  return parsed;
}

double
Celsius(double kelvin)
{
  return kelvin - 273.15;
}

} // namespace

TEST(METAR, ReadsTheGroupsOfACodeLine)
{
  bool ok;
  const auto p = Parse("EDDF 161650Z 27015KT 9999 M02/M05 Q1013", &ok);
  ASSERT_TRUE(ok);
  EXPECT_STREQ(p.icao_code, "EDDF");
  EXPECT_EQ(p.day_of_month, 16);
  EXPECT_EQ(p.hour, 16);
  EXPECT_EQ(p.minute, 50);
  ASSERT_TRUE(p.wind_available);
  EXPECT_NEAR(p.wind.bearing.Degrees(), 270, 1e-9);
  EXPECT_NEAR(p.wind.speed, 15 * 1852. / 3600., 1e-3);
  ASSERT_TRUE(p.visibility_available);
  EXPECT_EQ(p.visibility, 9999u);
  EXPECT_FALSE(p.cavok);
  ASSERT_TRUE(p.temperatures_available);
  EXPECT_NEAR(p.temperature, 271.15, 1e-9);
  EXPECT_NEAR(p.dew_point, 268.15, 1e-9);
  ASSERT_TRUE(p.qnh_available);
  EXPECT_NEAR(p.qnh, 1013, 1e-9);
}

TEST(METAR, GroupVariants)
{
  struct Case {
    const char *content;
    bool ok, wind, qnh, temperatures;
    double qnh_hpa, temperature_c, dew_point_c;
  } cases[] = {
    /* a variable wind gives no wind, the rest is read */
    {"EDDM 161650Z VRB03KT CAVOK 05/01 Q1020", true, false, true, true,
     1020, 5, 1},
    /* inches of mercury */
    {"KJFK 161651Z 31008KT 10SM FEW250 02/M09 A2992", true, true, true, true,
     1013.21, 2, -9},
    /* the remarks' tenths replace the whole degrees */
    {"KBOS 161654Z 27010KT 10SM 02/M02 A3001 RMK AO2 T00231017", true, true,
     true, true, 1016.26, 2.3, -1.7},
    /* a trailing "=" */
    {"EDDH 161650Z 27008MPS 9999 10/05 Q1005=", true, true, true, true,
     1005, 10, 5},
    /* the time group needs its "Z" */
    {"EDDF 161650 27015KT 9999 M02/M05 Q1013", false, false, false, false,
     0, 0, 0},
    /* no station */
    {"161650Z 27015KT", false, false, false, false, 0, 0, 0},
    /* a wind number in an unknown unit */
    {"EDDF 161650Z 27015KM 9999 M02/M05 Q1013", false, false, false, false,
     0, 0, 0},
    /* a malformed temperature */
    {"EDDF 161650Z 27015KT 9999 M/M05 Q1013", false, true, false, false,
     0, 0, 0},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.content);
    bool ok;
    const auto p = Parse(c.content, &ok);
    EXPECT_EQ(ok, c.ok);
    if (!c.ok)
      continue;
    EXPECT_EQ(p.wind_available, c.wind);
    EXPECT_EQ(p.qnh_available, c.qnh);
    EXPECT_EQ(p.temperatures_available, c.temperatures);
    if (c.qnh) {
      /* 33.86 hPa per inch, give or take the last digit */
      EXPECT_NEAR(p.qnh, c.qnh_hpa, 0.05);
    }
    if (c.temperatures) {
      EXPECT_NEAR(Celsius(p.temperature), c.temperature_c, 1e-9);
      EXPECT_NEAR(Celsius(p.dew_point), c.dew_point_c, 1e-9);
    }
  }

  EXPECT_TRUE(Parse("EDDM 161650Z VRB03KT CAVOK 05/01 Q1020").cavok);
  EXPECT_NEAR(Parse("EDDH 161650Z 27008MPS 9999 10/05 Q1005=").wind.speed, 8,
              1e-9);
}

namespace {

constexpr const char *FRANKFURT_METAR =
  "Frankfurt / M-Flughafen, Germany (EDDF) 50-02N 008-35E 111M\n"
  "Dec 16, 2026 - 11:50 AM EST / 2026.12.16 1650 UTC\n"
  "Wind: from the W (270 degrees) at 17 MPH (15 KT):0\n"
  "Visibility: greater than 7 mile(s):0\n"
  "Sky conditions: mostly cloudy\n"
  "Temperature: 28 F (-2 C)\n"
  "Dew Point: 23 F (-5 C)\n"
  "Relative Humidity: 79%\n"
  "Pressure (altimeter): 29.91 in. Hg (1013 hPa)\n"
  "ob: EDDF 161650Z 27015KT 9999 M02/M05 Q1013  \r\n"
  "cycle: 17\n";

const BrokenDateTime METAR_TIME{2026, 12, 16, 16, 50};

} // namespace

TEST(METARFile, TimeStampCodeLineAndHeader)
{
  const METAR metar = NOAA::ParseMETARFile(FRANKFURT_METAR,
                                           BrokenDateTime{2026, 12, 16, 17, 5});
  EXPECT_EQ(metar.last_update, METAR_TIME);
  EXPECT_STREQ(metar.content, "EDDF 161650Z 27015KT 9999 M02/M05 Q1013");
  EXPECT_EQ(std::string(metar.decoded).rfind("Pressure (altimeter): 29.91 in. Hg (1013 hPa)"),
            std::strlen(metar.decoded) -
            std::strlen("Pressure (altimeter): 29.91 in. Hg (1013 hPa)"));

  ParsedMETAR parsed{};
  ASSERT_TRUE(ParseDecoded(metar, parsed));
  ASSERT_TRUE(parsed.name_available);
  EXPECT_STREQ(parsed.name, "Frankfurt / M-Flughafen, Germany");
  ASSERT_TRUE(parsed.location_available);
  EXPECT_NEAR(parsed.location.latitude.Degrees(), 50 + 2 / 60., 1e-9);
  EXPECT_NEAR(parsed.location.longitude.Degrees(), 8 + 35 / 60., 1e-9);

  /* seconds, the southern and western hemispheres */
  ParsedMETAR south{};
  south.ClearFlags();
  ParseDecodedHeader("Somewhere (SAEZ) 34-49-12S 058-31-48W 20M\n", south);
  ASSERT_TRUE(south.location_available);
  EXPECT_NEAR(south.location.latitude.Degrees(), -(34 + 49 / 60. + 12 / 3600.),
              1e-9);
  EXPECT_NEAR(south.location.longitude.Degrees(), -(58 + 31 / 60. + 48 / 3600.),
              1e-9);

  /* a name without a position */
  ParsedMETAR name_only{};
  name_only.ClearFlags();
  ParseDecodedHeader("Nowhere (XXXX)\n", name_only);
  EXPECT_TRUE(name_only.name_available);
  EXPECT_FALSE(name_only.location_available);
}

TEST(METARFile, TooOldAndMalformed)
{
  /* exactly 24 hours is still good, a minute more is too old */
  EXPECT_NO_THROW(NOAA::ParseMETARFile(FRANKFURT_METAR,
                                       BrokenDateTime{2026, 12, 17, 16, 50}));

  struct Case {
    std::string text;
    BrokenDateTime now;
    const char *message;
  } cases[] = {
    {FRANKFURT_METAR, {2026, 12, 17, 16, 51}, "METAR is too old"},
    {"no line feed", METAR_TIME, "Malformed METAR text"},
    {"first\nno slash here", METAR_TIME, "Malformed METAR text"},
    {"first\nDec 16 / 2026-12-16 1650 UTC\nob: EDDF", METAR_TIME,
     "Malformed METAR time stamp"},
    {"first\nDec 16 / 2026.12.16 1650 UTC\ncycle: 17\n", METAR_TIME,
     "Malformed METAR text"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    try {
      NOAA::ParseMETARFile(c.text, c.now);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(TAFFile, TimeStampTextAndLimits)
{
  const char *text = "2026/12/16 17:27\n"
    "TAF EDDF 161700Z 1618/1724 27012KT 9999 BKN030\n"
    "      TEMPO 1618/1622 4000 SHRA   \n";
  const TAF taf = NOAA::ParseTAFFile(text, BrokenDateTime{2026, 12, 18, 17, 27});
  EXPECT_EQ(taf.last_update, (BrokenDateTime{2026, 12, 16, 17, 27}));
  EXPECT_STREQ(taf.content, "TAF EDDF 161700Z 1618/1724 27012KT 9999 BKN030\n"
               "      TEMPO 1618/1622 4000 SHRA");

  struct Case {
    const char *text;
    BrokenDateTime now;
    const char *message;
  } cases[] = {
    {text, {2026, 12, 18, 17, 28}, "TAF is too old"},
    {"2026-12-16 17:27\nTAF", {2026, 12, 16, 18, 0}, "Malformed TAF time stamp"},
    {"2026/12/16 17:27", {2026, 12, 16, 18, 0}, "Malformed TAF text"},
    {"2026/12/16 17:27\n", {2026, 12, 16, 18, 0}, "Malformed TAF text"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    try {
      NOAA::ParseTAFFile(c.text, c.now);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(NOAAStore, StationCodes)
{
  EXPECT_TRUE(IsValidStationCode("EDDF"));
  EXPECT_TRUE(IsValidStationCode("eddf"));
  EXPECT_TRUE(IsValidStationCode("KAB1"));
  EXPECT_FALSE(IsValidStationCode("EDD"));
  EXPECT_FALSE(IsValidStationCode("EDDFX"));
  EXPECT_FALSE(IsValidStationCode("ED-F"));

  EXPECT_EQ(CheckNewStationCode("eddf"), nullptr);
  EXPECT_EQ(CheckNewStationCode("KAB1"), nullptr);
  EXPECT_STREQ(CheckNewStationCode("EDD"),
               "Please enter the FOUR letter code of the desired station.");
  EXPECT_STREQ(CheckNewStationCode("ED F"),
               "Please enter four letters or digits only (ICAO station code).");

  NOAAStore store;
  EXPECT_EQ(store.MakeProfileValue(), "");
  EXPECT_STREQ(store.AddStation("eddf").code, "EDDF");
  EXPECT_STREQ(store.AddStation("EDDMX").code, "EDDM");
  EXPECT_EQ(store.MakeProfileValue(), "EDDF,EDDM,");

  NOAAStore loaded;
  loaded.LoadFromValue("EDDF,EDDM,");
  EXPECT_EQ(loaded.MakeProfileValue(), "EDDF,EDDM,");

  /* bad pieces are skipped; a last piece counts without its comma */
  NOAAStore mixed;
  mixed.LoadFromValue("EDD,EDDFX,ed-f,kab1,,LOWW");
  EXPECT_EQ(mixed.MakeProfileValue(), "KAB1,LOWW,");

  mixed.Remove(*mixed.FindCode("KAB1"));
  EXPECT_EQ(mixed.MakeProfileValue(), "LOWW,");
}

TEST(NOAAUpdate, ResultsReachTheStoreOnlyThroughApply)
{
  NOAAStore store;
  NOAAStore::Item &station = store.AddStation("EDDF");

  NOAA::StationResult result(station);
  result.metar = NOAA::ParseMETARFile(FRANKFURT_METAR,
                                      BrokenDateTime{2026, 12, 16, 17, 0});
  result.parsed_ok = ParseDecoded(*result.metar, result.parsed);
  EXPECT_FALSE(station.metar_available);

  NOAA::Apply(store, result);
  ASSERT_TRUE(station.metar_available);
  ASSERT_TRUE(station.parsed_metar_available);
  EXPECT_FALSE(station.taf_available);
  EXPECT_STREQ(station.parsed_metar.name, "Frankfurt / M-Flughafen, Germany");

  /* a new METAR that does not parse: the old values must not stay
     marked as parsed */
  NOAA::StationResult broken(station);
  broken.metar = *result.metar;
  std::strcpy(broken.metar->content, "EDDF 161750 27015KT");
  broken.parsed_ok = ParseDecoded(*broken.metar, broken.parsed);
  ASSERT_FALSE(broken.parsed_ok);
  NOAA::Apply(store, broken);
  EXPECT_TRUE(station.metar_available);
  EXPECT_FALSE(station.parsed_metar_available);
  EXPECT_STREQ(station.metar.content, "EDDF 161750 27015KT");

  /* a station removed meanwhile is left alone */
  NOAA::StationResult gone(station);
  store.Remove(station);
  NOAA::Apply(store, gone);
  EXPECT_TRUE(store.empty());
}

TEST(NOAADetails, FormattedReportAndFallbacks)
{
  NOAAStore store;
  NOAAStore::Item &station = store.AddStation("EDDF");
  EXPECT_EQ(FormatNOAADetails(station),
            "No METAR available\n\nNo TAF available!");

  NOAA::StationResult result(station);
  result.metar = NOAA::ParseMETARFile(FRANKFURT_METAR,
                                      BrokenDateTime{2026, 12, 16, 17, 0});
  result.parsed_ok = ParseDecoded(*result.metar, result.parsed);
  NOAA::Apply(store, result);

  const std::string text = FormatNOAADetails(station);
  SCOPED_TRACE(text);
  EXPECT_EQ(text.rfind("METAR for Frankfurt / M-Flughafen, Germany:\n\n", 0),
            0u);
  /* the date line is left out */
  EXPECT_EQ(text.find("2026.12.16"), std::string::npos);
  EXPECT_NE(text.find("Wind: 270° "), std::string::npos);
  EXPECT_NE(text.find("Temperature: -2 "), std::string::npos);
  EXPECT_NE(text.find("Pressure: 1013 "), std::string::npos);
  EXPECT_NE(text.find("Sky Conditions: mostly cloudy\n"), std::string::npos);
  EXPECT_NE(text.find("Relative Humidity: 79%\n"), std::string::npos);
  EXPECT_NE(text.find("\n\nEDDF 161650Z 27015KT 9999 M02/M05 Q1013\n\nNo TAF available!"),
            std::string::npos);
}

TEST(NOAAMap, StationsNearAPoint)
{
  NOAAStore store;
  const GeoPoint frankfurt(Angle::Degrees(8.58), Angle::Degrees(50.03));
  auto add = [&store](const char *code, std::optional<GeoPoint> location) {
    NOAAStore::Item &item = store.AddStation(code);
    item.metar_available = true;
    item.parsed_metar_available = true;
    item.parsed_metar.ClearFlags();
    if (location) {
      item.parsed_metar.location = *location;
      item.parsed_metar.location_available = true;
    }
  };

  add("EDDF", frankfurt);
  add("NOPO", std::nullopt);
  add("FAR1", GeoPoint(Angle::Degrees(9.58), Angle::Degrees(50.03)));

  MapItemList list;
  AddWeatherStationMapItems(list, store, frankfurt, 5000);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].type, MapItem::WEATHER);
  EXPECT_STREQ(static_cast<const WeatherStationMapItem &>(list[0]).station->code,
               "EDDF");

  unsigned drawn = 0;
  store.VisitStationLocations([&drawn](const GeoPoint &) { ++drawn; });
  EXPECT_EQ(drawn, 2u);

  /* the list never grows beyond its 32 items */
  for (unsigned i = 0; i < 40; ++i)
    add("MANY", frankfurt);
  MapItemList full;
  AddWeatherStationMapItems(full, store, frankfurt, 5000);
  EXPECT_EQ(full.size(), MapItemList::MAX);
}
