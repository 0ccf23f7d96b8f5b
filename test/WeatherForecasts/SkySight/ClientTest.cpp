#include "NetCdfFixture.hpp"
#include "WeatherForecasts/SkySight/SkySightClient.hpp"
#include "WeatherForecasts/SkySight/SkySightControls.hpp"
#include "WeatherForecasts/SkySight/SkySightWidgets.hpp"
#include "WeatherForecasts/SkySight/SkySightDecoder.hpp"
#include "Weather/PageEditor.hpp"
#include "Weather/Selection.hpp"
#include "MovingMap/Overlay/GeoImage.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Image/ImageTestUtil.hpp"
#include "support/FakeHttpServer.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "support/ZipBuilder.hpp"

#include <boost/json/parse.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using GeoBitmap::TileData;
using TestUtil::ReadFile;
using TestUtil::TempDir;
namespace fs = std::filesystem;
using namespace WeatherMapOverlay;

namespace {

/* 2026-06-01 12:03:20 UTC */
constexpr std::int64_t T0 = 1780272000 + 12 * 3600 + 200;
constexpr std::int64_t H = 3600;

/** The map: a projection and the 25 slots; pictures are decoded
    without GL. */
struct FakeMap final : SkySightMapSlots {
  WindowProjection projection;
  std::array<std::unique_ptr<MapOverlay>, 25> slots;
  unsigned decoded = 0, invalidations = 0;
  /** the last forecast image, as decoded */
  std::optional<GeoImage> image;

  FakeMap() {
    projection.SetScreenSize({512, 512});
    projection.SetScreenOrigin({256, 256});
    projection.SetGeoLocation(GeoPoint{Angle::Degrees(10), Angle::Degrees(50)});
    projection.SetZoomLevel(6);
    projection.UpdateScreenBounds();
  }

  const WindowProjection *GetProjection() const noexcept override {
    return &projection;
  }

  void Set(unsigned slot, std::unique_ptr<MapOverlay> overlay) noexcept override {
    slots[slot] = std::move(overlay);
  }

  void ClearIf(unsigned slot, const MapOverlay *expected) noexcept override {
    if (slots[slot].get() == expected)
      slots[slot].reset();
  }

  void Invalidate() noexcept override { ++invalidations; }

  std::unique_ptr<MapOverlayBitmap>
  MakeOverlay(Path path, const TileData &tile) override {
    ++decoded;
    if (!tile.IsDefined()) {
      image = LoadGeoTiff(path);
      return std::make_unique<MapOverlayBitmap>(Bitmap{}, image->corners, "");
    }
    const auto picture = LoadImageFile(path);
    if (picture.GetWidth() == 0)
      throw std::runtime_error("empty tile");
    return std::make_unique<MapOverlayBitmap>(
      Bitmap{}, TileToGeoQuadrilateral(tile.zoom, tile.x, tile.y), "");
  }

  unsigned Filled() const {
    unsigned n = 0;
    for (const auto &s : slots)
      if (s != nullptr)
        ++n;
    return n;
  }
};

std::string
SmallJpeg(std::uint8_t red)
{
  std::vector<std::uint8_t> pixels(8 * 8 * 3);
  for (std::size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = red;
    pixels[i + 1] = 40;
    pixels[i + 2] = 200;
  }
  return EncodeJPEG(8, 8, 3, pixels);
}

struct SkySightClientTest : ::testing::Test {
  TempDir dir{"skysight-client"};
  FakeHttpServer server;
  SkySight::ApiSettings settings;
  std::atomic<std::int64_t> now{T0};
  ComputerSettings computer;
  FakeMap map;
  std::vector<std::string> messages;

  PageSettings pages;
  unsigned saves = 0;

  decltype(get_computer_settings)::Scoped settings_hook{
    get_computer_settings, [this] { return &computer; }};
  decltype(get_current_page)::Scoped current_hook{
    get_current_page, [this] { return &pages.pages[0]; }};
  decltype(get_effective_layout)::Scoped effective_hook{
    get_effective_layout,
    [this]() -> const PageLayout * { return &pages.pages[0]; }};
  decltype(save_pages)::Scoped save_hook{save_pages, [this] { ++saves; }};

  std::optional<EventQueue> queue;
  std::optional<UI::EventLoop> loop;
  std::shared_ptr<SkySightClient> client;

