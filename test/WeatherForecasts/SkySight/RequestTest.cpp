#include "NetCdfFixture.hpp"
#include "WeatherForecasts/SkySight/Request.hpp"
#include "support/FakeHttpServer.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "support/ZipBuilder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;
using TestUtil::ReadFile;
using TestUtil::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t T0 = 1780272000;

/** Notes every call of the queue, in order. */
struct RecordingOwner final : SkySightRequestOwner {
  std::vector<std::string> calls;

  unsigned Count(std::string_view what) const {
    unsigned n = 0;
    for (const auto &c : calls)
      if (c.starts_with(what))
        ++n;
    return n;
  }

  void OnRegions(boost::json::value &&) override { calls.push_back("regions"); }
  void OnLayers(boost::json::value &&) override { calls.push_back("layers"); }
  void OnLastUpdates(const std::string &ids, boost::json::value &&) override {
    calls.push_back("last-updated " + ids);
  }
  void OnDatafiles(const std::string &ids, boost::json::value &&) override {
    calls.push_back("datafiles " + ids);
  }
  void OnDatafilesFailed(const std::string &ids) override {
    calls.push_back("datafiles-failed " + ids);
  }
  void OnDatafilesRetryLater(const std::string &ids) override {
    calls.push_back("datafiles-retry " + ids);
  }
  void OnLoggedIn() override { calls.push_back("logged-in"); }
  void OnForecastFile(const std::string &layer, std::int64_t t,
                      SkySightDecodeRequest &&r) override {
    calls.push_back("file " + layer + " " + std::to_string(t - T0) + " " +
                    std::to_string(int(r.kind)));
  }
  void OnForecastFailed(const std::string &layer, std::int64_t t) override {
    calls.push_back("failed " + layer + " " + std::to_string(t - T0));
  }
  void OnLiveTileFinished() override { calls.push_back("tile"); }
  void OnThrottled() override { calls.push_back("throttled"); }
};

struct SkySightQueue : ::testing::Test {
  TempDir dir{"skysight-queue"};
  FakeHttpServer server;
  SkySight::ApiSettings settings;
  std::atomic<std::int64_t> now{T0};
  RecordingOwner owner;

  std::optional<EventQueue> queue;
  std::optional<UI::EventLoop> loop;

  void SetUp() override {
    queue.emplace();
    loop.emplace(*queue);
    InitialiseAsioThread();
    CreateCurlGlobal(asio_thread->GetEventLoop());
    settings.base_url = server.Url("/api");
    server.Route("/api/auth", [this](const FakeHttpServer::Request &){
      FakeHttpServer::Response r;
      r.body = R"({"key":"APIKEY1","valid_until":)" +
        std::to_string(now.load() + 86400) + "}";
      return r;
    });
    server.Route("/api/regions", {.body = "[]"});
    server.Route("/api/layers", {.body = "[]"});
  }

  void TearDown() override {
    server.Stop();
    DrainCurl();
    DeinitialiseAsioThread();
    loop.reset();
    queue.reset();
  }

  std::unique_ptr<SkySightRequest>
  Make(SkySightRequest::Limits limits = {}) {
    return std::make_unique<SkySightRequest>(owner, *global_curl,
                                             ::Path{dir.c_str()}, settings,
                                             [this]{ return now.load(); },
                                             limits);
  }

  void Dispatch() {
    SDL_Event event;
    while (queue->Poll(event))
      loop->Dispatch(event);
  }

  bool RunUntil(const std::function<bool()> &done, std::chrono::seconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      Dispatch();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  /** Gives pending transfers a moment and delivers what arrived. */
  void Settle() {
    RunUntil([]{ return false; }, 0s);
    for (int i = 0; i < 100; ++i) {
      Dispatch();
      std::this_thread::sleep_for(2ms);
    }
  }

  bool WaitCalls(std::string_view what, unsigned n) {
    return RunUntil([&]{ return owner.Count(what) >= n; });
  }

  void LogIn(SkySightRequest &r) {
    r.SetCredentials("pilot", "pw-Secret1");
    r.EnsureLoggedIn();
    ASSERT_TRUE(WaitCalls("logged-in", owner.Count("logged-in") + 1));
    ++now;
  }

  AllocatedPath File(const std::string &name) const {
    return AllocatedPath::FromUTF8((dir / name).string());
  }
};

} // namespace

