#include "NOTAMTestUtil.hpp"
#include "NOTAM/NOTAMCache.hpp"
#include "NOTAM/NOTAMClient.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

using namespace NOTAMTest;
namespace json = boost::json;

namespace {

const GeoPoint zurich = GeoPoint::FromDegrees(8.5, 47.25);
const char *const url = "http://127.0.0.1:9/notam.php";

std::int64_t
Now()
{
  return std::chrono::duration_cast<std::chrono::seconds>(
    std::chrono::system_clock::now().time_since_epoch()).count();
}

struct NOTAMCacheTest : DataFixture {
  fs::path Target() const {
    return temp.cache / "notams.json";
  }

  void Save(const std::string &payload, const NOTAMCache::CommitCheck &check = {}) {
    NOTAMCache::SaveToFile(NOTAMCache::GetWritePath(), json::parse(payload),
                           zurich, 50, 30, url, check);
  }
};

} // namespace

TEST_F(NOTAMCacheTest, FileLayout)
{
  Save(Payload({Feature("A1")}));
  EXPECT_EQ(fs::path(NOTAMCache::GetWritePath().c_str()), Target());

  const std::string text = TestUtil::ReadFile(Target());
  /* compact, and the members in their order */
  EXPECT_EQ(text.find_first_of(" \n"), text.npos);
  const auto o = json::parse(text).as_object();
  std::vector<std::string> keys;
  for (const auto &m : o)
    keys.emplace_back(m.key());
  EXPECT_EQ(keys, (std::vector<std::string>{
        "zeplor_timestamp", "zeplor_location_lat", "zeplor_location_lon",
        "zeplor_radius_km", "zeplor_refresh_interval_min", "api_base_url", "api"}));
  EXPECT_EQ(text.rfind(R"({"zeplor_timestamp":)", 0), 0u);
  EXPECT_NE(text.find(R"("zeplor_location_lat":4.725E1,"zeplor_location_lon":8.5E0,)"
                      R"("zeplor_radius_km":50,"zeplor_refresh_interval_min":30,)"),
            text.npos) << text;
  EXPECT_NEAR(double(o.at("zeplor_timestamp").as_int64()), double(Now()), 5);
  EXPECT_EQ(o.at("api"), json::parse(Payload({Feature("A1")})));
  EXPECT_EQ(temp.Logged("NOTAM: Saved " + std::to_string(text.size()) +
                        " bytes of NOTAM cache"), 1u);

  /* and back */
  std::vector<NOTAM> notams;
  GeoPoint location = GeoPoint::Invalid();
  std::uint32_t radius = 0;
  std::string base;
  json::value api;
  std::int64_t timestamp = 0;
  ASSERT_TRUE(NOTAMCache::LoadNOTAMsFromFile(notams, &location, &radius, &base,
                                             &api, &timestamp));
  ASSERT_EQ(notams.size(), 1u);
  EXPECT_EQ(notams[0].id, "A1");
  EXPECT_EQ(location, zurich);
  EXPECT_EQ(radius, 50u);
  EXPECT_EQ(base, url);
  EXPECT_EQ(api, o.at("api"));
  EXPECT_EQ(timestamp, o.at("zeplor_timestamp").as_int64());

  const auto metadata = NOTAMCache::LoadMetadataFromFile(Target().c_str());
  ASSERT_TRUE(metadata.has_value());
  EXPECT_TRUE(metadata->valid);
}

TEST_F(NOTAMCacheTest, RefusedCommitKeepsTheOldFile)
{
  Save(Payload({Feature("A1")}));
  const std::string old = TestUtil::ReadFile(Target());

  bool asked = false;
  try {
    Save(Payload({Feature("A2")}), [&]{ asked = true; return false; });
    FAIL() << "no exception";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "stale NOTAM cache generation before commit");
  }
  EXPECT_TRUE(asked);
  EXPECT_EQ(TestUtil::ReadFile(Target()), old);
  /* no temporary file is left beside it */
  std::size_t files = 0;
  for ([[maybe_unused]] const auto &e : fs::directory_iterator(temp.cache))
    ++files;
  EXPECT_EQ(files, 1u);

  Save(Payload({Feature("A2")}), []{ return true; });
  EXPECT_NE(TestUtil::ReadFile(Target()).find("\"A2\""), std::string::npos);

  /* what cannot be read back is not written */
  const auto path = NOTAMCache::GetWritePath();
  const json::value api = json::parse(Payload({}));
  EXPECT_THROW(NOTAMCache::SaveToFile(path, api, GeoPoint::Invalid(), 50, 30, url),
               std::invalid_argument);
  EXPECT_THROW(NOTAMCache::SaveToFile(path, api, GeoPoint::FromDegrees(8, 100), 50, 30, url),
               std::invalid_argument);
  EXPECT_THROW(NOTAMCache::SaveToFile(path, api, zurich, 50, 30, ""), std::invalid_argument);
  EXPECT_THROW(NOTAMCache::SaveToFile(path, api, zurich, 50, 30, nullptr), std::invalid_argument);
  EXPECT_NE(TestUtil::ReadFile(Target()).find("\"A2\""), std::string::npos);
}

