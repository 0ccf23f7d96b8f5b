#include "NetClient/NetTestUtil.hpp"
#include "Weather/Mosmix/Mosmix.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Path.hpp"
#include "support/TempDir.hpp"
#include "support/ScopedCache.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

using namespace NetTest;
using Response = FakeHttpServer::Response;

namespace {

const BrokenDate TODAY{2026, 12, 19};

/** A forecast with three time steps; TX has @p tx at each. */
std::string
MakeKML(const char *second_step, const char *tx)
{
  return fmt::format(
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<kml:kml><kml:Document><kml:ExtendedData><dwd:ProductDefinition>\n"
    "<dwd:ForecastTimeSteps>\n"
    "<dwd:TimeStep>2026-12-19T15:00:00.000Z</dwd:TimeStep>\n"
    "<dwd:TimeStep>{}</dwd:TimeStep>\n"
    "<dwd:TimeStep>2026-12-19T21:00:00.000Z</dwd:TimeStep>\n"
    "</dwd:ForecastTimeSteps></dwd:ProductDefinition></kml:ExtendedData>\n"
    "<kml:Placemark><kml:name>10637</kml:name><kml:ExtendedData>\n"
    "<dwd:Forecast dwd:elementName=\"TTT\"><dwd:value>  280.15 281.15 279.15</dwd:value></dwd:Forecast>\n"
    "<dwd:Forecast dwd:elementName=\"TX\">\n<dwd:value>{}</dwd:value></dwd:Forecast>\n"
    "</kml:ExtendedData></kml:Placemark></kml:Document></kml:kml>\n",
    second_step, tx);
}

void
Put16(std::string &s, unsigned v)
{
  s += char(v & 0xff);
  s += char((v >> 8) & 0xff);
}

void
Put32(std::string &s, unsigned long v)
{
  Put16(s, unsigned(v & 0xffff));
  Put16(s, unsigned(v >> 16));
}

/** A ZIP with one entry, deflated or stored. */
std::string
MakeKMZ(const std::string &kml, bool compress = true)
{
  std::string data;
  if (compress) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    data.resize(deflateBound(&z, kml.size()));
    z.next_in = (Bytef *)kml.data();
    z.avail_in = uInt(kml.size());
    z.next_out = (Bytef *)data.data();
    z.avail_out = uInt(data.size());
    EXPECT_EQ(::deflate(&z, Z_FINISH), Z_STREAM_END);
    data.resize(z.total_out);
    deflateEnd(&z);
  } else
    data = kml;

  const std::string name = "MOSMIX_L_2026121915_10637.kml";
  std::string zip = "PK\x03\x04";
  Put16(zip, 20);
  Put16(zip, 0);
  Put16(zip, compress ? 8 : 0);
  Put16(zip, 0);
  Put16(zip, 0);
  Put32(zip, crc32(0, (const Bytef *)kml.data(), uInt(kml.size())));
  Put32(zip, data.size());
  Put32(zip, kml.size());
  Put16(zip, unsigned(name.size()));
  Put16(zip, 0);
  zip += name;
  zip += data;
  return zip;
}

std::optional<double>
ParseKMZ(const std::string &kmz, const BrokenDate &date = TODAY)
{
  return ParseMosmixKMZ(std::as_bytes(std::span{kmz}), date);
}

} // namespace

TEST(Mosmix, CatalogueLines)
{
  struct Case {
    const char *line;
    const char *id;
    double latitude, longitude;
  } cases[] = {
    {"10637 EDDF FRANKFURT/MAIN      50.03    8.32   112", "10637",
     50 + 3 / 60., 8 + 32 / 60.},
    {"  P0489 ---- NEW STATION   -12.30  -70.15    30  ", "P0489",
     -(12 + 30 / 60.), -(70 + 15 / 60.)},
    /* 75 minutes */
    {"10637 EDDF FRANKFURT/MAIN      50.75    8.32   112", nullptr, 0, 0},
    /* an id of eight characters */
    {"12345678 EDDF FRANKFURT/MAIN   50.03    8.32   112", nullptr, 0, 0},
    /* ids that would change the forecast's address */
    {"../x EDDF FRANKFURT/MAIN      50.03    8.32   112", nullptr, 0, 0},
    {"a?b EDDF FRANKFURT/MAIN       50.03    8.32   112", nullptr, 0, 0},
    {"ID    ICAO NAME                 LAT    LON     ELEV", nullptr, 0, 0},
    {"----- ---- -------------------- -----  ------- -----", nullptr, 0, 0},
    /* no elevation: the fields shift and the "latitude" is EDDF */
    {"10637 EDDF 50.03 8.32", nullptr, 0, 0},
    {"10637 50.03 8.32 112", "10637", 50.05, 8 + 32 / 60.},
    {"8.32 112", nullptr, 0, 0},
    {"10637 EDDF 95.00 8.32 112", nullptr, 0, 0},
    {"", nullptr, 0, 0},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    const auto station = ParseMosmixStationLine(c.line);
    if (c.id == nullptr) {
      EXPECT_FALSE(station.has_value());
      continue;
    }
    ASSERT_TRUE(station.has_value());
    EXPECT_EQ(station->id, c.id);
    EXPECT_NEAR(station->location.latitude.Degrees(), c.latitude, 1e-9);
    EXPECT_NEAR(station->location.longitude.Degrees(), c.longitude, 1e-9);
  }
}

