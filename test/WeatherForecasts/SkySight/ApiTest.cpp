#include "NetCdfFixture.hpp"
#include "WeatherForecasts/SkySight/API.hpp"
#include "support/FakeHttpServer.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "support/ZipBuilder.hpp"

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include <sys/time.h>

using namespace std::chrono_literals;
using TestUtil::ReadFile;
using TestUtil::TempDir;
namespace fs = std::filesystem;

namespace {

/* 2026-06-01 00:00 UTC */
constexpr std::int64_t T0 = 1780272000;
constexpr std::int64_t H = 3600;

struct Progress {
  unsigned phase, total, done, failed, seconds;
};

/** The client side of the catalog: notes what it is told. */
struct FakeClient final : SkySightApiOwner {
  SkySightAPI *api = nullptr;
  std::string active, shown;
  bool auto_update = false;
  std::vector<std::string> stored_selection;

  unsigned invalidations = 0, restores = 0, cancelled = 0, rate_limited = 0,
    resumed = 0;
  std::vector<Progress> progress;

  std::string GetActiveLayerId() const override { return active; }
  std::string GetShownLayerId() const override { return shown; }
  bool IsSkySightAutoUpdate() const override { return auto_update; }
  void RestoreLayers(const std::string &, const std::string &) override {
    ++restores;
  }
  void LoadSelectedLayers() override {
    api->ClearSelection();
    for (const auto &id : stored_selection)
      api->SelectLayer(id);
  }
  void Invalidate() override { ++invalidations; }
  void OnPreloadProgress(std::uint8_t phase, unsigned total, unsigned done,
                         unsigned failed, unsigned seconds) override {
    progress.push_back({phase, total, done, failed, seconds});
  }
  void OnPreloadCancelled() override { ++cancelled; }
  void OnRateLimited() override { ++rate_limited; }
  void OnDownloadsResumed() override { ++resumed; }
};

/** Parses like a lenient server reader: invalid UTF-8 gets through. */
boost::json::value
Json(std::string_view text)
{
  boost::json::parse_options options;
  options.allow_invalid_utf8 = true;
  return boost::json::parse(text, {}, options);
}

struct SkySightCatalog : ::testing::Test {
  TempDir dir{"skysight-catalog"};
  FakeHttpServer server;
  SkySight::ApiSettings settings;
  std::atomic<std::int64_t> now{T0};
  FakeClient client;

  std::optional<EventQueue> queue;
  std::optional<UI::EventLoop> loop;
  std::unique_ptr<SkySightAPI> api;

  void SetUp() override {
    queue.emplace();
    loop.emplace(*queue);
    InitialiseAsioThread();
    CreateCurlGlobal(asio_thread->GetEventLoop());
    settings.base_url = server.Url("/api");
    server.Route("/api/auth", [this](const FakeHttpServer::Request &){
      FakeHttpServer::Response r;
      r.body = R"({"key":"APIKEY1","valid_until":)" +
        std::to_string(now.load() + 10 * 86400) + "}";
      return r;
    });
    server.Route("/api/regions", {.body = R"([{"id":"EUROPE","name":"Europe"}])"});
    server.Route("/api/layers", {.body = R"([{"id":"wstar","name":"Thermal"}])"});
    server.Route("/api/data", {.body = "[]"});
    server.Route("/api/data/last_updated", {.body = "[]"});
  }

  void TearDown() override {
    api.reset();
    server.Stop();
    DrainCurl();
    DeinitialiseAsioThread();
    loop.reset();
    queue.reset();
  }

  SkySightAPI &Make() {
    api = std::make_unique<SkySightAPI>(client, *global_curl,
                                        ::Path{dir.c_str()}, settings,
                                        [this]{ return now.load(); });
    client.api = api.get();
    return *api;
  }

  void Dispatch() {
    SDL_Event event;
    while (queue->Poll(event))
      loop->Dispatch(event);
  }

  /** Runs the client's one-second timer on the fake clock until @p done. */
  bool TickUntil(const std::function<bool()> &done, std::chrono::seconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      ++now;
      api->Tick();
      for (int i = 0; i < 5; ++i) {
        Dispatch();
        std::this_thread::sleep_for(1ms);
      }
    }
    return true;
  }

  /** Runs the timer and lets answers arrive while the fake clock stands. */
  bool WaitUntil(const std::function<bool()> &done,
                 std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      api->Tick();
      Dispatch();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  /** Ticks @p n seconds, letting each answer arrive. */
  void TickFor(unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      ++now;
      api->Tick();
      for (int j = 0; j < 5; ++j) {
        Dispatch();
        std::this_thread::sleep_for(1ms);
      }
    }
  }

  std::size_t Requests(std::string_view path) const {
    std::size_t n = 0;
    for (const auto &r : server.GetRequests()) {
      const std::string_view target = r.target;
      if (target.substr(0, target.find('?')) == path)
        ++n;
    }
    return n;
  }