  void SetUp() override {
    queue.emplace();
    loop.emplace(*queue);
    InitialiseAsioThread();
    CreateCurlGlobal(asio_thread->GetEventLoop());
    Profile::GetMap().Clear();

    settings.base_url = server.Url("/api");
    server.Route("/api/auth", [this](const FakeHttpServer::Request &){
      FakeHttpServer::Response r;
      r.body = R"({"key":"KEY-9f8e7d","valid_until":)" +
        std::to_string(now.load() + 10 * 86400) + "}";
      return r;
    });
    server.Route("/api/regions", {.body = R"([{"id":"EUROPE","name":"Europe"}])"});
    server.Route("/api/layers", {.body = R"([{"id":"wstar","name":"Thermal"},
      {"id":"pfdtot","name":"Total"}])"});
    server.Route("/api/data", {.body = "[]"});
    server.Route("/api/data/last_updated", {.body = "[]"});

    auto &s = computer.weather.skysight;
    s.email = "pilot@example.org";
    s.password = "pw-Secret-77";
    s.region = "EUROPE";
    s.auto_update = true;

    pages.pages[0].SetUndefined();
    SetWeatherOverlay(pages.pages[0], 4, -1, "wstar");
  }

  void TearDown() override {
    SetSkySightClient(nullptr);
    client.reset();
    server.Stop();
    DrainCurl();
    DeinitialiseAsioThread();
    loop.reset();
    queue.reset();
  }

  SkySightClient &Make() {
    SkySightClient::Hooks hooks;
    hooks.get_map = [this]() -> SkySightMapSlots * { return &map; };
    hooks.date_known = []{ return true; };
    hooks.status_message = [this](const char *text) {
      messages.emplace_back(text);
    };
    client = std::make_shared<SkySightClient>(*global_curl, Path{dir.c_str()},
                                              settings, std::move(hooks),
                                              std::vector<AllocatedPath>{},
                                              [this]{ return now.load(); });
    SetSkySightClient(client);
    return *client;
  }

  void Dispatch() {
    SDL_Event event;
    while (queue->Poll(event))
      loop->Dispatch(event);
  }

  /** Ticks the client's timer on the fake clock until @p done. */
  bool TickUntil(const std::function<bool()> &done, std::chrono::seconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      ++now;
      client->OnTimer();
      for (int i = 0; i < 5; ++i) {
        Dispatch();
        std::this_thread::sleep_for(1ms);
      }
    }
    return true;
  }

  fs::path File(const std::string &name) const {
    return fs::path{dir.c_str()} / name;
  }

  void WriteFile(const fs::path &path, const std::string &data) {
    std::ofstream{path, std::ios::binary} << data;
  }

  unsigned Requests(std::string_view prefix) const {
    unsigned n = 0;
    for (const auto &r : server.GetRequests())
      if (r.target.starts_with(prefix))
        ++n;
    return n;
  }

  /** Writes the live tile file of @p tile at @p time. */
  void CacheTile(const TileData &tile, std::int64_t time) {
    auto &api = client->GetAPI();
    const auto *layer = api.FindLayer("satellite");
    ASSERT_NE(layer, nullptr);
    WriteFile(api.GetLiveTilePath(*layer, time, tile).c_str(), SmallJpeg(200));
  }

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

  /** The steps of "wstar" at 09:00, 12:00 and 15:00 today. */
  void GiveSteps() {
    const std::int64_t day = T0 - T0 % 86400;
    client->GetAPI().OnDatafiles("wstar", boost::json::parse(fmt::format(R"([
      {{"layer_id":"wstar","time":{},"link":"{}"}},
      {{"layer_id":"wstar","time":{},"link":"{}"}},
      {{"layer_id":"wstar","time":{},"link":"{}"}}])",
      day + 9 * H, server.Url("/api/files/a.zip"),
      day + 12 * H, server.Url("/api/files/b.zip"),
      day + 15 * H, server.Url("/api/files/c.zip"))));
  }
};

} // namespace

