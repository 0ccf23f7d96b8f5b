#include "NOTAMTestUtil.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "NOTAM/NOTAMClient.hpp"
#include "NOTAM/NOTAMCache.hpp"
#include "NOTAM/Delta.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

using namespace NOTAMTest;
using namespace NetTest;

namespace {

const GeoPoint zurich = GeoPoint::FromDegrees(8.5, 47.25);

Co::Task<void>
FetchInto(CurlGlobal &curl, const NOTAMSettings &settings, GeoPoint location,
          const KnownNOTAMMap *known, NOTAMClient::NOTAMResponse &out)
{
  QuietProgress progress;
  out = co_await NOTAMClient::CoFetch(curl, settings, location, progress, known);
}

struct NOTAMFetch : LoopFixture {
  TempData temp;
  FakeHttpServer server;
  NOTAMSettings settings;

  NOTAMFetch() {
    settings.SetDefaults();
    settings.api_base_url = server.Url("/notam.php");
    server.Route("/notam.php", {.headers = {{"Content-Type", "application/json"}},
                                .body = Payload({Feature("A1"), Feature("A2")})});
  }

  /** The fetch's error; empty on success. */
  std::string Fetch(NOTAMClient::NOTAMResponse &response,
                    const KnownNOTAMMap *known = nullptr,
                    GeoPoint location = zurich) {
    try {
      if (!RunTask(FetchInto(curl, settings, location, known, response)))
        return "time-out";
      return {};
    } catch (const std::exception &e) {
      return e.what();
    }
  }

  /** The query of the last request. */
  std::string LastQuery() const {
    const std::string target = server.LastRequest().target;
    const auto q = target.find('?');
    return q == target.npos ? std::string{} : target.substr(q + 1);
  }
};

} // namespace

TEST_F(NOTAMFetch, RequestURL)
{
  struct Case {
    std::string base;
    unsigned radius_km;
    std::string target;
  } cases[] = {
    {server.Url("/notam.php"), 50,
     "/notam.php?locationLongitude=8.5&locationLatitude=47.25&locationRadius=27.00"},
    {server.Url("/notam.php?key=k1"), 50,
     "/notam.php?key=k1&locationLongitude=8.5&locationLatitude=47.25&locationRadius=27.00"},
    {server.Url("/notam.php?"), 184,
     "/notam.php?locationLongitude=8.5&locationLatitude=47.25&locationRadius=99.35"},
    {server.Url("/notam.php?key=k1&"), 185,
     "/notam.php?key=k1&locationLongitude=8.5&locationLatitude=47.25&locationRadius=99.89"},
    {server.Url("/notam.php"), 500,
     "/notam.php?locationLongitude=8.5&locationLatitude=47.25&locationRadius=99.89"},
  };

  for (const auto &c : cases) {
    settings.api_base_url = c.base;
    settings.radius_km = c.radius_km;
    NOTAMClient::NOTAMResponse r;
    ASSERT_EQ(Fetch(r), "") << c.base;
    EXPECT_EQ(server.LastRequest().method, "GET");
    EXPECT_EQ(server.LastRequest().target, c.target);
    EXPECT_EQ(r.notams.size(), 2u);
  }
  /* the clamp is logged for the two radii above 184 km only */
  EXPECT_EQ(temp.Logged("NOTAM: Requested radius 99.9 NM clamped to 99.9 NM"), 1u);
  EXPECT_EQ(temp.Logged("NOTAM: Requested radius 270.0 NM clamped to 99.9 NM"), 1u);
  EXPECT_EQ(temp.Logged("clamped"), 2u);

  /* west and south keep their signs; shortest exact digits */
  EXPECT_EQ(NOTAMClient::BuildRequestURL("http://h/n.php",
                                         GeoPoint::FromDegrees(-0.1, -33.875), 10),
            "http://h/n.php?locationLongitude=-0.1&locationLatitude=-33.875&locationRadius=5.40");
}

TEST_F(NOTAMFetch, KnownMapMakesAPostOnlyWithVersions)
{
  NOTAMClient::NOTAMResponse r;

  /* entries without a version ask for nothing: a full GET */
  const KnownNOTAMMap unversioned{{"A1", ""}, {"A2", ""}};
  ASSERT_EQ(Fetch(r, &unversioned), "");
  EXPECT_EQ(server.LastRequest().method, "GET");
  EXPECT_EQ(server.LastRequest().body, "");

  const KnownNOTAMMap known{{"A1", "2026-12-01T10:00:00Z"}, {"A2", ""}, {"", "x"}};
  ASSERT_EQ(Fetch(r, &known), "");
  const auto request = server.LastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, R"({"known":{"A1":"2026-12-01T10:00:00Z"}})");
  EXPECT_EQ(request.Header("Content-Type"), "application/json");
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
  EXPECT_EQ(request.target.find("/notam.php?locationLongitude="), 0u);
}