  fs::path File(const std::string &name) const {
    return dir / name;
  }

  void WriteFile(const std::string &name, std::string_view text,
                 std::int64_t mtime) const {
    const auto path = File(name);
    std::ofstream{path} << text;
    const struct timeval times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
  }

  /** A ZIP holding a netCDF grid of the variable @p layer. */
  std::string MakeForecastZip(const char *layer) const {
    SkySightTest::Grid grid;
    grid.variable = layer;
    grid.lats = {47, 46};
    grid.lons = {5, 6, 7};
    grid.values = {1, 2, 0, 2, 1, 2};
    const auto nc = File("made.nc").string();
    SkySightTest::WriteGrid(nc, grid);
    WaypointTest::ZipBuilder zip;
    zip.Add("data/forecast.nc", ReadFile(nc));
    fs::remove(nc);
    return zip.Finish();
  }
};

} // namespace

TEST_F(SkySightCatalog, RegionAnswers)
{
  TestUtil::LogWatch log;
  auto &a = Make();
  ASSERT_EQ(a.GetRegions().size(), 10u) << "the built-in regions first";

  ASSERT_TRUE(a.ParseRegions(Json(R"([{"id":"ALPS","name":"Alps","tz":"Europe/Zurich"},
                                      {"id":"EUROPE","name":"\u00c9urope"}])"), "regions"));
  ASSERT_EQ(a.GetRegions().size(), 2u);
  EXPECT_TRUE(a.AreRegionsLoaded());
  EXPECT_EQ(a.GetRegions()[0].tz, "Europe/Zurich");
  EXPECT_EQ(a.GetRegions()[1].name, "\xc3\x89urope");

  /* answers that leave the regions as they were */
  const struct {
    const char *json;
    bool logged;
  } rejected[] = {
    {R"([{"id":"EU/ROPE","name":"slash"}])", false},
    {R"([{"id":"..","name":"dots"}])", false},
    {R"([])", false},
    {R"([{"id":"NZ"},{"name":"without id"}])", true},
    {R"([{"id":"NZ"},{"id":7}])", true},
    {R"([{"id":"NZ"},"NZ"])", true},
    {R"({"id":"NZ"})", true},
  };
  for (const auto &c : rejected) {
    TestUtil::LogWatch watch;
    EXPECT_FALSE(a.ParseRegions(Json(c.json), "SkySight regions parsing failed")) << c.json;
    ASSERT_EQ(a.GetRegions().size(), 2u) << c.json;
    EXPECT_EQ(a.GetRegions()[0].id, "ALPS");
    EXPECT_EQ(watch.Count("SkySight regions parsing failed"), c.logged ? 1u : 0u) << c.json;
  }

  /* bounds: latitude, longitude, latitude, longitude in degrees */
  const double rad = std::numbers::pi / 180;
  const struct {
    const char *bounds;
    bool valid;
  } bounds[] = {
    {"[45,5,44,6]", false},
    {"[44,5,46,7]", true},
    {R"(["44","5","46","7"])", true},
    {"[44,5,46]", false},
    {"[44,5,95,7]", false},
    {"[44,5,46,190]", false},
    {R"(["nan",5,46,7])", false},
    {"7", false},
  };
  for (const auto &c : bounds) {
    ASSERT_TRUE(a.ParseRegions(Json(std::string{R"([{"id":"ALPS","bounds":)"} +
                                    c.bounds + "}]"), "regions")) << c.bounds;
    const auto &r = a.GetRegions().front();
    EXPECT_EQ(r.HasBounds(), c.valid) << c.bounds;
    if (c.valid) {
      EXPECT_NEAR(r.bounds[0], 5 * rad, 1e-9);
      EXPECT_NEAR(r.bounds[1], 7 * rad, 1e-9);
      EXPECT_NEAR(r.bounds[2], 44 * rad, 1e-9);
      EXPECT_NEAR(r.bounds[3], 46 * rad, 1e-9);
    } else
      EXPECT_EQ(r.bounds[2], 2 * std::numbers::pi);
  }

  /* the region chosen is gone: back to Europe */
  a.Configure("", "", "NZ");
  EXPECT_EQ(a.GetRegionId(), "NZ");
  ASSERT_TRUE(a.ParseRegions(Json(R"([{"id":"EUROPE"},{"id":"ALPS"}])"), "regions"));
  EXPECT_EQ(a.GetRegionId(), "EUROPE");
  a.Configure("", "", "MARS");
  EXPECT_EQ(a.GetRegionId(), "EUROPE") << "only a built-in region is taken";
}

TEST_F(SkySightCatalog, LayerAnswers)
{
  auto &a = Make();
  ASSERT_EQ(a.GetLayerCount(), 2u) << "the live layers first";

  ASSERT_TRUE(a.ParseLayers(Json(std::string{R"([
    {"id":"wstar","name":"Thermal","description":"W*","data_type":"float",
     "legend":{"colors":[{"value":"-1","color":[0,0,255]},{"value":0,"color":[1,1,1]},
                         {"value":5,"color":[255,0,0,128]},{"value":5,"color":[9,9,9]},
                         {"value":7,"color":[1,2]},{"value":"x","color":[3,3,3]}]}},
    {"id":"bad id"},
    {"id":"cape","name":")"} + "\xff" + R"("},
    {"id":"satellite","name":"Sat"}])"), "layers"));
  ASSERT_EQ(a.GetLayerCount(), 4u);
  EXPECT_TRUE(a.AreLayersLoaded());
  EXPECT_EQ(a.GetLayer(0)->id, "satellite");
  EXPECT_EQ(a.GetLayer(0)->name, "Sat");
  EXPECT_TRUE(a.GetLayer(0)->IsLiveTile());
  EXPECT_EQ(a.GetLayer(1)->id, "rain");
  EXPECT_EQ(a.GetLayer(3)->name, "cape") << "invalid UTF-8: the id";

  auto *wstar = a.FindLayer("wstar");
  ASSERT_NE(wstar, nullptr);
  EXPECT_EQ(wstar->name, "Thermal");
  EXPECT_EQ(wstar->description, "W*");
  EXPECT_EQ(wstar->data_type, "float");
  EXPECT_TRUE(wstar->needs_key);
  EXPECT_FLOAT_EQ(wstar->opacity, 0.6f);

  /* a two-value colour and a non-number threshold are skipped, the
     first colour of a threshold stays */
  const SkySight::Legend legend{{-1.f, {0, 0, 255}}, {0.f, {1, 1, 1}},
                                {5.f, {255, 0, 0}}};
  EXPECT_EQ(wstar->legend, legend);
  const struct {
    float value;
    std::optional<SkySight::LegendColour> colour;
  } bands[] = {
    {-2, std::nullopt}, {-0.5f, SkySight::LegendColour{0, 0, 255}},
    {0, std::nullopt}, {3, std::nullopt}, {9, SkySight::LegendColour{255, 0, 0}},
  };
  for (const auto &b : bands)
    EXPECT_EQ(LookupLegendColour(wstar->legend, b.value), b.colour) << b.value;

  /* state carries over to the new catalog */
  wstar->steps = {{T0, "link"}};
  wstar->selected_step_time = T0;
  wstar->request_state = 2;

  const struct {
    const char *json;
  } rejected[] = {
    {R"([{"id":"wstar"},{"name":"without id"}])"},
    {R"([{"id":"satellite"},{"id":"rain"}])"},
    {R"([{"id":"a/b"},{"id":""}])"},
    {R"([{"id":"wstar","legend":{"colors":[{"value":1,"color":[300,0,0]}]}}])"},
    {R"([{"id":"wstar","legend":{"colors":[{"value":1,"color":[-1,0,0]}]}}])"},
    {R"([{"id":"wstar","legend":{"colors":[{"value":1,"color":["red",0,0]}]}}])"},
    {R"("wstar")"},
  };
  for (const auto &c : rejected) {
    EXPECT_FALSE(a.ParseLayers(Json(c.json), "layers")) << c.json;
    ASSERT_EQ(a.GetLayerCount(), 4u) << c.json;
    EXPECT_EQ(a.FindLayer("wstar")->legend, legend) << c.json;
  }

  ASSERT_TRUE(a.ParseLayers(Json(R"([{"id":"wstar"},{"id":"thermal"}])"), "layers"));
  EXPECT_EQ(a.GetLayerCount(), 4u);
  EXPECT_EQ(a.FindLayer("cape"), nullptr);
  wstar = a.FindLayer("wstar");
  EXPECT_EQ(wstar->name, "wstar");
  EXPECT_TRUE(wstar->legend.empty());
  ASSERT_EQ(wstar->steps.size(), 1u);
  EXPECT_EQ(wstar->selected_step_time, T0);
  EXPECT_EQ(wstar->request_state, 2);
}

TEST_F(SkySightCatalog, Selection)
{
  auto &a = Make();
  ASSERT_TRUE(a.ParseLayers(Json(R"([{"id":"A"},{"id":"B"},{"id":"C"},{"id":"D"},
    {"id":"E"},{"id":"F"},{"id":"G"},{"id":"H"},{"id":"I"}])"), "layers"));

  /* the stored list "A,,B" */
  client.stored_selection = SkySight::SplitLayerList("A,,B,unknown");
  client.LoadSelectedLayers();
  EXPECT_EQ(a.GetSelection(), (std::vector<std::string>{"A", "B"}));

  EXPECT_FALSE(a.SelectLayer("A")) << "already selected";
  EXPECT_FALSE(a.SelectLayer("nope")) << "not in the catalog";
  for (const char *id : {"C", "D", "E", "F", "G", "satellite"})
    EXPECT_TRUE(a.SelectLayer(id)) << id;
  EXPECT_TRUE(a.IsSelectionFull());
  EXPECT_FALSE(a.SelectLayer("I")) << "a ninth layer";
  EXPECT_EQ(a.GetSelectedCount(), 8u);

  EXPECT_EQ(a.GetSelectedLayerAt(7)->id, "satellite");
  EXPECT_EQ(a.GetSelectedLayerAt(8), nullptr);
  EXPECT_EQ(a.GetSelectedLayer("I"), nullptr);
  EXPECT_EQ(a.GetSelectedLayer("C")->id, "C");

  EXPECT_TRUE(a.DeselectLayer("C"));
  EXPECT_FALSE(a.DeselectLayer("C"));
  EXPECT_TRUE(a.SelectLayer("I"));
  EXPECT_EQ(SkySight::JoinLayerList(a.GetSelection()), "A,B,D,E,F,G,satellite,I");
}

TEST_F(SkySightCatalog, DatafileAndLastUpdatedAnswers)
{
  TestUtil::LogWatch log;
  now = T0 + 13 * H + 1800;
  auto &a = Make();
  ASSERT_TRUE(a.ParseLayers(Json(R"([{"id":"wstar"},{"id":"cape"}])"), "layers"));
  a.FindLayer("wstar")->request_state = 1;

  /* a cached image adds a step without link */
  std::ofstream{File("EUROPE-wstar-2026-06-01-0600.v2.tif")} << "x";

  const auto answer = fmt::format(R"([
    {{"layer_id":"wstar","time":{0},"link":"https://f/one.zip"}},
    {{"layer_id":"wstar","time":{0},"link":"https://f/two.zip"}},
    {{"layer_id":"cape","time":{1},"link":"https://f/cape.zip"}},
    {{"layer_id":"wstar","time":0,"link":"https://f/zero.zip"}},
    {{"layer_id":"wstar","time":"{1}","link":"https://f/noon.zip"}},
    {{"layer_id":"wstar","time":{2}}}])",
    T0 + 9 * H, T0 + 12 * H, T0 + 15 * H);
  const unsigned before = client.invalidations;
  a.OnDatafiles("wstar", Json(answer));

  const auto &wstar = *a.FindLayer("wstar");
  ASSERT_EQ(wstar.steps.size(), 3u);
  EXPECT_EQ(wstar.steps[0].time, T0 + 12 * H);
  EXPECT_EQ(wstar.steps[0].link, "https://f/noon.zip");
  EXPECT_EQ(wstar.steps[1].time, T0 + 9 * H);
  EXPECT_EQ(wstar.steps[1].link, "https://f/two.zip") << "the second link of one time";
  EXPECT_EQ(wstar.steps[2].time, T0 + 6 * H);
  EXPECT_EQ(wstar.steps[2].link, "");
  EXPECT_EQ(wstar.selected_step_time, T0 + 12 * H);
  EXPECT_EQ(wstar.newest_step_time, T0 + 12 * H);
  EXPECT_EQ(wstar.oldest_step_time, T0 + 6 * H);
  EXPECT_EQ(wstar.live_time, T0 + 15 * H) << "the newest time named";
  EXPECT_EQ(wstar.request_state, 0);
  EXPECT_TRUE(a.FindLayer("cape")->steps.empty());
  EXPECT_GT(client.invalidations, before);

  /* an invalid answer keeps the steps */
  a.FindLayer("wstar")->request_state = 2;
  a.OnDatafiles("wstar", Json(R"([{"layer_id":"wstar","time":1.5}])"));
  EXPECT_EQ(log.Count("SkySight datafiles parsing failed"), 1u);
  EXPECT_EQ(a.FindLayer("wstar")->steps.size(), 3u);
  EXPECT_EQ(a.FindLayer("wstar")->request_state, 0);

  /* nothing for the layer: no step selected */
  a.OnDatafiles("wstar", Json(R"([])"));
  EXPECT_EQ(a.FindLayer("wstar")->selected_step_time, 0);
  EXPECT_EQ(a.FindLayer("wstar")->newest_step_time, 0);

  /* last updated of the live layers */
  client.active = "satellite";
  const unsigned invalidations = client.invalidations;
  a.OnLastUpdates("satellite", Json(fmt::format(
    R"([{{"layer_id":"satellite","time":{}}},{{"layer_id":"unknown","time":1}}])", T0)));
  const auto &satellite = *a.FindLayer("satellite");
  EXPECT_EQ(satellite.live_time, T0);
  EXPECT_FALSE(satellite.live_time_confirmed);
  EXPECT_EQ(satellite.last_updated_state, 1);
  EXPECT_EQ(client.invalidations, invalidations + 1) << "the active layer changed";

  a.OnLastUpdates("satellite", Json(fmt::format(R"([{{"layer_id":"satellite","time":{}}}])", T0)));
  EXPECT_EQ(client.invalidations, invalidations + 1) << "unchanged";

  a.OnLastUpdates("rain", Json(R"([])"));
  EXPECT_EQ(a.FindLayer("rain")->last_updated_state, 2);
  EXPECT_TRUE(a.FindLayer("rain")->live_time_confirmed);

  a.OnLastUpdates("satellite", Json(R"([{"layer_id":"satellite"}])"));
  EXPECT_EQ(log.Count("SkySight last-updated parsing failed"), 1u);
  EXPECT_EQ(a.FindLayer("satellite")->live_time, T0);
}

TEST_F(SkySightCatalog, FileNames)
{
  auto &a = Make();
  a.Configure("", "", "NZ");
  const auto &rain = *a.FindLayer("rain");
  const std::int64_t t = T0 + 9 * H;

  EXPECT_EQ(fs::path{a.GetForecastFilePath(rain, t, ".nc.min").c_str()},
            File("NZ-rain-2026-06-01-0900.nc.min"));
  EXPECT_EQ(fs::path{a.GetLiveTilePath(rain, t, {5, 17, 11}).c_str()},
            File("rain-5-17-11-2026-06-01-0900.jpg"));
  EXPECT_EQ(a.GetLiveTileUrl(rain, t, {5, 17, 11}),
            server.Url("/api/rain/5/17/11/2026/06/01/0900"));

  /* a long suffix from a link is cut to a 127-byte name */
  const auto name = fs::path{a.GetForecastFilePath(rain, t, "." + std::string(200, 'x')).c_str()}
    .filename().string();
  EXPECT_EQ(name.size(), 127u);
}

TEST_F(SkySightCatalog, CachesKeepThePollsAway)
{
  TestUtil::LogWatch log;
  /* written two hours ago */
  WriteFile("regions-v1.cache", R"([{"id":"EUROPE","name":"Cached Europe","bounds":[35,-10,60,30]}])",
            T0 - 2 * H);
  WriteFile("layers-EUROPE-v1.cache", R"([{"id":"cached"}])", T0 - 2 * H);

  auto &a = Make();
  a.Configure("pilot", "pw-Secret1", "EUROPE");
  ASSERT_EQ(a.GetRegions().size(), 1u);
  EXPECT_EQ(a.GetRegions()[0].name, "Cached Europe");
  EXPECT_TRUE(a.GetCurrentRegion()->HasBounds());
  EXPECT_NE(a.FindLayer("cached"), nullptr);

  /* logged in, nothing asked */
  client.active = "satellite";
  ASSERT_TRUE(TickUntil([&]{ return Requests("/api/auth") > 0 && Requests("/api/data/last_updated") > 0; }));
  TickFor(20);
  EXPECT_EQ(Requests("/api/regions"), 0u);
  EXPECT_EQ(Requests("/api/layers"), 0u);

  /* until twelve hours after the files were written */
  now = T0 + 10 * H - 2;
  TickFor(1);
  EXPECT_EQ(Requests("/api/regions"), 0u);
  ASSERT_TRUE(TickUntil([&]{ return Requests("/api/regions") > 0 && Requests("/api/layers") > 0; }));
  EXPECT_GE(now.load(), T0 + 10 * H);

  /* the answers replace the catalog and its caches */
  ASSERT_TRUE(TickUntil([&]{ return a.FindLayer("wstar") != nullptr &&
                                    a.GetRegions()[0].name == "Europe"; }));
  EXPECT_EQ(ReadFile(File("regions-v1.cache").c_str()), R"([{"id":"EUROPE","name":"Europe"}])");
  EXPECT_EQ(ReadFile(File("layers-EUROPE-v1.cache").c_str()), R"([{"id":"wstar","name":"Thermal"}])");
  EXPECT_EQ(a.FindLayer("cached"), nullptr);
  EXPECT_GT(client.restores, 0u);

  EXPECT_EQ(log.Count("pw-Secret1"), 0u);
  EXPECT_EQ(log.Count("APIKEY1"), 0u);
}

TEST_F(SkySightCatalog, FailedPollWaits30Seconds)
{
  TestUtil::LogWatch log;
  server.Route("/api/regions", {.status = 500});
  auto &a = Make();
  a.Configure("pilot", "pw-Secret1", "EUROPE");
  EXPECT_FALSE(a.AreRegionsLoaded());

  const auto failures = [&]{ return log.Count("regions request failed"); };
  ASSERT_TRUE(TickUntil([&]{ return Requests("/api/regions") == 1 && failures() > 0 &&
                                    a.AreLayersLoaded(); }));
  /* the failed poll went out a tick or a few before t1 */
  const auto t1 = now.load();
  now = t1 + 20;
  a.PollRegions();
  WaitUntil([]{ return false; }, 50ms);
  EXPECT_EQ(Requests("/api/regions"), 1u) << "within 30 seconds of the last poll";
  now = t1 + 30;
  a.PollRegions();
  /* the clock stands from here, so the poll time is known however long the
     server takes to answer */
  const auto seen = failures();
  ASSERT_TRUE(WaitUntil([&]{ return Requests("/api/regions") == 2 && failures() > seen; }));
  const auto t2 = now.load();
  now = t2 + 29;
  a.PollRegions();
  WaitUntil([]{ return false; }, 50ms);
  EXPECT_EQ(Requests("/api/regions"), 2u) << "29 seconds after the last poll";
  now = t2 + 30;
  a.PollRegions();
  ASSERT_TRUE(WaitUntil([&]{ return Requests("/api/regions") == 3; }));

  /* closed: no more polls */
  a.Close();
  const auto n = server.CountRequests();
  now += 100;
  a.Tick();
  EXPECT_FALSE(a.PreloadAll());
  TickFor(3);
  EXPECT_EQ(server.CountRequests(), n);
}

TEST_F(SkySightCatalog, PreloadDownloadsAndDecodesTodaysSteps)
{
  TestUtil::LogWatch log;
  now = T0 + 8 * H;
  const auto zip = MakeForecastZip("wstar");
  server.Route("/api/files/a.zip", {.body = zip});
  server.Route("/api/files/b", {.body = zip});
  server.Route("/api/files/c.zip", {.status = 404});
  server.Route("/api/data", {.body = fmt::format(R"([
    {{"layer_id":"wstar","time":{},"link":"{}"}},
    {{"layer_id":"wstar","time":{},"link":"{}"}},
    {{"layer_id":"wstar","time":{},"link":"{}"}},
    {{"layer_id":"wstar","time":{},"link":"{}"}}])",
    T0 - 3 * H, server.Url("/api/files/old.zip"),
    T0 + 9 * H, server.Url("/api/files/a.zip"),
    T0 + 12 * H, server.Url("/api/files/b?x=1.y"),
    T0 + 15 * H, server.Url("/api/files/c.zip"))});
  WriteFile("layers-EUROPE-v1.cache",
            R"([{"id":"wstar","legend":{"colors":[{"value":1,"color":[200,0,0]},{"value":2,"color":[0,0,200]}]}}])",
            now);
  WriteFile("regions-v1.cache", R"([{"id":"EUROPE"}])", now);

  auto &a = Make();
  a.Configure("pilot", "pw-Secret1", "EUROPE");
  ASSERT_TRUE(a.SelectLayer("wstar"));

  /* no steps yet: phase 0 until the data-files answer */
  EXPECT_TRUE(a.PreloadLayer("wstar"));
  ASSERT_GE(client.progress.size(), 2u);
  EXPECT_EQ(client.progress[0].phase, 0u);
  EXPECT_EQ(client.progress.back().phase, 0u);
  EXPECT_EQ(a.FindLayer("wstar")->request_state, 3);

  ASSERT_TRUE(TickUntil([&]{ return !client.progress.empty() &&
                                    client.progress.back().phase == 5; }));
  EXPECT_EQ(Requests("/api/files/old.zip"), 0u) << "only today's steps";

  bool saw_downloading = false, back_to_waiting = false;
  for (const auto &p : client.progress) {
    if (p.phase == 1 || p.phase == 2) {
      saw_downloading = true;
      EXPECT_EQ(p.total, 3u);
    }
    if (saw_downloading && p.phase == 0)
      back_to_waiting = true;
  }
  EXPECT_TRUE(saw_downloading);
  EXPECT_FALSE(back_to_waiting);

  const auto &last = client.progress.back();
  EXPECT_EQ(last.total, 3u);
  EXPECT_EQ(last.done, 3u);
  EXPECT_EQ(last.failed, 1u) << "the 404";
  EXPECT_FALSE(a.IsPreloadActive());
  EXPECT_EQ(log.Count("SkySight forecast download failed with HTTP 404"), 1u);

  /* one decoded image per good step; a link without a dot was a ZIP */
  EXPECT_TRUE(fs::exists(File("EUROPE-wstar-2026-06-01-0900.v2.tif")));
  EXPECT_TRUE(fs::exists(File("EUROPE-wstar-2026-06-01-1200.v2.tif")));
  EXPECT_FALSE(fs::exists(File("EUROPE-wstar-2026-06-01-1200.zip")));
  const auto &wstar = *a.FindLayer("wstar");
  EXPECT_EQ(wstar.pending_downloads, 0);
  EXPECT_FALSE(wstar.decoding);
  EXPECT_GT(wstar.update_time, 0);
  EXPECT_EQ(wstar.steps.size(), 4u);

  const auto image = SkySightTest::ReadTiff(File("EUROPE-wstar-2026-06-01-0900.v2.tif").string());
  using P = std::vector<std::uint8_t>;
  EXPECT_EQ(image.Pixel(0, 0), (P{200, 0, 0, 255})) << "coloured with the layer's legend";

  /* a second preload finds the images at hand; the failed step fails
     at once instead of hanging */
  const auto downloads = Requests("/api/files/a.zip") + Requests("/api/files/b");
  client.progress.clear();
  EXPECT_TRUE(a.PreloadLayer("wstar"));
  ASSERT_TRUE(TickUntil([&]{ return !client.progress.empty() &&
                                    client.progress.back().phase == 5; }, 10s));
  EXPECT_EQ(client.progress.back().total, 3u);
  EXPECT_EQ(client.progress.back().failed, 1u);
  EXPECT_EQ(Requests("/api/files/a.zip") + Requests("/api/files/b"), downloads);

  /* clearing keeps the metadata and forgets what came from the cache */
  a.FindLayer("wstar")->steps.push_back({T0 + 1, ""});
  const auto cleared = a.ClearDownloadedData();
  EXPECT_GE(cleared.files, 2u);
  EXPECT_FALSE(fs::exists(File("EUROPE-wstar-2026-06-01-0900.v2.tif")));
  EXPECT_TRUE(fs::exists(File("regions-v1.cache")));
  EXPECT_TRUE(fs::exists(File("layers-EUROPE-v1.cache")));
  EXPECT_EQ(a.FindLayer("wstar")->steps.size(), 4u);
  EXPECT_EQ(a.FindLayer("wstar")->update_time, 0);

  EXPECT_EQ(log.Count("pw-Secret1"), 0u);
  EXPECT_EQ(log.Count("APIKEY1"), 0u);
}