TEST_F(SkySightClientTest, LiveTileMosaicWithFallbacks)
{
  auto &c = Make();
  ASSERT_TRUE(c.SetActiveLayer("satellite", false));
  EXPECT_TRUE(c.GetAPI().IsSelected("satellite"));

  /* the tiles of ten minutes ago are all cached, the current ones not */
  const std::int64_t t0 = T0 - T0 % 600;
  const auto &visible = map.projection.GetScreenBounds();
  const unsigned zoom = SkySight::GetLiveTileZoom(6, 1, 7);
  ASSERT_EQ(zoom, 5u);
  const auto targets =
    SkySight::CollectLiveTileTargets(GeoBitmap::GetTile(visible, zoom),
                                     visible, std::nullopt);
  ASSERT_FALSE(targets.empty());
  for (const auto &t : targets)
    CacheTile(t, t0 - 600);

  /* the server names the current time: every target is wanted now */
  c.GetAPI().SetLiveTime("satellite", t0);

  TestUtil::LogWatch log;
  EXPECT_TRUE(c.UpdateMapOverlay());
  EXPECT_EQ(map.Filled(), targets.size());
  EXPECT_EQ(c.GetSlot(0).time, t0 - 600);
  EXPECT_EQ(c.GetNewestTileTime("satellite"), t0 - 600);
  EXPECT_EQ(log.Count(fmt::format("SkySight live tiles: requesting {} tiles for 'satellite'",
                                  targets.size())), 1u);
  EXPECT_TRUE(c.HasPendingLiveTiles());

  /* a second paint with nothing changed: no request, no log line, no
     picture loaded again */
  const unsigned decoded = map.decoded;
  TestUtil::LogWatch second;
  EXPECT_TRUE(c.UpdateMapOverlay());
  EXPECT_EQ(second.Count("SkySight"), 0u);
  EXPECT_EQ(map.decoded, decoded);

  /* the current centre tile arrives with a coarser one: the coarser
     goes beneath, and the display moves to the current time */
  for (const auto &t : targets)
    CacheTile(t, t0);
  CacheTile(SkySight::GetAncestorTile(targets[0], 2), t0);
  c.Invalidate();
  EXPECT_TRUE(c.UpdateMapOverlay());
  EXPECT_EQ(c.GetSlot(0).time, t0);
  EXPECT_EQ(c.GetSlot(0).tile.zoom, 5u);
  EXPECT_EQ(log.Count("SkySight live tiles: update complete for 'satellite'"), 1u);
}

TEST_F(SkySightClientTest, AncestorBeneathMissingTiles)
{
  auto &c = Make();
  ASSERT_TRUE(c.SetActiveLayer("satellite", false));
  const std::int64_t t0 = T0 - T0 % 600;
  const auto &visible = map.projection.GetScreenBounds();
  const auto targets =
    SkySight::CollectLiveTileTargets(GeoBitmap::GetTile(visible, 5),
                                     visible, std::nullopt);
  c.GetAPI().SetLiveTime("satellite", t0);
  CacheTile(targets[0], t0);
  const auto parent = SkySight::GetAncestorTile(targets[1], 1);
  CacheTile(parent, t0);

  EXPECT_TRUE(c.UpdateMapOverlay());
  ASSERT_GE(map.Filled(), 2u);
  /* slot 0 holds the coarser fallback, the exact tile comes after */
  EXPECT_EQ(c.GetSlot(0).tile, parent);
  bool exact = false;
  for (unsigned i = 1; i < 25; ++i)
    if (c.GetSlot(i).tile == targets[0])
      exact = true;
  EXPECT_TRUE(exact);
}

TEST_F(SkySightClientTest, ProbeWithoutLiveTime)
{
  /* automatic updates off: nothing is requested */
  computer.weather.skysight.auto_update = false;
  auto &c = Make();
  ASSERT_TRUE(c.SetActiveLayer("rain", false));
  TestUtil::LogWatch log;
  c.UpdateMapOverlay();
  EXPECT_EQ(log.Count("requesting"), 0u);

  /* forced ("Set active"): the first target probes the current time */
  ASSERT_TRUE(c.SetActiveLayer("rain", true));
  c.UpdateMapOverlay();
  EXPECT_EQ(log.Count("SkySight live tiles: requesting 1 tiles for 'rain'"), 1u);
}

