#include "WeatherForecasts/SkySight/Http.hpp"
#include "WeatherForecasts/SkySight/ApiSettingsLoader.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "WeatherForecasts/SkySight/Errors.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"

#include <boost/json/serialize.hpp>

#include <filesystem>

using namespace NetTest;
using TestUtil::ReadFile;
using TestUtil::TempDir;
using TestUtil::WriteFile;

namespace {

struct SkySightHttp : LoopFixture {
  FakeHttpServer server;
  SkySight::ApiSettings settings;

  SkySightHttp() {
    settings.base_url = server.Url("/api");
  }

  /** Runs @p task and returns its value; rethrows its failure. */
  template<typename T>
  T Run(Co::Task<T> task) {
    std::optional<T> result;
    auto wrapper = [](Co::Task<T> t, std::optional<T> &out) -> Co::Task<void> {
      out = co_await t;
    };
    EXPECT_TRUE(RunTask(wrapper(std::move(task), result)));
    return std::move(*result);
  }

  boost::json::value Get(std::string_view endpoint, std::string key = "k") {
    return Run(SkySight::JsonRequestTask(curl, settings,
                                         SkySight::BuildApiUrl(settings, endpoint),
                                         std::move(key)));
  }
};

} // namespace

TEST(SkySightHttpParse, RetryAfter)
{
  constexpr std::int64_t T = 1780272000;
  struct Case {
    std::vector<std::string> values;
    std::int64_t expected;
  };
  const Case cases[] = {
    {{"120"}, T + 120},
    {{"0"}, T},
    {{}, 0},
    {{"soon"}, 0},
    /* a date in the past is skipped for the next header */
    {{"Wed, 21 Oct 2015 07:28:00 GMT", "30"}, T + 30},
    {{"Tue, 02 Jun 2026 00:00:00 GMT"}, T + 86400},
    {{"99999999999999999999999"}, 0},
  };
  for (const auto &c : cases) {
    Curl::Headers headers;
    for (const auto &v : c.values)
      headers.emplace("retry-after", v);
    EXPECT_EQ(SkySight::ParseRetryAfter(headers, T), c.expected)
      << (c.values.empty() ? "" : c.values.front());
  }

  /* a huge delay saturates */
  Curl::Headers headers{{"retry-after", "18446744073709551615"}};
  EXPECT_EQ(SkySight::ParseRetryAfter(headers, T),
            std::numeric_limits<std::int64_t>::max());
}