TEST_F(SkySightCatalog, PreloadWhileThrottled)
{
  now = T0 + 8 * H;
  server.Route("/api/data", {.status = 429, .headers = {{"Retry-After", "120"}}});
  WriteFile("layers-EUROPE-v1.cache", R"([{"id":"wstar"},{"id":"cape"}])", now);
  WriteFile("regions-v1.cache", R"([{"id":"EUROPE"}])", now);

  auto &a = Make();
  a.Configure("pilot", "pw-Secret1", "EUROPE");
  ASSERT_TRUE(a.SelectLayer("wstar"));
  ASSERT_TRUE(a.SelectLayer("cape"));
  ASSERT_TRUE(a.SelectLayer("rain"));
  EXPECT_TRUE(a.PreloadAll());

  ASSERT_TRUE(TickUntil([&]{ return client.rate_limited > 0; }));
  ASSERT_FALSE(client.progress.empty());
  EXPECT_EQ(client.progress.back().phase, 3u);
  EXPECT_GE(client.progress.back().seconds, 118u);
  EXPECT_LE(client.progress.back().seconds, 120u);
  EXPECT_TRUE(a.IsThrottled());
  EXPECT_EQ(a.GetThrottleRemaining(), client.progress.back().seconds);

  /* the pause ends; the server then refuses both layers: each counts */
  server.Route("/api/data", {.status = 404});
  ASSERT_TRUE(TickUntil([&]{ return !client.progress.empty() &&
                                    client.progress.back().phase == 5; }));
  EXPECT_EQ(client.resumed, 1u);
  EXPECT_EQ(client.progress.back().total, 0u);
  EXPECT_EQ(client.progress.back().failed, 2u);
  EXPECT_EQ(a.FindLayer("wstar")->request_state, 0);
  EXPECT_FALSE(a.IsThrottled());
}