TEST_F(SkySightClientTest, ForecastImageOfThePage)
{
  server.Route("/api/files/b.zip", {.body = MakeForecastZip("wstar")});
  server.Route("/api/layers", {.body = R"([{"id":"wstar","name":"Thermal",
    "legend":{"colors":[{"value":1,"color":[200,0,0]},{"value":2,"color":[0,0,200]}]}}])"});
  const std::int64_t day = T0 - T0 % 86400;
  server.Route("/api/data", {.body = fmt::format(R"([
      {{"layer_id":"wstar","time":{},"link":"{}"}},
      {{"layer_id":"wstar","time":{},"link":"{}"}}])",
      day + 9 * H, server.Url("/api/files/a.zip"),
      day + 12 * H, server.Url("/api/files/b.zip"))});
  Profile::Set("SkySightSelectedLayers", "wstar,,unknown");

  TestUtil::LogWatch log;
  auto &c = Make();
  /* the catalog arrives after the login; the stored selection follows */
  ASSERT_TRUE(TickUntil([&]{ return c.GetAPI().IsSelected("wstar"); }));
  EXPECT_EQ(c.GetSelectedCount(), 1u);

  /* the page pins 12:00 */
  pages.pages[0].skysight_time = day + 12 * H;
  SelectSkySightForPage(pages.pages[0]);
  ASSERT_TRUE(c.IsActive("wstar"));

  ASSERT_TRUE(TickUntil([&]{
    c.UpdateMapOverlay();
    return map.slots[0] != nullptr;
  }));
  ASSERT_TRUE(map.image.has_value());
  /* the grid's colours from the legend, read back */
  const auto &img = map.image->image;
  ASSERT_GT(img.GetWidth(), 0u);
  bool red = false, blue = false;
  const auto *p = static_cast<const std::uint8_t *>(img.GetData());
  for (unsigned y = 0; y < img.GetHeight(); ++y)
    for (unsigned x = 0; x < img.GetWidth(); ++x) {
      const auto *px = p + y * img.GetPitch() + x * 4;
      if (px[3] == 0)
        continue;
      red |= px[0] == 200 && px[2] == 0;
      blue |= px[0] == 0 && px[2] == 200;
    }
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
  EXPECT_EQ(log.Count("SkySight: overlay "), 1u);
  EXPECT_EQ(Requests("/api/files/a.zip"), 0u) << "only the page's step";

  /* nothing changed: nothing loaded again */
  const unsigned decoded = map.decoded;
  c.UpdateMapOverlay();
  c.UpdateMapOverlay();
  EXPECT_EQ(map.decoded, decoded);

  /* a page without SkySight clears the map */
  pages.pages[0].overlay = 0;
  SelectSkySightForPage(pages.pages[0]);
  EXPECT_FALSE(c.IsActive("wstar"));
  EXPECT_EQ(map.Filled(), 0u);

  /* neither the password nor the key ever reaches the log */
  EXPECT_EQ(log.Count("pw-Secret-77"), 0u);
  EXPECT_EQ(log.Count("KEY-9f8e7d"), 0u);
}

TEST_F(SkySightClientTest, Selection)
{
  auto &c = Make();
  auto &api = c.GetAPI();
  std::string answer = "[";
  for (unsigned i = 0; i < 10; ++i)
    answer += fmt::format(R"({}{{"id":"l{}"}})", i ? "," : "", i);
  answer += "]";
  api.OnLayers(boost::json::parse(answer));

  for (unsigned i = 0; i < 8; ++i)
    EXPECT_TRUE(c.AddSelectedLayer(fmt::format("l{}", i)));
  EXPECT_FALSE(c.AddSelectedLayer("l8")) << "a ninth layer";
  EXPECT_FALSE(c.AddSelectedLayer("nope"));
  EXPECT_STREQ(Profile::Get("SkySightSelectedLayers"), "l0,l1,l2,l3,l4,l5,l6,l7");

  EXPECT_TRUE(c.RemoveSelectedLayer("l3"));
  Profile::Set("SkySightSelectedLayers", "l9,,l1");
  c.LoadSelectedLayers();
  ASSERT_EQ(c.GetSelectedCount(), 2u);
  EXPECT_EQ(c.GetSelectedLayerAt(0)->id, "l9");
  EXPECT_EQ(c.GetSelectedLayerAt(1)->id, "l1");
}