TEST(SkySightHttpParse, JsonAndUrls)
{
  EXPECT_EQ(SkySight::ParseJsonResponse("[1,2]", "SkySight request").as_array().size(), 2u);
  try {
    SkySight::ParseJsonResponse("[1,]", "SkySight request");
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_TRUE(std::string{e.what()}.starts_with("SkySight request returned invalid JSON: "));
  }
  EXPECT_THROW(SkySight::ParseJsonResponse(std::string(33, '[') + std::string(33, ']'), "x"),
               std::runtime_error);

  EXPECT_EQ(SkySight::MakeLoginBody("pilot", ""),
            R"({"username":"pilot","password":"","device_type":"Zeplor","device_serial":0})");

  SkySight::ApiSettings s;
  s.base_url = "https://api.example.org/api";
  EXPECT_EQ(SkySight::BuildApiUrl(s, ""), "https://api.example.org/api");
  EXPECT_EQ(SkySight::BuildApiUrl(s, "layers?region_id=EUROPE"),
            "https://api.example.org/api/layers?region_id=EUROPE");

  struct Case {
    const char *url;
    bool key;
  };
  const Case cases[] = {
    {"https://api.example.org/api/data", true},
    {"https://API.example.org:443/x", true},
    {"https://api.example.org:8443/x", false},
    {"http://api.example.org/api/data", false},
    {"https://files.example.org/a.zip", false},
    {"https://api.example.org.evil.net/a", false},
    {"https://evil.net/?https://api.example.org/api", false},
    {"not a url", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SkySight::MayReceiveApiKey(s, c.url), c.key) << c.url;

  /* plain http only to a loop-back API */
  s.base_url = "http://10.0.0.1:8080/api";
  EXPECT_FALSE(SkySight::MayReceiveApiKey(s, "http://10.0.0.1:8080/api/x"));
  s.base_url = "http://127.0.0.1:8080/api";
  EXPECT_TRUE(SkySight::MayReceiveApiKey(s, "http://127.0.0.1:8080/api/x"));
}

TEST_F(SkySightHttp, LoginRequest)
{
  TestUtil::LogWatch log;
  settings.user_agent = "Zeplor v1.0-PC~git#abc";
  server.Route("/api/auth", {.body = R"({"key":"SECRETKEY","valid_until":99})"});

  const auto reply = Run(SkySight::LoginTask(curl, settings, "pilot", "pw-Secret1"));
  EXPECT_EQ(reply.as_object().at("key").as_string(), "SECRETKEY");

  const auto r = server.LastRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/api/auth");
  EXPECT_EQ(r.body, R"({"username":"pilot","password":"pw-Secret1","device_type":"Zeplor","device_serial":0})");
  EXPECT_EQ(r.Header("X-API-Key"), "Mivrak");
  EXPECT_EQ(r.Header("User-Agent"), "Zeplor v1.0-PC~git#abc");
  EXPECT_EQ(r.Header("Content-Type"), "application/json");

  /* the client key is a setting */
  settings.client_key = "Other1";
  Run(SkySight::LoginTask(curl, settings, "pilot", "pw-Secret1"));
  EXPECT_EQ(server.LastRequest().Header("X-API-Key"), "Other1");

  /* a refused login */
  server.Route("/api/auth", {.status = 403, .body = "{}"});
  try {
    Run(SkySight::LoginTask(curl, settings, "pilot", "pw-Secret1"));
    FAIL();
  } catch (const HttpStatusError &e) {
    EXPECT_EQ(e.GetStatus(), 403u);
    EXPECT_EQ(std::string{e.what()}, "SkySight HTTP request failed");
  }

  EXPECT_EQ(log.Count("pw-Secret1"), 0u);
  EXPECT_EQ(log.Count("SECRETKEY"), 0u);
}

TEST_F(SkySightHttp, StatusAndLimits)
{
  struct Case {
    unsigned status;
    bool ok;
  };
  for (const Case c : {Case{200, true}, Case{201, true}, Case{204, false},
                       Case{304, false}, Case{429, false}, Case{500, false}}) {
    server.Route("/api/regions", {.status = c.status,
                                  .headers = {{"Retry-After", "120"}},
                                  .body = c.status == 204 || c.status == 304 ? "" : "[]"});
    if (c.ok) {
      EXPECT_TRUE(Get("regions").is_array()) << c.status;
      continue;
    }
    try {
      Get("regions");
      ADD_FAILURE() << c.status;
    } catch (const HttpStatusError &e) {
      EXPECT_EQ(e.GetStatus(), c.status);
      EXPECT_GT(e.GetRetryAfter(), 0);
    }
  }

  /* a JSON string of exactly the limit passes, one byte more fails */
  std::string body = "\"" + std::string(SkySight::JSON_BODY_LIMIT - 2, 'a') + "\"";
  server.Route("/api/big", {.body = body});
  EXPECT_EQ(Get("big").as_string().size(), SkySight::JSON_BODY_LIMIT - 2);

  body.insert(1, "a");
  server.Route("/api/big", {.body = body});
  try {
    Get("big");
    FAIL();
  } catch (const SkySight::ResourceLimitError &e) {
    EXPECT_STREQ(e.what(), "SkySight response exceeds its size limit");
  }

  server.Route("/api/bad", {.body = "{"});
  EXPECT_THROW(Get("bad"), std::runtime_error);
}

TEST_F(SkySightHttp, KeyHeaders)
{
  settings.user_agent = "Zeplor v1.0-PC~git#abc";
  server.Route("/api/layers", {.body = "[]"});

  Get("layers?region_id=EUROPE", "KEY123");
  auto r = server.LastRequest();
  EXPECT_EQ(r.target, "/api/layers?region_id=EUROPE");
  EXPECT_EQ(r.Header("X-API-Key"), "KEY123");
  EXPECT_EQ(r.Header("User-Agent"), "Zeplor v1.0-PC~git#abc");

  /* no key: neither the key header nor the own user agent */
  Get("layers", "");
  r = server.LastRequest();
  EXPECT_EQ(r.Header("X-API-Key"), "");
  EXPECT_EQ(r.Header("User-Agent"), Curl::GetUserAgent());

  /* a forecast link on another host (here: port) never gets the key */
  FakeHttpServer other;
  other.Route("/a.zip", {.body = "PK"});
  TempDir dir{"skysight-http"};
  const auto path = AllocatedPath::FromUTF8((dir / "a.zip").string());
  Run(SkySight::DownloadFileTask(curl, settings, other.Url("/a.zip"), path.Clone(),
                                 "KEY123", SkySight::FORECAST_BODY_LIMIT,
                                 SkySight::FORECAST_TIME_LIMIT, false));
  EXPECT_EQ(other.LastRequest().Header("X-API-Key"), "");
  EXPECT_EQ(ReadFile(dir / "a.zip"), "PK");
}

TEST_F(SkySightHttp, DownloadFile)
{
  TestUtil::LogWatch log;
  TempDir dir{"skysight-http"};
  const auto target = dir / "EUROPE-w-2026-06-01-1200.zip";
  const auto path = AllocatedPath::FromUTF8(target.string());

  server.Route("/api/file", {.headers = {{"Content-Type", "application/zip"}},
                             .body = "new content"});
  const auto result = Run(SkySight::DownloadFileTask(curl, settings, server.Url("/api/file"),
                                                     path.Clone(), "K", 100, 60, true));
  EXPECT_EQ(result, Path(path));
  EXPECT_EQ(ReadFile(target), "new content");
  EXPECT_EQ(server.LastRequest().Header("X-API-Key"), "K");
  EXPECT_EQ(log.Count("SkySight live tile: HTTP 200 content type 'application/zip'"), 1u);
  EXPECT_EQ(log.Count("SkySight live tile: response completed"), 1u);

  /* failures leave the old file and no temporary */
  struct Case {
    FakeHttpServer::Response response;
    std::uint64_t limit;
  };
  const Case cases[] = {
    {{.status = 404, .body = "missing"}, 100},
    {{.body = "far too long for the limit"}, 10},
    {{.body = "0123456789", .mode = FakeHttpServer::Mode::CLOSE_MID_BODY}, 100},
  };
  for (const auto &c : cases) {
    server.Route("/api/file", c.response);
    EXPECT_ANY_THROW(Run(SkySight::DownloadFileTask(curl, settings, server.Url("/api/file"),
                                                    path.Clone(), "K", c.limit, 60, false)));
    EXPECT_EQ(ReadFile(target), "new content");
    for (const auto &e : std::filesystem::directory_iterator(dir.Get()))
      EXPECT_FALSE(e.path().string().ends_with(".tmp")) << e.path();
  }

  /* an unwritable cache fails before anything is sent */
  const auto before = server.CountRequests();
  EXPECT_ANY_THROW(Run(SkySight::DownloadFileTask(curl, settings, server.Url("/api/file"),
                                                  AllocatedPath::FromUTF8((dir / "no/such/x.zip").string()),
                                                  "K", 100, 60, false)));
  EXPECT_EQ(server.CountRequests(), before);
}

TEST(SkySightHttpParse, SettingsFromTheProfile)
{
  ProfileMap map;
  SkySight::ApiSettings s;
  SkySight::LoadApiSettings(map, s);
  EXPECT_EQ(s.base_url, "https://skysight.io/api");
  EXPECT_EQ(s.client_key, "Mivrak");

  map.Set("SkySightApiUrl", "http://127.0.0.1:8080/api");
  map.Set("SkySightClientKey", "Other1");
  SkySight::LoadApiSettings(map, s);
  EXPECT_EQ(s.base_url, "http://127.0.0.1:8080/api");
  EXPECT_EQ(s.client_key, "Other1");

  map.Set("SkySightClientKey", "");
  SkySight::ApiSettings d;
  SkySight::LoadApiSettings(map, d);
  EXPECT_EQ(d.client_key, "Mivrak");
}

TEST_F(SkySightHttp, SlowTransfersAbort)
{
  TempDir dir{"skysight-http"};
  const auto path = AllocatedPath::FromUTF8((dir / "slow.jpg").string());

  struct Case {
    const char *name;
    FakeHttpServer::Response response;
    long low_speed_time, time_limit;
  };
  const Case cases[] = {
    /* 20 bytes/s: below 128 bytes/s for the (shortened) low-speed time */
    {"low speed", {.body = std::string(200, 'x'), .mode = FakeHttpServer::Mode::SLOW_DRIP,
                   .drip_size = 1, .drip_interval = 50ms}, 1, 60},
    /* fast enough, but longer than the total time limit */
    {"time limit", {.body = std::string(20000, 'x'), .mode = FakeHttpServer::Mode::SLOW_DRIP,
                    .drip_size = 400, .drip_interval = 100ms}, 60, 1},
  };
  for (const auto &c : cases) {
    server.Route("/api/slow", c.response);
    settings.low_speed_time = c.low_speed_time;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_ANY_THROW(Run(SkySight::DownloadFileTask(curl, settings, server.Url("/api/slow"),
                                                    path.Clone(), "", 1 << 20,
                                                    c.time_limit, false))) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "slow.jpg")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "slow.jpg.tmp")) << c.name;
  }
}

TEST(SkySightHttpParse, UnresolvableHost)
{
  auto ep = [](auto e){ return std::make_exception_ptr(e); };
  EXPECT_TRUE(SkySight::IsHostUnresolved(ep(Curl::MakeError(CURLE_COULDNT_RESOLVE_HOST, "x"))));
  EXPECT_FALSE(SkySight::IsHostUnresolved(ep(Curl::MakeError(CURLE_COULDNT_CONNECT, "x"))));
  EXPECT_FALSE(SkySight::IsHostUnresolved(ep(std::system_error(6, std::generic_category()))));
  EXPECT_FALSE(SkySight::IsHostUnresolved(ep(HttpStatusError(404, "x"))));
}