TEST_F(SkySightCatalog, LayerDataOnDemand)
{
  now = T0 + 10 * H;
  WriteFile("layers-EUROPE-v1.cache", R"([{"id":"wstar"}])", now);
  WriteFile("regions-v1.cache", R"([{"id":"EUROPE"}])", now);
  server.Route("/api/files/a.nc.min", {.body = "not a forecast"});
  server.Route("/api/data", {.body = fmt::format(
    R"([{{"layer_id":"wstar","time":{},"link":"{}"}}])",
    T0 + 9 * H, server.Url("/api/files/a.nc.min?sig=1"))});

  auto &a = Make();
  a.Configure("pilot", "pw-Secret1", "EUROPE");
  ASSERT_TRUE(a.SelectLayer("wstar"));
  client.active = "wstar";

  EXPECT_FALSE(a.RequestLayerData("satellite")) << "live layers have no files";
  EXPECT_FALSE(a.RequestLayerData("nope"));

  /* no steps: the data is wanted, the steps are asked for, then the
     step for now is fetched */
  TestUtil::LogWatch log;
  EXPECT_TRUE(a.RequestLayerData("wstar"));
  EXPECT_EQ(a.FindLayer("wstar")->request_state, 2);
  ASSERT_TRUE(TickUntil([&]{ return Requests("/api/files/a.nc.min") > 0; }));
  for (const auto &r : server.GetRequests()) {
    if (r.target.starts_with("/api/files/")) {
      EXPECT_EQ(r.target, "/api/files/a.nc.min?sig=1");
    }
  }

  /* the file is no forecast: deleted, the failure logged */
  ASSERT_TRUE(TickUntil([&]{ return log.Count("SkySight forecast decode failed") > 0; }));
  TickFor(2);
  EXPECT_FALSE(fs::exists(File("EUROPE-wstar-2026-06-01-0900.nc.min")));
  EXPECT_EQ(a.FindLayer("wstar")->pending_downloads, 0);
  EXPECT_FALSE(a.FindLayer("wstar")->decoding);

  /* a layer with linked steps is not asked for again */
  a.MarkMetadataWanted("wstar");
  EXPECT_EQ(a.FindLayer("wstar")->request_state, 0);
}