TEST_F(SkySightQueue, LoginAndCatalog)
{
  TestUtil::LogWatch log;
  auto r = Make();
  EXPECT_FALSE(r->RequestRegions()) << "no credentials";

  r->SetCredentials("pilot", "pw-Secret1");
  EXPECT_FALSE(r->RequestRegions()) << "logs in first";
  ASSERT_TRUE(WaitCalls("logged-in", 1));
  EXPECT_TRUE(r->HasValidApiKey());
  EXPECT_EQ(server.LastRequest().body,
            R"({"username":"pilot","password":"pw-Secret1","device_type":"Zeplor","device_serial":0})");

  /* one second between requests */
  EXPECT_FALSE(r->RequestRegions());
  ++now;
  EXPECT_TRUE(r->RequestRegions());
  EXPECT_FALSE(r->RequestRegions()) << "one at a time";
  ASSERT_TRUE(WaitCalls("regions", 1));
  EXPECT_EQ(server.LastRequest().Header("X-API-Key"), "APIKEY1");

  ++now;
  EXPECT_FALSE(r->RequestLayers(""));
  EXPECT_TRUE(r->RequestLayers("EUROPE"));
  ASSERT_TRUE(WaitCalls("layers", 1));
  EXPECT_EQ(server.LastRequest().target, "/api/layers?region_id=EUROPE");

  server.Route("/api/data/last_updated", {.body = "[]"});
  server.Route("/api/data", {.body = "[]"});
  ++now;
  EXPECT_TRUE(r->RequestLastUpdates("EUROPE", "wstar,cape"));
  ASSERT_TRUE(WaitCalls("last-updated", 1));
  EXPECT_EQ(owner.calls.back(), "last-updated wstar,cape");
  EXPECT_EQ(server.LastRequest().target, "/api/data/last_updated?region_id=EUROPE&layer_ids=wstar,cape");
  ++now;
  EXPECT_TRUE(r->RequestDatafiles("EUROPE", "wstar", T0));
  ASSERT_TRUE(WaitCalls("datafiles", 1));
  EXPECT_EQ(owner.calls.back(), "datafiles wstar");
  EXPECT_EQ(server.LastRequest().target,
            "/api/data?region_id=EUROPE&layer_ids=wstar&from_time=" + std::to_string(T0));

  /* a datafiles answer that does not parse is retried in 30 s */
  server.Route("/api/data", {.body = "[1,"});
  ++now;
  EXPECT_TRUE(r->RequestDatafiles("EUROPE", "wstar", T0));
  ASSERT_TRUE(WaitCalls("datafiles-retry", 1));
  now += 29;
  EXPECT_FALSE(r->RequestDatafiles("EUROPE", "wstar", T0));
  ++now;
  EXPECT_TRUE(r->RequestDatafiles("EUROPE", "wstar", T0));
  ASSERT_TRUE(WaitCalls("datafiles-retry", 2));

  /* refused by the server: the catalog is told, no retry is planned */
  server.Route("/api/data", {.status = 404});
  now += 30;
  EXPECT_TRUE(r->RequestDatafiles("EUROPE", "wstar", T0));
  ASSERT_TRUE(WaitCalls("datafiles-failed wstar", 1));
  EXPECT_EQ(log.Count("SkySight datafiles request failed with HTTP 404"), 1u);
  ++now;
  EXPECT_TRUE(r->RequestDatafiles("EUROPE", "wstar", T0));
  ASSERT_TRUE(WaitCalls("datafiles-failed wstar", 2));

  /* a 401 clears the key: the next request logs in again */
  server.Route("/api/regions", {.status = 401});
  ++now;
  EXPECT_TRUE(r->RequestRegions());
  ASSERT_TRUE(RunUntil([&]{ return !r->HasValidApiKey(); }));
  EXPECT_EQ(log.Count("SkySight regions request failed with HTTP 401"), 1u);

  EXPECT_EQ(log.Count("pw-Secret1"), 0u);
  EXPECT_EQ(log.Count("APIKEY1"), 0u);
  EXPECT_EQ(log.Count("SkySight login: API key received"), 1u);

  /* stopped: nothing starts any more; a second stop is harmless */
  r->Stop();
  r->Stop();
  now += 100;
  EXPECT_FALSE(r->RequestRegions());
  EXPECT_FALSE(r->HasValidApiKey());
  EXPECT_EQ(r->QueueForecastFile("w", T0, server.Url("/api/x"), File("x.zip"), false), 0);
}