TEST_F(SkySightClientTest, ControlsStepTimeAndLayer)
{
  auto &c = Make();
  c.GetAPI().OnLayers(boost::json::parse(
    R"([{"id":"wstar","name":"Thermal"},{"id":"pfdtot","name":"Total"}])"));
  /* the page's layer, applied before the catalog knew it, is taken up
     with the catalog */
  EXPECT_TRUE(c.IsActive("wstar"));
  EXPECT_TRUE(c.GetAPI().IsSelected("wstar"));
  ASSERT_TRUE(c.AddSelectedLayer("pfdtot"));
  GiveSteps();
  const std::int64_t day = T0 - T0 % 86400;

  SkySightControlsModel model{client};
  model.OnShow();
  char buffer[64];

  /* automatic: the step for now */
  model.FormatTimeLabel(buffer);
  EXPECT_STREQ(buffer, "AUTO: 2026-06-01 12:00");
  EXPECT_TRUE(model.IsTimeAuto());
  model.FormatFieldLabel(buffer);
  EXPECT_STREQ(buffer, "Thermal");

  /* steps forward, no wrap at the end */
  EXPECT_TRUE(model.StepTime(1));
  EXPECT_EQ(pages.pages[0].skysight_time, day + 15 * H);
  EXPECT_FALSE(model.IsTimeAuto());
  EXPECT_FALSE(model.StepTime(1));
  EXPECT_EQ(pages.pages[0].skysight_time, day + 15 * H);
  EXPECT_TRUE(model.StepTime(-2));
  EXPECT_EQ(pages.pages[0].skysight_time, day + 9 * H);
  EXPECT_FALSE(model.StepTime(-1));
  model.FormatTimeLabel(buffer);
  EXPECT_STREQ(buffer, "2026-06-01 09:00");
  EXPECT_TRUE(model.IsTimeLabelHighlighted());

  /* a pinned time the layer no longer offers */
  pages.pages[0].skysight_time = day + 10 * H;
  model.FormatTimeLabel(buffer);
  EXPECT_STREQ(buffer, "2026-06-01 10:00 [no data]");
  EXPECT_FALSE(model.IsTimeLabelHighlighted());

  /* back to automatic */
  model.RequestTimeAuto();
  EXPECT_EQ(pages.pages[0].skysight_time, 0);

  /* layers wrap around */
  EXPECT_TRUE(model.StepField(1));
  EXPECT_STREQ(pages.pages[0].skysight_overlay.c_str(), "pfdtot");
  EXPECT_TRUE(model.StepField(1));
  EXPECT_STREQ(pages.pages[0].skysight_overlay.c_str(), "wstar");
  EXPECT_TRUE(model.StepField(-1));
  EXPECT_STREQ(pages.pages[0].skysight_overlay.c_str(), "pfdtot");
  EXPECT_GT(saves, 0u);

  /* a page without a known layer */
  pages.pages[0].skysight_overlay = "gone";
  model.FormatFieldLabel(buffer);
  EXPECT_STREQ(buffer, "gone");
  model.FormatTimeLabel(buffer);
  EXPECT_STREQ(buffer, "No page layer");
  EXPECT_EQ(model.GetTimeClickAction(), 3);
  EXPECT_FALSE(model.StepTime(1));
  model.OnHide();
}

TEST_F(SkySightClientTest, ControlsCountDownDuringRateLimit)
{
  server.Route("/api/regions", {.status = 429, .headers = {{"Retry-After", "120"}}});
  auto &c = Make();
  ASSERT_TRUE(TickUntil([&]{ return c.IsRateLimited(); }));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("SkySight rate limit reached; continuing in"),
            std::string::npos);

  SkySightControlsModel model{client};
  unsigned refreshes = 0;
  model.SetChangeCallback([&](ControlsUpdate u) {
    if (u == ControlsUpdate::REFRESH)
      ++refreshes;
  });
  char buffer[64];
  model.FormatTimeLabel(buffer);
  const unsigned left = c.GetRateLimitRemaining();
  EXPECT_EQ(std::string{buffer}, fmt::format("Download limit: retry in {} s", left));

  ++now;
  model.OnCountdown();
  EXPECT_EQ(refreshes, 1u);
  model.FormatTimeLabel(buffer);
  EXPECT_EQ(std::string{buffer}, fmt::format("Download limit: retry in {} s", left - 1));

  /* the pause ends: one more refresh, then the time text again */
  server.Route("/api/regions", {.body = R"([{"id":"EUROPE","name":"Europe"}])"});
  now += 200;
  model.OnCountdown();
  EXPECT_EQ(refreshes, 2u);
  model.OnCountdown();
  EXPECT_EQ(refreshes, 2u);
  model.FormatTimeLabel(buffer);
  EXPECT_EQ(std::string_view{buffer}.find("Download limit"), std::string_view::npos);
}