TEST_F(SkySightCatalog, DatafileSuffixesFromTheLink)
{
  now = T0 + 8 * H;
  auto &a = Make();
  ASSERT_TRUE(a.ParseLayers(Json(R"([{"id":"wstar","legend":{"colors":[{"value":1,"color":[200,0,0]}]}}])"),
                            "layers"));

  /* files already at hand under the names the links give: decoded
     without a download, each by its own suffix */
  SkySightTest::Grid grid;
  grid.variable = "wstar";
  grid.lats = {47, 46};
  grid.lons = {5, 6, 7};
  grid.values = {1, 2, 0, 2, 1, 2};
  const auto nc = File("made.nc").string();
  SkySightTest::WriteGrid(nc, grid);
  const auto gz = FakeHttpServer::Response::Gzip(ReadFile(nc)).body;
  fs::remove(nc);

  const struct {
    std::int64_t time;
    const char *link, *file;
    std::string body;
  } cases[] = {
    {T0 + 9 * H, "https://files.example/eu/w.nc.min?sig=a.b", "EUROPE-wstar-2026-06-01-0900.nc.min", gz},
    {T0 + 12 * H, "https://files.example/eu.v2/data", "EUROPE-wstar-2026-06-01-1200.zip",
     MakeForecastZip("wstar")},
    {T0 + 15 * H, "https://files.example/eu/w.min#x", "EUROPE-wstar-2026-06-01-1500.min", gz},
  };
  for (const auto &c : cases) {
    std::ofstream{File(c.file), std::ios::binary} << c.body;
    EXPECT_TRUE(a.QueueDatafileById("wstar", c.time, c.link)) << c.link;
  }
  EXPECT_FALSE(a.QueueDatafileById("wstar", T0, ""));
  EXPECT_FALSE(a.QueueDatafileById("nope", T0, "https://files.example/a.zip"));

  ASSERT_TRUE(TickUntil([&]{
    return fs::exists(File("EUROPE-wstar-2026-06-01-0900.v2.tif")) &&
      fs::exists(File("EUROPE-wstar-2026-06-01-1200.v2.tif")) &&
      fs::exists(File("EUROPE-wstar-2026-06-01-1500.v2.tif")) &&
      !a.FindLayer("wstar")->decoding;
  }));
  EXPECT_EQ(server.CountRequests(), 0u);
  EXPECT_EQ(a.FindLayer("wstar")->live_time, T0 + 15 * H);
}