TEST_F(SkySightQueue, LoginFailures)
{
  TestUtil::LogWatch log;
  auto r = Make();

  /* refused: no further login until new credentials */
  server.Route("/api/auth", {.status = 403, .body = "{}"});
  r->SetCredentials("pilot", "pw-Secret1");
  r->EnsureLoggedIn();
  ASSERT_TRUE(RunUntil([&]{
    return log.Count("automatic login disabled until credentials are configured again") == 1;
  }));
  now += 1000;
  r->EnsureLoggedIn();
  Settle();
  EXPECT_EQ(server.CountRequests(), 1u);

  /* an unusable key is a failure, retried after 30 s */
  server.Route("/api/auth", {.body = R"({"key":"K","valid_until":)" +
                             std::to_string(T0 + 1000 + 60) + "}"});
  r->SetCredentials("pilot", "pw-Secret1");
  r->EnsureLoggedIn();
  ASSERT_TRUE(RunUntil([&]{ return log.Count("SkySight login returned no usable API key") == 1; }));
  EXPECT_FALSE(r->HasValidApiKey());

  /* a server failure backs off 30, 60, 120, ... */
  server.Route("/api/auth", {.status = 503, .body = "{}"});
  r->SetCredentials("pilot", "pw-Secret1");
  ++now;
  std::size_t requests = server.CountRequests();
  std::size_t failed = log.Count("SkySight login failed");
  for (std::int64_t delay : {0, 30, 60, 120, 240}) {
    if (delay > 0) {
      now += delay - 1;
      r->EnsureLoggedIn();
      Settle();
      EXPECT_EQ(server.CountRequests(), requests) << "early at " << delay;
      ++now;
    }
    r->EnsureLoggedIn();
    ASSERT_TRUE(server.WaitForRequests(requests + 1)) << delay;
    ++requests;
    ++failed;
    ASSERT_TRUE(RunUntil([&]{ return log.Count("SkySight login failed") == failed; }));
  }
  EXPECT_EQ(SkySightRequest::LoginDelay(6), 600);
  EXPECT_EQ(SkySightRequest::LoginDelay(9), 600);
  EXPECT_EQ(log.Count("pw-Secret1"), 0u);
}