TEST_F(NOTAMCacheTest, Metadata)
{
  const std::string api = R"("api":)" + Payload({Feature("A1")});
  struct Case {
    const char *what;
    std::string members;
    bool valid;
    bool location_known = true;
  } cases[] = {
    {"complete", R"("zeplor_timestamp":1796113800,"zeplor_location_lat":47.25,)"
                 R"("zeplor_location_lon":8.5,"zeplor_radius_km":50,"api_base_url":"u")", true},
    {"floating numbers", R"("zeplor_timestamp":1796113800.9,"zeplor_location_lat":47,)"
                         R"("zeplor_location_lon":8,"zeplor_radius_km":50.5,"api_base_url":"u")", true},
    {"latitude 95", R"("zeplor_timestamp":1796113800,"zeplor_location_lat":95,)"
                    R"("zeplor_location_lon":8.5,"zeplor_radius_km":50,"api_base_url":"u")", false, false},
    {"no longitude", R"("zeplor_timestamp":1796113800,"zeplor_location_lat":47,)"
                     R"("zeplor_radius_km":50,"api_base_url":"u")", false, false},
    {"no address", R"("zeplor_timestamp":1796113800,"zeplor_location_lat":47.25,)"
                   R"("zeplor_location_lon":8.5,"zeplor_radius_km":50)", false},
    {"empty address", R"("zeplor_timestamp":1796113800,"zeplor_location_lat":47.25,)"
                      R"("zeplor_location_lon":8.5,"zeplor_radius_km":50,"api_base_url":"")", false},
    {"time 2^63", R"("zeplor_timestamp":9.223372036854775808E18,"zeplor_location_lat":47.25,)"
                  R"("zeplor_location_lon":8.5,"zeplor_radius_km":50,"api_base_url":"u")", false},
    {"radius as text", R"("zeplor_timestamp":1796113800,"zeplor_location_lat":47.25,)"
                       R"("zeplor_location_lon":8.5,"zeplor_radius_km":"50","api_base_url":"u")", false},
    {"negative radius", R"("zeplor_timestamp":1796113800,"zeplor_location_lat":47.25,)"
                        R"("zeplor_location_lon":8.5,"zeplor_radius_km":-1,"api_base_url":"u")", false},
  };

  for (const auto &c : cases) {
    const std::string text = "{" + c.members + "," + api + "}";
    TestUtil::WriteFile(Target(), text);

    const auto m = NOTAMCache::ExtractMetadata(json::parse(text).as_object());
    EXPECT_EQ(m.valid, c.valid) << c.what;
    EXPECT_EQ(m.location.IsValid(), c.location_known) << c.what;
    EXPECT_EQ(NOTAMCache::LoadMetadataFromFile(Target().c_str()).has_value(), c.valid) << c.what;

    /* the payload loads whatever the metadata */
    NOTAMCacheBundle bundle;
    EXPECT_TRUE(NOTAMCache::LoadBundle(Target().c_str(), bundle)) << c.what;
    EXPECT_EQ(bundle.notams.size(), 1u) << c.what;
    EXPECT_EQ(bundle.metadata.valid, c.valid) << c.what;

    NOTAMSettings settings;
    settings.SetDefaults();
    settings.api_base_url = "u";
    EXPECT_TRUE(m.IsExpired(settings, zurich, 1796113800) != c.valid) << c.what;
  }

  const auto m = NOTAMCache::ExtractMetadata(json::parse(
    R"({"zeplor_timestamp":1796113800.9,"zeplor_radius_km":50.5})").as_object());
  EXPECT_EQ(m.timestamp, 1796113800);
  EXPECT_EQ(m.radius_km, 50u);
}

TEST_F(NOTAMCacheTest, BrokenFiles)
{
  struct Case {
    std::string text;
    const char *log;
  } cases[] = {
    {R"({"api":{"totalCount":0}})", "NOTAM: LoadBundle invalid api payload"},
    {R"({"zeplor_timestamp":1})", "NOTAM: LoadBundle missing api payload"},
    {R"([1])", "NOTAM: LoadBundle failed to load or parse file"},
    {R"({"api":{"items":[)", "NOTAM: LoadBundle failed to load or parse file"},
    {R"({"api":{"items":[1]}})", "NOTAM: LoadBundle parse error: All NOTAM items failed to parse: NOTAM item is not an object"},
  };

  for (const auto &c : cases) {
    TestUtil::WriteFile(Target(), c.text);
    const auto before = temp.Logged(c.log);
    NOTAMCacheBundle bundle;
    EXPECT_FALSE(NOTAMCache::LoadBundle(Target().c_str(), bundle)) << c.text;
    EXPECT_EQ(temp.Logged(c.log), before + 1) << c.text;

    std::vector<NOTAM> notams(1);
    GeoPoint location = zurich;
    EXPECT_FALSE(NOTAMCache::LoadNOTAMsFromFile(notams, &location)) << c.text;
    EXPECT_EQ(notams.size(), 1u);
    EXPECT_EQ(location, zurich);
  }
  EXPECT_GE(temp.Logged("NOTAM: Failed to load cache " + Target().string() + ": "), 2u);

  fs::remove(Target());
  std::vector<NOTAM> notams;
  EXPECT_FALSE(NOTAMCache::LoadNOTAMsFromFile(notams));
  EXPECT_EQ(temp.Logged("NOTAM: LoadNOTAMsFromFile attempting to load cache"), 6u);
}