TEST_F(SkySightCatalog, PreloadOfCachedStepsAsksForLinks)
{
  now = T0 + 8 * H;
  auto &a = Make();
  ASSERT_TRUE(a.ParseLayers(Json(R"([{"id":"wstar"},{"id":"cape"}])"), "layers"));
  ASSERT_TRUE(a.SelectLayer("wstar"));
  ASSERT_TRUE(a.SelectLayer("cape"));

  /* steps known only from cached images cannot be downloaded */
  SkySight::MergeCachedTimes(*a.FindLayer("wstar"), {T0 + 9 * H, T0 + 12 * H}, now);
  EXPECT_TRUE(a.PreloadAll());
  EXPECT_EQ(a.FindLayer("wstar")->request_state, 3);
  EXPECT_EQ(a.FindLayer("cape")->request_state, 3);
  ASSERT_FALSE(client.progress.empty());
  EXPECT_EQ(client.progress.back().phase, 0u) << "waiting for the step lists";
  EXPECT_TRUE(a.IsPreloadActive());

  /* the answer for one, a refusal for the other */
  a.OnDatafiles("wstar", Json(fmt::format(
    R"([{{"layer_id":"wstar","time":{},"link":"https://files.example/a.zip"}}])", T0 + 9 * H)));
  EXPECT_EQ(client.progress.back().phase, 0u);
  a.OnDatafilesFailed("cape");
  EXPECT_EQ(client.progress.back().phase, 1u);
  EXPECT_EQ(client.progress.back().total, 1u);
  EXPECT_EQ(client.progress.back().failed, 1u);

  /* a new configuration ends the preload */
  const unsigned cancelled = client.cancelled;
  a.Configure("", "", "EUROPE");
  EXPECT_EQ(client.cancelled, cancelled + 1);
  EXPECT_FALSE(a.IsPreloadActive());
  EXPECT_EQ(a.GetLayerCount(), 2u);
  EXPECT_EQ(a.GetSelectedCount(), 0u);
}