TEST_F(SkySightQueue, ThrottleSurvivesARestart)
{
  TestUtil::LogWatch log;
  auto r = Make();
  LogIn(*r);

  server.Route("/api/regions", {.status = 429, .headers = {{"Retry-After", "120"}}});
  EXPECT_TRUE(r->RequestRegions());
  ASSERT_TRUE(WaitCalls("throttled", 1));
  EXPECT_EQ(r->GetThrottledUntil(), T0 + 1 + 120);
  EXPECT_EQ(ReadFile(dir / "throttle-v1.cache"), std::to_string(T0 + 121) + "\n");
  EXPECT_EQ(log.Count("pausing requests for 120 seconds (server Retry-After)"), 1u);

  now += 5;
  EXPECT_FALSE(r->RequestLayers("EUROPE"));
  EXPECT_FALSE(r->TakeThrottleEnded());

  /* a new engine within the pause stays paused */
  r.reset();
  r = Make();
  EXPECT_EQ(r->GetThrottledUntil(), T0 + 121);
  r->SetCredentials("pilot", "pw-Secret1");
  r->EnsureLoggedIn();
  Settle();
  EXPECT_EQ(server.CountRequests(), 2u) << "no login while throttled";

  now = T0 + 121;
  r->PumpQueue();
  EXPECT_EQ(r->GetThrottledUntil(), 0);
  EXPECT_FALSE(fs::exists(dir / "throttle-v1.cache"));

  /* without the header: 30 s, and at most one line per 30 s */
  LogIn(*r);
  server.Route("/api/regions", {.status = 429});
  EXPECT_TRUE(r->RequestRegions());
  ASSERT_TRUE(WaitCalls("throttled", 2));
  EXPECT_EQ(r->GetThrottledUntil(), now + 30);
  EXPECT_EQ(log.Count("pausing requests for 30 seconds (client fallback)"), 1u);

  now += 30;
  EXPECT_TRUE(r->TakeThrottleEnded());
  EXPECT_FALSE(r->TakeThrottleEnded());

  /* a short server pause: throttled again, but no second line within 30 s */
  server.Route("/api/regions", {.status = 429, .headers = {{"Retry-After", "5"}}});
  EXPECT_TRUE(r->RequestRegions());
  ASSERT_TRUE(WaitCalls("throttled", 3));
  EXPECT_EQ(log.Count("SkySight throttled by server"), 3u);
  now += 5;
  EXPECT_TRUE(r->RequestRegions());
  ASSERT_TRUE(WaitCalls("throttled", 4));
  EXPECT_EQ(r->GetThrottledUntil(), now + 5);
  EXPECT_EQ(log.Count("SkySight throttled by server"), 3u);

  /* an unreadable throttle file is ignored */
  r.reset();
  TestUtil::WriteFile(dir / "throttle-v1.cache", "soon\n");
  r = Make();
  EXPECT_EQ(r->GetThrottledUntil(), 0);
  EXPECT_FALSE(fs::exists(dir / "throttle-v1.cache"));
}

TEST_F(SkySightQueue, TileBursts)
{
  TestUtil::LogWatch log;
  server.Route("/api/tile", {.body = "jpeg"});
  auto r = Make();

  auto queue_tiles = [&](int first, int n){
    for (int i = first; i < first + n; ++i)
      EXPECT_TRUE(r->QueueLiveTile(server.Url("/api/tile?n=" + std::to_string(i)),
                                   File("t" + std::to_string(i) + ".jpg"),
                                   false));
  };

  /* the seconds (from T0) at which each tile starts */
  std::vector<std::int64_t> starts;
  auto run_until = [&](std::int64_t end, unsigned wanted){
    const unsigned base = owner.Count("tile");
    for (std::int64_t t = now - T0; t <= end && starts.size() < wanted; ++t) {
      now = T0 + t;
      /* a start is seen at once, however slowly its request travels */
      r->PumpQueue();
      if (r->IsDownloadRunning()) {
        starts.push_back(t);
        ASSERT_TRUE(WaitCalls("tile", base + unsigned(starts.size())));
      }
    }
  };

  queue_tiles(0, 6);
  run_until(30, 6);
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 1, 2, 3, 11, 19}));
  EXPECT_EQ(log.Count("SkySight live tiles: download started"), 1u);
  EXPECT_EQ(log.Count("SkySight live tile: download completed"), 6u);
  EXPECT_FALSE(r->HasPendingLiveTiles());

  /* idle for 30 s: four quick ones again */
  now = T0 + 20;
  r->PumpQueue();
  now = T0 + 50;
  r->PumpQueue();
  starts.clear();
  queue_tiles(10, 5);
  run_until(70, 5);
  EXPECT_EQ(starts, (std::vector<std::int64_t>{50, 51, 52, 53, 61}));
}