TEST_F(SkySightClientTest, CacheMigrationAndClear)
{
  const fs::path old1 = fs::path{dir.c_str()} / "old-cache";
  fs::create_directories(old1);
  WriteFile(old1 / "EUROPE-wstar-2026-06-01-1200.v2.tif", "old");
  WriteFile(old1 / "regions-v1.cache", "[]");
  fs::create_directories(File("new"));
  WriteFile(File("new") / "regions-v1.cache", "[{\"id\":\"EUROPE\"}]");

  SkySightClient::Hooks hooks;
  hooks.get_map = [this]() -> SkySightMapSlots * { return &map; };
  std::vector<AllocatedPath> old;
  old.emplace_back(AllocatedPath{Path{old1.c_str()}});
  client = std::make_shared<SkySightClient>(*global_curl, Path{File("new").c_str()},
                                            settings, std::move(hooks),
                                            std::move(old),
                                            [this]{ return now.load(); });
  EXPECT_FALSE(fs::exists(old1)) << "emptied and removed";
  EXPECT_TRUE(fs::exists(File("new") / "EUROPE-wstar-2026-06-01-1200.v2.tif"));
  EXPECT_EQ(ReadFile((File("new") / "regions-v1.cache").c_str()),
            "[{\"id\":\"EUROPE\"}]") << "an existing file wins";

  const auto usage = client->ClearCache();
  EXPECT_EQ(usage.files, 1u);
  EXPECT_FALSE(fs::exists(File("new") / "EUROPE-wstar-2026-06-01-1200.v2.tif"));
  EXPECT_TRUE(fs::exists(File("new") / "regions-v1.cache"));
}

TEST_F(SkySightClientTest, TabListRows)
{
  pages.pages[0].overlay = 0;
  computer.weather.skysight.auto_update = false;
  auto &c = Make();
  char first[160], second[256];

  /* one row even without a selection: the catalog's state */
  FormatSkySightListRow(c, 0, first, second);
  EXPECT_STREQ(first, "SkySight");
  EXPECT_STREQ(second, "Loading SkySight catalog...");

  c.GetAPI().OnLayers(boost::json::parse(
    R"([{"id":"wstar","name":"Thermal"},{"id":"pfdtot","name":"Total"}])"));
  FormatSkySightListRow(c, 0, first, second);
  EXPECT_STREQ(second, "No SkySight layers selected. Press Add to list to choose parameters.");

  ASSERT_TRUE(c.AddSelectedLayer("pfdtot"));
  const std::int64_t day = T0 - T0 % 86400;
  c.GetAPI().OnDatafiles("pfdtot", boost::json::parse(fmt::format(R"([
      {{"layer_id":"pfdtot","time":{},"link":"{}"}},
      {{"layer_id":"pfdtot","time":{},"link":"{}"}}])",
      day + 9 * H, server.Url("/api/files/p9.zip"),
      day + 12 * H, server.Url("/api/files/p12.zip"))));
  auto *layer = c.GetAPI().FindLayer("pfdtot");
  ASSERT_NE(layer, nullptr);
  FormatSkySightListRow(c, 0, first, second);
  EXPECT_STREQ(first, "Total");
  EXPECT_STREQ(second, "Forecast steps available. Activate or choose Time to download one.");

  /* "pfdtot" shows the date of its step only */
  layer->update_time = T0 - 120;
  layer->selected_step_time = day + 9 * H;
  ASSERT_TRUE(c.SetActiveLayer("pfdtot", false));
  layer = c.GetAPI().FindLayer("pfdtot");
  layer->update_time = T0 - 120;
  FormatSkySightListRow(c, 0, first, second);
  EXPECT_STREQ(first, "Total [Current page]");
  EXPECT_STREQ(second, "Step 2026-06-01. Data from 09:00 to 12:00. Updated 2 min ago");

  /* busy: the decoder at work */
  layer->decoding = true;
  FormatSkySightListRow(c, 0, first, second);
  EXPECT_STREQ(second, "Decoding forecast data...");
}

