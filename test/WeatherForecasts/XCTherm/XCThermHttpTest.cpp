#include "WeatherForecasts/XCTherm/XCThermAPI.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"

#include <filesystem>
#include <optional>

using namespace NetTest;
using TestUtil::ReadFile;
using TestUtil::TempDir;

namespace {

constexpr const char *P = "vertical_wind_3000amsl";
constexpr const char *PASSWORD = "s3cret-pass";
constexpr const char *TOKEN = "tok-abc-123";
constexpr const char *SLICE_PATH =
  "/forecast/icon-ch/20260601/06/003/vertical_wind_3000amsl.geojson";

struct XCThermHttp : LoopFixture {
  TempDir dir{"xctherm-http"};
  FakeHttpServer account, tiles, elsewhere;
  std::optional<XCThermAPI> api;

  XCThermHttp() {
    XCThermAPI::Config c;
    c.account_server = account.Url("");
    c.tile_server = tiles.Url("");
    c.data_dir = dir.c_str();
    api.emplace(std::move(c));
    api->EnsureCacheDirectory();

    FakeHttpServer::Response login;
    login.body = std::string{"{\"jwtToken\":\""} + TOKEN + "\"}";
    login.headers.emplace_back("Set-Cookie", "refreshToken=r-1; Path=/; HttpOnly");
    account.Route("/api/accounts/authenticate", login);

    XCThermSettings s{};
    s.email = "pilot@example.org";
    s.password = PASSWORD;
    api->ApplySettings(s);
  }

  template<typename T>
  T Run(Co::Task<T> task) {
    std::optional<T> result;
    auto wrapper = [](Co::Task<T> t, std::optional<T> &out) -> Co::Task<void> {
      out = co_await t;
    };
    EXPECT_TRUE(RunTask(wrapper(std::move(task), result)));
    return std::move(*result);
  }

  bool Download(std::string &data, XCTherm::CancelCheck go = {}) {
    return Run(api->DownloadSlice(curl, P, "20260601", "06", 3, data,
                                  nullptr, nullptr, std::move(go)));
  }

  /** Every request any server got, with the server's name. */
  std::vector<std::pair<std::string, FakeHttpServer::Request>> AllRequests() const {
    std::vector<std::pair<std::string, FakeHttpServer::Request>> all;
    for (auto [name, server] : {std::pair{"account", &account},
                                {"tiles", &tiles}, {"elsewhere", &elsewhere}})
      for (auto &r : server->GetRequests())
        all.emplace_back(name, r);
    return all;
  }
};

std::string
Flatten(const FakeHttpServer::Request &r)
{
  std::string s = r.method + " " + r.target + "\n";
  for (const auto &[k, v] : r.headers)
    s += k + ": " + v + "\n";
  return s + r.body;
}

} // namespace

TEST_F(XCThermHttp, LoginThenSlice)
{
  TestUtil::LogWatch log;
  ASSERT_TRUE(api->EnsureAccessToken());
  EXPECT_EQ(api->GetSession().GetAccessToken(), TOKEN);
  EXPECT_EQ(api->GetSession().GetRefreshToken(), "r-1");
  const auto login = account.LastRequest();
  EXPECT_EQ(login.method, "POST");
  EXPECT_EQ(login.target, "/api/accounts/authenticate");
  EXPECT_NE(login.body.find("\"password\":\"s3cret-pass\""), std::string::npos);
  EXPECT_NE(login.body.find("\"email\":\"pilot@example.org\""), std::string::npos);

  const std::string slice = "{\"type\":\"Feature\",\"properties\":{\"min\":0.5}}\n";
  tiles.Route(SLICE_PATH, FakeHttpServer::Response::Gzip(slice));

  std::string data;
  std::size_t bytes = 0;
  ASSERT_TRUE(Run(api->DownloadSlice(curl, P, "20260601", "06", 3, data,
                                     &bytes, nullptr, {})));
  EXPECT_EQ(data, slice);
  EXPECT_EQ(bytes, slice.size());
  const auto get = tiles.LastRequest();
  EXPECT_EQ(get.target, SLICE_PATH);
  EXPECT_EQ(get.Header("Authorization"), std::string{"Bearer "} + TOKEN);
  EXPECT_NE(get.Header("Accept-Encoding").find("gzip"), std::string::npos);

  /* stored under the hour it is valid for, 06 + 3 */
  const auto meta = api->GetSliceMeta(P, 9);
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->step, 3);
  EXPECT_EQ(api->GetSliceData(P, 9), slice);
  const auto file = ReadFile(dir / "weather/xctherm/icon-ch/vertical_wind_3000amsl_09.xctcache");
  EXPECT_TRUE(file.starts_with("#XCTHERMv2 run_date=20260601 run_hour=06 step=3 downloaded_at="));
  EXPECT_TRUE(file.ends_with("\n" + slice));

  /* each secret only to its own host, and never in the log */
  for (const auto &[server, r] : AllRequests()) {
    const std::string text = Flatten(r);
    if (server != "account" || r.target != "/api/accounts/authenticate") {
      EXPECT_EQ(text.find(PASSWORD), std::string::npos) << server << " " << r.target;
    }
    if (server != "tiles") {
      EXPECT_EQ(text.find(TOKEN), std::string::npos) << server << " " << r.target;
    }
  }
  EXPECT_EQ(log.Count(PASSWORD), 0u);
  EXPECT_EQ(log.Count(TOKEN), 0u);
  EXPECT_EQ(log.Count("xctherm: downloading "), 1u);
}