TEST(Mosmix, NearestStation)
{
  const std::vector<MosmixStation> stations{
    {"A", GeoPoint(Angle::Degrees(8), Angle::Degrees(50))},
    {"B", GeoPoint(Angle::Degrees(9), Angle::Degrees(50))},
    {"C", GeoPoint(Angle::Degrees(8), Angle::Degrees(50))},
  };
  EXPECT_EQ(FindNearestMosmixStation(stations, GeoPoint(Angle::Degrees(8.9),
                                                        Angle::Degrees(50)))->id,
            "B");
  /* equal distances: the earlier one */
  EXPECT_EQ(FindNearestMosmixStation(stations, GeoPoint(Angle::Degrees(8.1),
                                                        Angle::Degrees(50)))->id,
            "A");
  EXPECT_EQ(FindNearestMosmixStation(stations, GeoPoint::Invalid()), nullptr);
  EXPECT_EQ(FindNearestMosmixStation({}, GeoPoint(Angle::Degrees(8),
                                                  Angle::Degrees(50))),
            nullptr);
}

TEST(Mosmix, ForecastFile)
{
  struct Case {
    const char *what;
    std::string kmz;
    std::optional<double> kelvin;
  } cases[] = {
    {"the value of the 18:00 step",
     MakeKMZ(MakeKML("2026-12-19T18:00:00.000Z", " -  285.35\n  - ")), 285.35},
    {"no 18:00 step today",
     MakeKMZ(MakeKML("2026-12-20T18:00:00.000Z", " 1  285.35  3")), std::nullopt},
    {"no value at the step",
     MakeKMZ(MakeKML("2026-12-19T18:00:00.000Z", "280.1 - 281.1")), std::nullopt},
    {"the list ends before the step",
     MakeKMZ(MakeKML("2026-12-19T18:00:00.000Z", "280.1")), std::nullopt},
    {"not a number",
     MakeKMZ(MakeKML("2026-12-19T18:00:00.000Z", "280.1 2x5 281.1")), std::nullopt},
    {"an entry stored without compression",
     MakeKMZ(MakeKML("2026-12-19T18:00:00.000Z", "- 285.35 -"), false),
     std::nullopt},
    {"not a ZIP", "<kml>" + MakeKML("2026-12-19T18:00:00.000Z", "- 285.35 -"),
     std::nullopt},
    {"cut in the header", MakeKMZ(MakeKML("2026-12-19T18:00:00.000Z", "- 1 -")).substr(0, 40),
     std::nullopt},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const auto kelvin = ParseKMZ(c.kmz);
    ASSERT_EQ(kelvin.has_value(), c.kelvin.has_value());
    if (kelvin) {
      EXPECT_NEAR(*kelvin, *c.kelvin, 1e-9);
    }
  }

  /* an implausible date has no value */
  EXPECT_FALSE(ParseKMZ(MakeKMZ(MakeKML("2026-12-19T18:00:00.000Z", "- 285.35 -")),
                        BrokenDate{2026, 13, 19}).has_value());
}

TEST(Mosmix, StoredForTheDay)
{
  ProfileMap profile;
  StoreMosmixForecast(profile, TODAY, 290.5);
  EXPECT_STREQ(profile.Get("MosmixLastFetch"), "20261219");
  double value = 0;
  ASSERT_TRUE(profile.GetDouble("MosmixForecast", value));
  EXPECT_NEAR(value, 290.5, 1e-9);

  /* a day without a value is stored as 0 */
  StoreMosmixForecast(profile, BrokenDate{2026, 12, 20}, std::nullopt);
  EXPECT_STREQ(profile.Get("MosmixLastFetch"), "20261220");
  ASSERT_TRUE(profile.GetDouble("MosmixForecast", value));
  EXPECT_EQ(value, 0);

  ProfileMap untouched;
  StoreMosmixForecast(untouched, BrokenDate{2026, 0, 20}, 290.5);
  EXPECT_EQ(untouched.Get("MosmixLastFetch"), nullptr);
}