TEST_F(SkySightQueue, TileBackOff)
{
  server.Route("/api/tile", {.status = 503});
  auto r = Make();
  EXPECT_TRUE(r->QueueLiveTile(server.Url("/api/tile"),
                               File("a.jpg"), false));
  ASSERT_TRUE(WaitCalls("tile", 1));

  std::size_t requests = 1;
  for (std::int64_t delay : {10, 20, 40}) {
    now += delay - 1;
    r->PumpQueue();
    Settle();
    EXPECT_EQ(server.CountRequests(), requests) << delay;
    ++now;
    r->PumpQueue();
    ASSERT_TRUE(server.WaitForRequests(++requests)) << delay;
    ASSERT_TRUE(WaitCalls("tile", unsigned(requests)));
  }
  EXPECT_FALSE(fs::exists(dir / "a.jpg"));
}

TEST_F(SkySightQueue, ForecastFiles)
{
  TestUtil::LogWatch log;
  FakeHttpServer files;
  files.Route("/f.zip", {.body = "PK-data"});
  server.Route("/api/f.zip", {.body = "PK-data"});

  auto r = Make({.forecast_body = 16});
  LogIn(*r);

  /* from the API host with the key, from another host without it */
  EXPECT_EQ(r->QueueForecastFile("wstar", T0 + 3600, server.Url("/api/f.zip"),
                                 File("a.zip"), false), 1);
  ASSERT_TRUE(WaitCalls("file", 1));
  EXPECT_EQ(owner.calls.back(), "file wstar 3600 1");
  EXPECT_EQ(server.LastRequest().Header("X-API-Key"), "APIKEY1");

  EXPECT_EQ(r->QueueForecastFile("wstar", T0 + 7200, files.Url("/f.zip"),
                                 File("b.zip"), true), 1);
  ASSERT_TRUE(WaitCalls("file", 2));
  EXPECT_EQ(files.LastRequest().Header("X-API-Key"), "");

  /* at hand: handed over at once */
  EXPECT_EQ(r->QueueForecastFile("wstar", T0 + 3600, server.Url("/api/f.zip"),
                                 File("a.zip"), false), 2);
  EXPECT_EQ(owner.calls.back(), "file wstar 3600 1");
  TestUtil::WriteFile(dir / "c.v2.tif", "tif");
  EXPECT_EQ(r->QueueForecastFile("wstar", T0, server.Url("/api/f.zip"),
                                 File("c.zip"), false), 2);
  EXPECT_EQ(owner.calls.back(), "file wstar 0 0");

  /* too large: suppressed for good, the catalog is told */
  server.Route("/api/big.zip", {.body = std::string(17, 'x')});
  ++now;
  EXPECT_EQ(r->QueueForecastFile("wstar", T0 + 60, server.Url("/api/big.zip"),
                                 File("big.zip"), false), 1);
  ASSERT_TRUE(WaitCalls("failed", 1));
  EXPECT_EQ(owner.calls.back(), "failed wstar 60");
  EXPECT_EQ(log.Count("SkySight forecast download exceeded its size limit"), 1u);
  now += 100000;
  EXPECT_EQ(r->QueueForecastFile("wstar", T0 + 60, server.Url("/api/big.zip"),
                                 File("big.zip"), false), 0);
  EXPECT_FALSE(fs::exists(dir / "big.zip"));

  /* the first 401 logs in again and retries, the second suppresses */
  server.Route("/api/denied.zip", {.status = 401});
  const auto logins = owner.Count("logged-in");
  EXPECT_EQ(r->QueueForecastFile("cape", T0 + 60, server.Url("/api/denied.zip"),
                                 File("d.zip"), false), 1);
  ASSERT_TRUE(WaitCalls("logged-in", logins + 1));
  ++now;
  r->PumpQueue();
  ASSERT_TRUE(WaitCalls("failed", 2));
  EXPECT_EQ(owner.calls.back(), "failed cape 60");
  EXPECT_EQ(log.Count("SkySight forecast download failed with HTTP 401 for layer 'cape' (forecast_time=" +
                      std::to_string(T0 + 60) + "); suppressing repeats"), 1u);
  EXPECT_EQ(r->QueueForecastFile("cape", T0 + 60, server.Url("/api/denied.zip"),
                                 File("d.zip"), false), 0);

  /* the same kind, status and layer: quiet until the 20th */
  server.Route("/api/gone.zip", {.status = 404});
  const unsigned failed = owner.Count("failed");
  for (int i = 1; i <= 20; ++i) {
    ++now;
    const std::string name = "g" + std::to_string(i) + ".zip";
    EXPECT_EQ(r->QueueForecastFile("cape", T0 + i, server.Url("/api/gone.zip"),
                                   File(name), false), 1);
    ASSERT_TRUE(WaitCalls("failed", failed + unsigned(i)));
  }
  EXPECT_EQ(log.Count("SkySight forecast download failed with HTTP 404"), 1u);
  EXPECT_EQ(log.Count("SkySight forecast download still failing with HTTP 404 for layer 'cape' (20 failures)"), 1u);

  EXPECT_EQ(log.Count("APIKEY1"), 0u);
  EXPECT_EQ(log.Count("pw-Secret1"), 0u);
}