TEST_F(XCThermHttp, IndexFetch)
{
  const std::string index =
    "{\"parameters\":{\"vertical_wind_3000amsl\":{\"slots\":["
    "{\"run\":\"2026-06-01T06:00:00Z\",\"steps\":{\"min\":0,\"max\":24}}]}}}";
  tiles.Route("/forecast/icon-ch/index.json", FakeHttpServer::Response::Gzip(index));
  EXPECT_FALSE(api->IsIndexReady());
  EXPECT_TRUE(Run(api->EnsureIndex(curl)));
  EXPECT_TRUE(api->IsIndexReady());
  /* no token with the index */
  EXPECT_EQ(tiles.LastRequest().Header("Authorization"), "");
  /* ready: no second fetch */
  EXPECT_TRUE(Run(api->EnsureIndex(curl)));
  EXPECT_EQ(tiles.CountRequests(), 1u);

  tiles.Route("/forecast/icon-ch/index.json", FakeHttpServer::Response{.body = "[]"});
  EXPECT_FALSE(Run(api->FetchIndex(curl)));
  EXPECT_FALSE(api->IsIndexReady());
}

TEST_F(XCThermHttp, FailuresBecomeErrorKinds)
{
  using K = XCThermAPIError::Kind;
  struct Case {
    unsigned status;
    K kind;
  };
  const std::string what = "vertical_wind_3000amsl 20260601/06Z step 003";
  for (const Case c : {Case{401, K::AUTHENTICATION}, {403, K::FORBIDDEN},
                       {404, K::NOT_FOUND}, {503, K::SERVER}, {418, K::OTHER}}) {
    SCOPED_TRACE(c.status);
    tiles.Route(SLICE_PATH, FakeHttpServer::Response{.status = c.status, .body = "no"});
    tiles.Route("/forecast/icon-ch/index.json",
                FakeHttpServer::Response{.status = c.status, .body = "no"});
    std::string data = "old";
    try {
      Download(data);
      ADD_FAILURE() << "no error";
    } catch (const XCThermAPIError &e) {
      EXPECT_EQ(e.kind, c.kind);
      EXPECT_EQ(e.status, c.status);
      EXPECT_NE(std::string{e.what()}.find("[" + what + "]"), std::string::npos);
    }
    EXPECT_EQ(data, "");
    try {
      Run(api->FetchIndex(curl));
      ADD_FAILURE() << "no error";
    } catch (const XCThermAPIError &e) {
      EXPECT_EQ(e.kind, c.kind);
      EXPECT_NE(std::string{e.what()}.find("[index.json]"), std::string::npos);
    }
  }
  EXPECT_TRUE(api->ListCachedHours(P).empty());

  /* nobody listening */
  XCThermAPI::Config c;
  c.tile_server = "http://127.0.0.1:1";
  c.data_dir = dir.c_str();
  XCThermAPI offline{c};
  std::string data;
  try {
    Run(offline.DownloadSlice(curl, P, "20260601", "06", 3, data, nullptr, nullptr, {}));
    ADD_FAILURE() << "no error";
  } catch (const XCThermAPIError &e) {
    EXPECT_EQ(e.kind, K::NETWORK);
    EXPECT_STREQ(e.what(), ("Network error (" + what + ")").c_str());
  }
}