TEST_F(NOTAMFetch, Failures)
{
  NOTAMClient::NOTAMResponse r;

  server.Route("/304", {.status = 304});
  server.Route("/500", {.status = 500, .body = "oops"});
  server.Route("/garbage", {.body = "{\"items\":["});
  server.Route("/delta-without-flag", {.body = "{\"removedIds\":[]}"});

  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
    {"/304", "Failed to fetch NOTAMs: HTTP 304"},
    {"/500", "Failed to fetch NOTAMs: HTTP 500"},
    {"/delta-without-flag", "Invalid NOTAM response: missing items array"},
  };
  for (const auto &c : cases) {
    settings.api_base_url = server.Url(c.path);
    EXPECT_EQ(Fetch(r), c.error) << c.path;
  }
  EXPECT_EQ(temp.Logged("NOTAM: HTTP 500 with 4 response bytes"), 1u);

  settings.api_base_url = server.Url("/garbage");
  EXPECT_NE(Fetch(r), "");

  /* no address, no position: no request at all */
  const auto before = server.CountRequests();
  settings.SetDefaults();
  EXPECT_STREQ(NOTAMSettings::DEFAULT_API_BASE_URL, "");
  EXPECT_EQ(Fetch(r), "NOTAM API base URL is empty");
  settings.api_base_url = "";
  EXPECT_EQ(Fetch(r), "NOTAM API base URL is empty");
  EXPECT_EQ(temp.Logged("NOTAM: API base URL is empty"), 2u);
  settings.api_base_url = server.Url("/notam.php");
  EXPECT_EQ(Fetch(r, nullptr, GeoPoint::Invalid()), "NOTAM request location is invalid");
  EXPECT_EQ(Fetch(r, nullptr, GeoPoint(Angle::Zero(), Angle::Radians(std::nan("")))),
            "NOTAM request location is invalid");
  EXPECT_EQ(Fetch(r, nullptr, GeoPoint(Angle::Radians(std::nan("")), Angle::Zero())),
            "NOTAM request location is invalid");
  EXPECT_EQ(Fetch(r, nullptr, GeoPoint::FromDegrees(8, 120)),
            "NOTAM request location is invalid");
  EXPECT_EQ(server.CountRequests(), before);
}

TEST_F(NOTAMFetch, FullThenDelta)
{
  NOTAMClient::NOTAMResponse full;
  ASSERT_EQ(Fetch(full), "");
  ASSERT_EQ(full.notams.size(), 2u);
  EXPECT_FALSE(full.delta);

  /* the server answers the known ids with a delta: A1 changed, A2 gone,
     A3 new */
  server.Route("/notam.php", [](const FakeHttpServer::Request &request) {
    FakeHttpServer::Response response;
    const auto body = boost::json::parse(request.body);
    if (request.method != "POST" || !body.as_object().at("known").as_object().contains("A2")) {
      response.status = 400;
      return response;
    }
    response.body = R"({"delta":true,"removedIds":["A2"],"items":[)" +
      Feature("A1", "", R"({"type":"Point","coordinates":[8.6,47.3]})",
              "2026-12-02T10:00:00Z") + "," + Feature("A3") + "]}";
    return response;
  });

  const auto known = BuildKnownNotamIds(full.notams);
  NOTAMClient::NOTAMResponse delta;
  ASSERT_EQ(Fetch(delta, &known), "");
  EXPECT_TRUE(delta.delta);

  auto payload = full.api_payload;
  auto notams = full.notams;
  ASSERT_TRUE(NOTAMDelta::ApplyDeltaToApi(payload, delta.api_payload, delta.removed_ids));
  NOTAMDelta::ApplyDeltaToNOTAMs(notams, delta, delta.removed_ids);

  ASSERT_EQ(notams.size(), 2u);
  EXPECT_EQ(notams[0].id, "A1");
  EXPECT_EQ(notams[0].last_updated, "2026-12-02T10:00:00Z");
  EXPECT_EQ(notams[1].id, "A3");

  /* the merged payload parses to the same list */
  const auto reparsed = NOTAMClient::ParseNOTAMGeoJSON(payload);
  ASSERT_EQ(reparsed.size(), 2u);
  EXPECT_EQ(reparsed[0].last_updated, "2026-12-02T10:00:00Z");
  EXPECT_EQ(payload.as_object().at("totalCount").as_uint64(), 2u);

  /* kept in the cache file and read back as the next start would */
  NOTAMCache::SaveToFile(NOTAMCache::GetWritePath(), payload, zurich,
                         settings.radius_km, settings.refresh_interval_min,
                         settings.api_base_url.c_str());
  EXPECT_TRUE(fs::is_regular_file(temp.cache / "notams.json"));
  std::vector<NOTAM> cached;
  boost::json::value cached_api;
  ASSERT_TRUE(NOTAMCache::LoadNOTAMsFromFile(cached, nullptr, nullptr, nullptr,
                                             &cached_api));
  EXPECT_EQ(cached_api, payload);
  ASSERT_EQ(cached.size(), 2u);
  EXPECT_EQ(cached[0].last_updated, "2026-12-02T10:00:00Z");
  EXPECT_EQ(cached[1].id, "A3");
  const auto metadata = NOTAMCache::LoadMetadataFromFile(NOTAMCache::GetReadPath());
  ASSERT_TRUE(metadata.has_value());
  EXPECT_FALSE(metadata->IsExpired(settings, zurich));
}