/* The engine from end to end: login, the data files answer, the forecast
   ZIP from the API host, its decoding into a coloured GeoTIFF. */
TEST_F(SkySightQueue, ForecastZipBecomesAGeoTiff)
{
  TestUtil::LogWatch log;

  SkySightTest::Grid grid;
  grid.lats = {47, 46};
  grid.lons = {5, 6, 7};
  grid.values = {1, 2, 0, 2, 1, 2};
  const auto nc = (dir / "made.nc").string();
  SkySightTest::WriteGrid(nc, grid);
  WaypointTest::ZipBuilder zip;
  zip.Add("data/forecast.nc", ReadFile(nc));
  fs::remove(nc);
  server.Route("/api/files/w.zip", {.body = zip.Finish()});
  server.Route("/api/data", {.body = R"([{"layer_id":"w","time":1,"link":")" +
                             server.Url("/api/files/w.zip") + R"("}])"});

  auto r = Make();
  LogIn(*r);
  EXPECT_TRUE(r->RequestDatafiles("EUROPE", "w", T0));
  ASSERT_TRUE(WaitCalls("datafiles w", 1));

  const auto target = File("EUROPE-w-2026-06-01-0100.zip");
  EXPECT_EQ(r->QueueForecastFile("w", T0 + 3600, server.Url("/api/files/w.zip"),
                                 target, true), 1);
  ASSERT_TRUE(WaitCalls("file w", 1));
  EXPECT_EQ(server.LastRequest().Header("X-API-Key"), "APIKEY1");

  SkySightFileDecodeJob job;
  const SkySight::Legend legend{{1.f, {200, 0, 0}}, {2.f, {0, 0, 200}}};
  std::string image;
  job.Start(MakeDecodeRequest(target), "w", legend,
            [&](::Path p){ image = p.c_str(); }, {});
  ASSERT_TRUE(RunUntil([&]{ return !image.empty(); }));
  EXPECT_EQ(image, (dir / "EUROPE-w-2026-06-01-0100.v2.tif").string());
  EXPECT_FALSE(fs::exists(dir / "EUROPE-w-2026-06-01-0100.zip"));

  const auto info = SkySightTest::ReadTiff(image);
  EXPECT_EQ(info.geographic_type, 4326);
  using P = std::vector<std::uint8_t>;
  EXPECT_EQ(info.Pixel(0, 0), (P{200, 0, 0, 255}));
  EXPECT_EQ(info.Pixel(1, 0), (P{0, 0, 200, 255}));
  EXPECT_EQ(info.Pixel(2, 0), (P{0, 0, 0, 0}));

  /* now the image is at hand: handed over without a download */
  const auto requests = server.CountRequests();
  EXPECT_EQ(r->QueueForecastFile("w", T0 + 3600, server.Url("/api/files/w.zip"),
                                 target, true), 2);
  EXPECT_EQ(owner.calls.back(), "file w 3600 0");
  EXPECT_EQ(server.CountRequests(), requests);
  EXPECT_EQ(log.Count("APIKEY1"), 0u);
}