TEST_F(XCThermHttp, Cancel)
{
  FakeHttpServer::Response slow;
  slow.body = std::string(4096, 'x');
  slow.mode = FakeHttpServer::Mode::SLOW_DRIP;
  slow.drip_size = 256;
  tiles.Route(SLICE_PATH, slow);

  unsigned writes = 0;
  std::string data;
  EXPECT_FALSE(Download(data, [&]{ return ++writes < 3; }));
  EXPECT_EQ(data, "");
  EXPECT_TRUE(api->ListCachedHours(P).empty());
}

TEST_F(XCThermHttp, RedirectNeverCarriesTheToken)
{
  ASSERT_TRUE(api->EnsureAccessToken());
  elsewhere.Route(SLICE_PATH, FakeHttpServer::Response{.body = "stolen"});
  tiles.Route(SLICE_PATH, FakeHttpServer::Response::Redirect(elsewhere.Url(SLICE_PATH), 302));

  std::string data;
  EXPECT_THROW(Download(data), XCThermAPIError);
  EXPECT_EQ(elsewhere.CountRequests(), 0u);
  EXPECT_EQ(data, "");
  EXPECT_TRUE(api->ListCachedHours(P).empty());
}

TEST_F(XCThermHttp, HttpsRedirectToAnotherPortDropsTheToken)
{
  FakeHttpServer secure{true};
  XCThermAPI::Config c;
  c.account_server = account.Url("");
  c.tile_server = tiles.Url("");
  c.data_dir = dir.c_str();
  c.ca_file = secure.GetCAFile();
  XCThermAPI trusting{c};
  XCThermSettings s{};
  s.email = "pilot@example.org";
  s.password = PASSWORD;
  trusting.ApplySettings(s);
  ASSERT_TRUE(trusting.EnsureAccessToken());

  secure.Route(SLICE_PATH, FakeHttpServer::Response{.body = "moved"});
  tiles.Route(SLICE_PATH, FakeHttpServer::Response::Redirect(secure.Url(SLICE_PATH), 302));

  std::string data;
  EXPECT_TRUE(Run(trusting.DownloadSlice(curl, P, "20260601", "06", 3, data,
                                         nullptr, nullptr, {})));
  EXPECT_EQ(data, "moved");
  ASSERT_EQ(secure.CountRequests(), 1u);
  EXPECT_EQ(secure.LastRequest().Header("Authorization"), "");
  EXPECT_EQ(Flatten(secure.LastRequest()).find(TOKEN), std::string::npos);
  EXPECT_EQ(tiles.LastRequest().Header("Authorization"), std::string{"Bearer "} + TOKEN);
}

TEST_F(XCThermHttp, ServersFromTheProfile)
{
  ProfileMap map;
  XCThermAPI::Config c;
  XCThermAPI::LoadServers(map, c);
  EXPECT_TRUE(c.account_server.starts_with("https://"));
  EXPECT_TRUE(c.tile_server.starts_with("https://"));

  FakeHttpServer other_account;
  map.Set("XCThermAccountServer", other_account.Url("").c_str());
  map.Set("XCThermTileServer", "");
  const std::string tile_default = c.tile_server;
  XCThermAPI::LoadServers(map, c);
  EXPECT_EQ(c.account_server, other_account.Url(""));
  EXPECT_EQ(c.tile_server, tile_default);

  /* a changed account server takes the next login, and only it */
  FakeHttpServer::Response login;
  login.body = "{\"jwtToken\":\"t2\"}";
  other_account.Route("/api/accounts/authenticate", login);
  api->SetServers(c.account_server, {});
  ASSERT_TRUE(api->EnsureAccessToken());
  EXPECT_EQ(api->GetSession().GetAccessToken(), "t2");
  EXPECT_EQ(other_account.CountRequests(), 1u);
  EXPECT_EQ(account.CountRequests(), 0u);
  EXPECT_EQ(api->GetTileBase(), tiles.Url("/forecast"));
}