TEST_F(SkySightClientTest, CleanUpWaitsForAPlausibleDate)
{
  const auto old = File("EUROPE-wstar-2026-05-31-1200.v2.tif");
  const auto recent = File("EUROPE-wstar-2026-06-01-1200.v2.tif");
  WriteFile(old, "old");
  WriteFile(recent, "new");

  bool known = false;
  SkySightClient::Hooks hooks;
  hooks.get_map = [this]() -> SkySightMapSlots * { return &map; };
  hooks.date_known = [&known]{ return known; };
  client = std::make_shared<SkySightClient>(*global_curl, Path{dir.c_str()},
                                            settings, std::move(hooks),
                                            std::vector<AllocatedPath>{},
                                            [this]{ return now.load(); });
  /* no date yet: forecast files are not judged by age */
  EXPECT_TRUE(fs::exists(old));

  known = true;
  now += 30;
  EXPECT_FALSE(client->RetryCleanup()) << "tried again only after 60 s";
  EXPECT_TRUE(fs::exists(old));

  now += 31;
  EXPECT_TRUE(client->RetryCleanup());
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(recent));

  /* done once: not again */
  now += 120;
  EXPECT_FALSE(client->RetryCleanup());
}

TEST_F(SkySightClientTest, PreloadProgressAndMessages)
{
  auto &c = Make();
  const unsigned before = background_download_progress.GetOperationCount();

  c.OnPreloadProgress(0, 0, 0, 0, 0);
  EXPECT_EQ(background_download_progress.GetOperationCount(), before + 1);
  c.OnPreloadProgress(1, 3, 1, 0, 0);
  c.OnPreloadProgress(3, 3, 1, 0, 40);
  EXPECT_EQ(background_download_progress.GetOperationCount(), before + 1)
    << "one bar for the whole preload";

  c.OnPreloadProgress(5, 3, 3, 1, 0);
  EXPECT_EQ(background_download_progress.GetOperationCount(), before);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "SkySight cache finished: 2 of 3 files ready, 1 failed.");

  c.OnPreloadProgress(0, 0, 0, 0, 0);
  c.OnPreloadProgress(5, 4, 4, 0, 0);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "SkySight offline cache ready: 4 files.");

  /* a cancelled preload takes its bar away */
  c.OnPreloadProgress(0, 0, 0, 0, 0);
  c.OnPreloadCancelled();
  EXPECT_EQ(background_download_progress.GetOperationCount(), before);

  /* the rate-limit notice once per pause, then the resumption */
  c.OnRateLimited();
  c.OnRateLimited();
  c.OnDownloadsResumed();
  c.OnDownloadsResumed();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[3], "SkySight downloads resumed.");
}

TEST_F(SkySightClientTest, ForecastImageArrivesLater)
{
  computer.weather.skysight.auto_update = false;
  auto &c = Make();
  c.GetAPI().OnLayers(boost::json::parse(R"([{"id":"wstar","name":"Thermal",
    "legend":{"colors":[{"value":1,"color":[200,0,0]}]}}])"));
  ASSERT_TRUE(c.IsActive("wstar"));
  GiveSteps();
  SelectSkySightForPage(pages.pages[0]);

  /* nothing cached: looked for once, then nothing until a change */
  TestUtil::LogWatch log;
  EXPECT_FALSE(c.UpdateMapOverlay());
  EXPECT_FALSE(c.UpdateMapOverlay());
  EXPECT_EQ(log.Count("SkySight: no cached forecast image for EUROPE-wstar"), 1u);
  EXPECT_EQ(map.decoded, 0u);
  EXPECT_EQ(Requests("/api/files/"), 0u) << "automatic updates are off";

  /* the image of the selected step appears (a preload, say) */
  SkySightTest::Grid grid;
  grid.variable = "wstar";
  grid.lats = {47, 46};
  grid.lons = {5, 6};
  grid.values = {1, 1, 1, 1};
  const auto nc = File("g.nc").string();
  SkySightTest::WriteGrid(nc, grid);
  const SkySight::Legend legend{{1.f, {200, 0, 0}}};
  ConvertNetCdfToGeoTiff(Path{nc.c_str()},
                         Path{File("EUROPE-wstar-2026-06-01-1200.v2.tif").c_str()},
                         "wstar", legend, []{});
  fs::remove(nc);
  c.Invalidate();
  EXPECT_TRUE(c.UpdateMapOverlay());
  EXPECT_EQ(map.decoded, 1u);
  ASSERT_NE(map.slots[0], nullptr);
  EXPECT_STREQ(map.slots[0]->GetLabel(), "SkySight: Thermal (2026-06-01 12:00)");

  /* the file goes (cache cleared elsewhere): the slot empties */
  fs::remove(File("EUROPE-wstar-2026-06-01-1200.v2.tif"));
  EXPECT_FALSE(c.UpdateMapOverlay());
  EXPECT_EQ(map.slots[0], nullptr);
}