TEST_F(NOTAMCacheTest, ReadLocations)
{
  const auto in_cache = Target();
  const auto in_data_cache = temp.data / "cache" / "notams.json";
  const auto in_data = temp.data / "notams.json";

  /* nothing anywhere: the cache folder's path, which is created */
  fs::remove_all(temp.cache);
  EXPECT_EQ(fs::path(NOTAMCache::GetReadPath().c_str()), in_cache);
  EXPECT_TRUE(fs::is_directory(temp.cache));

  TestUtil::WriteFile(in_data, "{}");
  EXPECT_EQ(fs::path(NOTAMCache::GetReadPath().c_str()), in_data);
  TestUtil::WriteFile(in_data_cache, "{}");
  EXPECT_EQ(fs::path(NOTAMCache::GetReadPath().c_str()), in_data_cache);
  TestUtil::WriteFile(in_cache, "{}");
  EXPECT_EQ(fs::path(NOTAMCache::GetReadPath().c_str()), in_cache);

  /* a folder of that name is no file */
  fs::remove(in_cache);
  fs::create_directory(in_cache);
  EXPECT_EQ(fs::path(NOTAMCache::GetReadPath().c_str()), in_data_cache);
}

TEST(NOTAMCacheExpiry, Rules)
{
  NOTAMSettings settings;
  settings.SetDefaults();
  settings.api_base_url = "u";
  settings.refresh_interval_min = 30;

  const std::int64_t now = 1796113800;
  CacheMetadata fresh;
  fresh.timestamp = now - 1800;
  fresh.location = zurich;
  fresh.radius_km = 50;
  fresh.api_base_url = "u";
  fresh.valid = true;

  /* 50.1 km north of Zurich */
  const GeoPoint far = GeoPoint::FromDegrees(8.5, 47.25 + 50100. / 111200.);
  ASSERT_GT(zurich.EllipsoidDistance(far), 50000);
  const GeoPoint near = GeoPoint::FromDegrees(8.5, 47.25 + 49000. / 111200.);
  ASSERT_LT(zurich.EllipsoidDistance(near), 50000);

  struct Case {
    const char *what;
    void (*change)(CacheMetadata &, NOTAMSettings &);
    GeoPoint position;
    bool expired;
  } cases[] = {
    {"1800 s old", [](CacheMetadata &, NOTAMSettings &){}, zurich, false},
    {"1801 s old", [](CacheMetadata &m, NOTAMSettings &){ --m.timestamp; }, zurich, true},
    {"interval 0 never ages", [](CacheMetadata &m, NOTAMSettings &s){
        m.timestamp = 1; s.refresh_interval_min = 0; }, zurich, false},
    {"saved in the future", [](CacheMetadata &m, NOTAMSettings &){
        m.timestamp = 1796113800 + 3600; }, zurich, true},
    {"no time", [](CacheMetadata &m, NOTAMSettings &s){
        m.timestamp = 0; s.refresh_interval_min = 0; }, zurich, true},
    {"no place", [](CacheMetadata &m, NOTAMSettings &){ m.location.SetInvalid(); }, zurich, true},
    {"no radius", [](CacheMetadata &m, NOTAMSettings &){ m.radius_km = 0; }, zurich, true},
    {"other radius", [](CacheMetadata &, NOTAMSettings &s){ s.radius_km = 60; }, zurich, true},
    {"other address", [](CacheMetadata &, NOTAMSettings &s){ s.api_base_url = "u2"; }, zurich, true},
    {"moved beyond the radius", [](CacheMetadata &, NOTAMSettings &){}, far, true},
    {"moved within the radius", [](CacheMetadata &, NOTAMSettings &){}, near, false},
    {"position unknown", [](CacheMetadata &, NOTAMSettings &){}, GeoPoint::Invalid(), false},
  };

  for (const auto &c : cases) {
    CacheMetadata m = fresh;
    NOTAMSettings s = settings;
    c.change(m, s);
    EXPECT_EQ(m.IsExpired(s, c.position, now), c.expired) << c.what;
  }

  /* the clock's own version */
  CacheMetadata recent = fresh;
  recent.timestamp = Now() - 60;
  EXPECT_FALSE(recent.IsExpired(settings, zurich));
  recent.timestamp = Now() - 3600;
  EXPECT_TRUE(recent.IsExpired(settings, zurich));
}