TEST_F(SkySightQueue, LiveTileControl)
{
  TestUtil::LogWatch log;
  server.Route("/api/hang", {.body = "x", .mode = FakeHttpServer::Mode::HANG});
  server.Route("/api/big", {.body = std::string(10, 'x')});
  server.Route("/api/tile", {.body = "jpg"});
  auto r = Make({.tile_body = 4});

  const auto a = File("a.jpg"), b = File("b.jpg"), c = File("c.jpg");
  EXPECT_TRUE(r->QueueLiveTile(server.Url("/api/hang"), a, false));
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_FALSE(r->QueueLiveTile(server.Url("/api/hang"), a, false)) << "running";
  EXPECT_TRUE(r->QueueLiveTile(server.Url("/api/tile"), b, false));
  EXPECT_TRUE(r->QueueLiveTile(server.Url("/api/tile"), c, false));
  EXPECT_FALSE(r->QueueLiveTile(server.Url("/api/tile"), c, false)) << "queued";

  /* only c is still wanted: the hanging one is cancelled, b dropped */
  r->RetainLiveTiles([&](std::string_view key){ return key == c.ToStringView(); });
  EXPECT_TRUE(r->HasPendingLiveTiles());
  ++now;
  r->PumpQueue();
  ASSERT_TRUE(WaitCalls("tile", 1));
  EXPECT_EQ(ReadFile(dir / "c.jpg"), "jpg");
  EXPECT_FALSE(fs::exists(dir / "b.jpg"));
  EXPECT_FALSE(fs::exists(dir / "a.jpg"));
  EXPECT_FALSE(r->HasPendingLiveTiles());
  EXPECT_EQ(server.CountRequests(), 2u);

  /* an oversized tile is not asked for again ... */
  ++now;
  const auto d = File("d.jpg");
  EXPECT_TRUE(r->QueueLiveTile(server.Url("/api/big"), d, false));
  ASSERT_TRUE(WaitCalls("tile", 2));
  EXPECT_EQ(log.Count("SkySight tile download exceeded its size limit"), 1u);
  now += 1000;
  EXPECT_FALSE(r->QueueLiveTile(server.Url("/api/big"), d, false));

  /* ... until the live tiles are cancelled */
  r->CancelLiveTiles();
  EXPECT_TRUE(r->QueueLiveTile(server.Url("/api/tile"), d, false));
  ASSERT_TRUE(WaitCalls("tile", 3));
  EXPECT_EQ(ReadFile(dir / "d.jpg"), "jpg");
}

TEST_F(SkySightQueue, LoginThrottled)
{
  TestUtil::LogWatch log;
  server.Route("/api/auth", {.status = 429, .headers = {{"Retry-After", "300"}}});
  auto r = Make();
  r->SetCredentials("pilot", "pw-Secret1");
  r->EnsureLoggedIn();
  ASSERT_TRUE(RunUntil([&]{ return log.Count("SkySight login failed") == 1; }));
  EXPECT_EQ(r->GetThrottledUntil(), T0 + 300);
  EXPECT_EQ(log.Count("pausing requests for 300 seconds (server Retry-After)"), 1u);
  EXPECT_TRUE(fs::exists(dir / "throttle-v1.cache"));

  now += 299;
  r->EnsureLoggedIn();
  Settle();
  EXPECT_EQ(server.CountRequests(), 1u);
  ++now;
  server.Route("/api/auth", [this](const FakeHttpServer::Request &){
    FakeHttpServer::Response resp;
    resp.body = R"({"key":"APIKEY1","valid_until":")" + std::to_string(now.load() + 3600) + "\"}";
    return resp;
  });
  r->EnsureLoggedIn();
  ASSERT_TRUE(WaitCalls("logged-in", 1)) << "valid_until as a string";
  EXPECT_FALSE(fs::exists(dir / "throttle-v1.cache"));
}