namespace {

/** $XDG_CACHE_HOME in a temporary folder. */
struct ScopedCache : TestUtil::ScopedCache {
  ScopedCache() : TestUtil::ScopedCache("mosmix-cache") {}

  std::filesystem::path Stations() const {
    return root / "Zeplor" / "mosmix" / "stations.cfg";
  }
};

constexpr const char *CATALOGUE_PATH =
  "/DE/leistungen/opendata/help/stationen/mosmix_stationskatalog.cfg";
constexpr const char *FORECAST_PATH =
  "/weather/local_forecasts/mos/MOSMIX_L/single_stations/10637/kml/MOSMIX_L_LATEST_10637.kmz";

const GeoPoint NEAR_FRANKFURT(Angle::Degrees(8.6), Angle::Degrees(50.1));

struct MosmixFetch : LoopFixture {
  ScopedCache cache;
  FakeHttpServer server;
  MosmixServers servers{server.Url(""), server.Url("")};

  MosmixFetch() {
    server.Route(CATALOGUE_PATH, Response{.body =
        "ID    ICAO NAME                 LAT    LON     ELEV\n"
        "----- ---- -------------------- -----  ------- -----\n"
        "10637 EDDF FRANKFURT/MAIN      50.03    8.32   112\n"
        "10865 EDDM MUENCHEN            48.21   11.49   446\n"});
    server.Route(FORECAST_PATH, Response{.body =
        MakeKMZ(MakeKML("2026-12-19T18:00:00.000Z", "- 285.35 -"))});
  }

  std::optional<double> Fetch(GeoPoint location = NEAR_FRANKFURT) {
    std::optional<double> result;
    auto task = [](MosmixFetch &f, GeoPoint l,
                   std::optional<double> &out) -> Co::Task<void> {
      out = co_await MosmixFetchForecastTemperature(f.curl, f.servers, l,
                                                    TODAY);
    };
    EXPECT_TRUE(RunTask(task(*this, location, result)));
    return result;
  }

  unsigned CatalogueRequests() const {
    unsigned n = 0;
    for (const auto &r : server.GetRequests())
      if (r.target.starts_with(CATALOGUE_PATH))
        ++n;
    return n;
  }

  void WriteStations(const std::string &text, std::chrono::hours age) {
    TestUtil::WriteFile(cache.Stations(), text);
    std::filesystem::last_write_time(cache.Stations(),
                                     std::filesystem::file_time_type::clock::now() - age);
  }
};

} // namespace

TEST_F(MosmixFetch, CatalogueThenNearestStationsForecast)
{
  EXPECT_NEAR(Fetch().value(), 285.35, 1e-9);
  ASSERT_EQ(CatalogueRequests(), 1u);
  EXPECT_EQ(server.GetRequests().front().target,
            std::string(CATALOGUE_PATH) + "?view=nasPublication&nn=495490");
  EXPECT_EQ(server.GetRequests().back().target, FORECAST_PATH);
  EXPECT_TRUE(std::filesystem::exists(cache.Stations()));
}

TEST_F(MosmixFetch, CatalogueKeptFor30Days)
{
  /* a cached catalogue that knows only a station of its own */
  const char *own = "10637 EDDF FRANKFURT/MAIN      50.03    8.32   112\n";

  WriteStations(own, std::chrono::hours(29 * 24));
  EXPECT_TRUE(Fetch().has_value());
  EXPECT_EQ(CatalogueRequests(), 0u);
  EXPECT_EQ(TestUtil::ReadFile(cache.Stations()), own);

  WriteStations(own, std::chrono::hours(30 * 24));
  EXPECT_TRUE(Fetch().has_value());
  EXPECT_EQ(CatalogueRequests(), 1u);
  EXPECT_NE(TestUtil::ReadFile(cache.Stations()), own);
}

TEST_F(MosmixFetch, Failures)
{
  struct Case {
    const char *what;
    std::function<void(MosmixFetch &)> setup;
    GeoPoint location;
    const char *message;
  } cases[] = {
    {"no position", {}, GeoPoint::Invalid(),
     "No position to look up a station for"},
    {"an unreadable catalogue", [](MosmixFetch &f) {
       f.server.Route(CATALOGUE_PATH, Response{.body = "<html>moved</html>\n"});
     }, NEAR_FRANKFURT, "The station catalogue could not be read"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.setup)
      c.setup(*this);
    try {
      Fetch(c.location);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  /* the unreadable copy is not kept for 30 days */
  EXPECT_FALSE(std::filesystem::exists(cache.Stations()));

  /* an HTTP error fails the fetch */
  server.Route(CATALOGUE_PATH, Response{.status = 404, .body = "gone"});
  EXPECT_THROW(Fetch(), std::exception);
}
