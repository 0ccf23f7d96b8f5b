#include "MovingMap/MbTilesFixture.hpp"
#include "MovingMap/BaseMap/TileLayer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "support/FakeHttpServer.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Foundation/OS/Event/Loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

using namespace BaseMap;

namespace {

constexpr PixelSize kSize{400, 300};
const RGB kTileGreen{0, 180, 0}, kTileRed{220, 0, 0};
const GeoPoint kHere = GeoPoint::FromDegrees(7.3, 51.3);

/* The UI queue and loop on the test thread, the I/O loop with the HTTP
   client on its own, a loop-back tile server and a cache folder. */
class BaseMapLayer : public GLFixture800 {
protected:
  std::optional<EventQueue> queue;
  std::optional<UI::EventLoop> ui_loop;
  AsioThread io;
  CurlGlobal *curl = nullptr;
  FakeHttpServer server;
  TestUtil::TempDir dir{"basemap"};
  double now = 1.7e9;
  unsigned redraws = 0;

  void SetUp() override {
    GLFixture800::SetUp();
    queue.emplace();
    ui_loop.emplace(*queue);
    io.Start();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    io.GetEventLoop().InjectCall([this]{ curl = new CurlGlobal(io.GetEventLoop()); });
  }

  void TearDown() override {
    io.GetEventLoop().InjectCall([this]{ delete curl; });
    io.Stop();
    curl_global_cleanup();
    ui_loop.reset();
    queue.reset();
    GLFixture800::TearDown();
  }

  BaseMapTileSource Source() const {
    return MakeOsmTileSource(server.Url("/{z}/{x}/{y}.png"));
  }

  std::unique_ptr<TileLayer> MakeLayer() {
    auto layer = std::make_unique<TileLayer>(Source(), *curl, [this]{ ++redraws; },
                                             AllocatedPath(dir.Get().c_str()));
    layer->SetClock([this]{ return now; });
    return layer;
  }

  static WindowProjection View(GeoPoint center, double zoom) {
    WindowProjection p;
    p.SetScreenSize(kSize);
    p.SetScreenOrigin({int32_t(kSize.width / 2), int32_t(kSize.height / 2)});
    p.SetGeoLocation(center);
    p.SetZoomLevel(zoom);
    p.UpdateScreenBounds();
    return p;
  }

  /* every tile of the view's grid answered with @p body */
  void Serve(const WindowProjection &v, const std::string &body) {
    const TileGrid grid = GetTileGrid(v.GetScreenBounds(), v.GetWebMapZoom(), Source());
    for (TileKey k : grid.keys)
      server.Route("/" + std::to_string(GetZoom(k)) + "/" + std::to_string(GetX(k)) +
                   "/" + std::to_string(GetY(k)) + ".png", {.body = body});
  }

  void DispatchPending() {
    SDL_Event event;
    while (queue->Poll(event))
      ui_loop->Dispatch(event);
  }

  /* dispatches the UI queue until @p done, for at most 20 s */
  template<typename F>
  bool DispatchUntil(F &&done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      DispatchPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  void Frame(TileLayer &layer, const WindowProjection &v, Surface &s) {
    layer.Draw(s.GetCanvas(), v);
  }
};

std::size_t
CountFiles(const std::filesystem::path &dir, std::string_view suffix)
{
  std::size_t n = 0;
  for (const auto &e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().string().ends_with(suffix))
      ++n;
  return n;
}

} // namespace

/* With an empty cache the first frame draws nothing, queues every
   visible tile and runs two downloads; each finished one starts the
   next and asks for a redraw, until the map is full of the served
   tiles, all in the cache. */
TEST_F(BaseMapLayer, FillsFromTheServer)
{
  const WindowProjection v = View(kHere, 12);
  Serve(v, TestUtil::SolidPNG(0, 180, 0));
  const TileGrid grid = GetTileGrid(v.GetScreenBounds(), 12, Source());
  ASSERT_GE(grid.keys.size(), 4u);

  auto layer = MakeLayer();
  EXPECT_STREQ(layer->GetLabel(), "\u00a9 OpenStreetMap contributors");
  {
    Surface s(kSize);
    Frame(*layer, v, s);
    EXPECT_TRUE(s(200, 150).Near(kWhite));
  }
  EXPECT_EQ(layer->GetRunningCount(), 2u);
  EXPECT_EQ(layer->GetQueueSize(), grid.keys.size() - 2);
  /* the two tiles nearest the centre first, at once (the server may
     see their requests after the third's) */
  EXPECT_TRUE(layer->IsDownloading(grid.keys[0]));
  EXPECT_TRUE(layer->IsDownloading(grid.keys[1]));

  /* the map redraws whenever a tile arrived */
  std::size_t most_running = 0;
  unsigned drawn = 0;
  ASSERT_TRUE(DispatchUntil([&]{
    most_running = std::max(most_running, layer->GetRunningCount());
    if (redraws > drawn) {
      drawn = redraws;
      Surface s(kSize);
      Frame(*layer, v, s);
    }
    return CountFiles(dir.Get(), ".png") == grid.keys.size() &&
      layer->GetRunningCount() == 0;
  }));
  EXPECT_LE(most_running, 2u);
  EXPECT_EQ(server.CountRequests(), grid.keys.size());
  EXPECT_EQ(CountFiles(dir.Get(), ".tmp"), 0u);

  /* every tile asked for once, with the program's agent */
  const auto requests = server.GetRequests();
  const TileKey centre = grid.keys.front();
  auto target = [](TileKey k) {
    return "/12/" + std::to_string(GetX(k)) + "/" + std::to_string(GetY(k)) + ".png";
  };
  std::set<std::string> asked;
  for (const auto &r : requests)
    asked.insert(r.target);
  std::set<std::string> visible;
  for (const TileKey k : grid.keys)
    visible.insert(target(k));
  EXPECT_EQ(asked, visible);
  for (const auto &r : requests)
    EXPECT_TRUE(r.Header("User-Agent").starts_with("Zeplor v"))
      << r.Header("User-Agent");
  EXPECT_TRUE(std::filesystem::is_regular_file(
    std::string(layer->GetTilePath(centre).c_str())));

  /* six files a frame are decoded: a few frames fill the screen */
  for (unsigned i = 0; i * TileLayer::kLoadsPerFrame < grid.keys.size(); ++i) {
    Surface s(kSize);
    Frame(*layer, v, s);
  }
  Surface s(kSize);
  Frame(*layer, v, s);
  for (PixelPoint p : {PixelPoint{200, 150}, PixelPoint{2, 2}, PixelPoint{397, 297}})
    EXPECT_TRUE(s(p.x, p.y).Near(kTileGreen, 20)) << p.x << "," << p.y << " " << s(p.x, p.y);
  EXPECT_EQ(server.CountRequests(), grid.keys.size());
}

/* A tile the server does not have (404) is not asked for again for ten
   minutes, without a log line; a tile over 2 MiB fails with "Tile is
   too large" and leaves no file. */
TEST_F(BaseMapLayer, FailedTilesAreBlocked)
{
  const WindowProjection v = View(kHere, 12);
  const TileGrid grid = GetTileGrid(v.GetScreenBounds(), 12, Source());
  const TileKey centre = grid.keys.front();
  const TileKey second = grid.keys[1];
  auto path = [](TileKey k) {
    return "/12/" + std::to_string(GetX(k)) + "/" + std::to_string(GetY(k)) + ".png";
  };
  server.Route(path(second), {.body = std::string(3 * 1024 * 1024, 'x')});
  /* the others answer 404 */

  const TestUtil::LogWatch log;
  auto layer = MakeLayer();
  {
    Surface s(kSize);
    Frame(*layer, v, s);
  }
  ASSERT_TRUE(DispatchUntil([&]{
    return layer->GetBlockedUntil(centre) && layer->GetBlockedUntil(second);
  }));
  EXPECT_EQ(*layer->GetBlockedUntil(centre), now + 600);
  EXPECT_EQ(*layer->GetBlockedUntil(second), now + 600);
  EXPECT_FALSE(std::filesystem::exists(std::string(layer->GetTilePath(second).c_str())));
  EXPECT_FALSE(std::filesystem::exists(std::string(layer->GetTilePath(centre).c_str())));
  EXPECT_EQ(log.Count("Tile is too large"), 1u);
  EXPECT_EQ(log.Count("Base map: tile download failed"), 1u);

  /* let the other tiles fail too */
  ASSERT_TRUE(DispatchUntil([&]{
    return layer->GetRunningCount() == 0 && layer->GetQueueSize() == 0;
  }));
  EXPECT_EQ(CountFiles(dir.Get(), ".png") + CountFiles(dir.Get(), ".tmp"), 0u);
  const std::size_t asked = server.CountRequests();
  EXPECT_EQ(asked, grid.keys.size());

  /* nine minutes later: nothing is asked again */
  now += 540;
  {
    Surface s(kSize);
    Frame(*layer, v, s);
  }
  EXPECT_EQ(layer->GetRunningCount(), 0u);
  EXPECT_EQ(layer->GetQueueSize(), 0u);

  /* after ten minutes they are */
  now += 61;
  {
    Surface s(kSize);
    Frame(*layer, v, s);
  }
  EXPECT_EQ(layer->GetRunningCount(), 2u);
  ASSERT_TRUE(server.WaitForRequests(asked + 1));
}

/* A cached zoom-12 tile is drawn stretched in place of its missing
   zoom-14 descendants, which are queued; the ancestor is never
   downloaded for that.  A cache file that is no picture is logged,
   deleted and blocked. */
TEST_F(BaseMapLayer, AncestorStandsIn)
{
  const WindowProjection v = View(kHere, 14);
  const TileGrid grid = GetTileGrid(v.GetScreenBounds(), 14, Source());
  /* the tile under the screen's centre */
  const TileKey centre = MakeTileKey(14, LongitudeToTileX(kHere.longitude.Radians(), 14),
                                     LatitudeToTileY(kHere.latitude.Radians(), 14));
  ASSERT_NE(std::find(grid.keys.begin(), grid.keys.end(), centre), grid.keys.end());
  const TileKey parent = MakeTileKey(12, GetX(centre) >> 2, GetY(centre) >> 2);

  auto layer = MakeLayer();
  TestUtil::WriteFile(layer->GetTilePath(parent).c_str(), TestUtil::SolidPNG(220, 0, 0));

  /* a broken zoom-13 file is found first on the way up */
  const TileKey broken = MakeTileKey(13, GetX(centre) >> 1, GetY(centre) >> 1);
  TestUtil::WriteFile(layer->GetTilePath(broken).c_str(), "not a picture");

  const TestUtil::LogWatch log;
  Surface s(kSize);
  Frame(*layer, v, s);
  EXPECT_TRUE(s(200, 150).Near(kTileRed, 20)) << s(200, 150);

  EXPECT_TRUE(layer->IsCached(parent));
  EXPECT_FALSE(layer->IsCached(centre));
  EXPECT_GT(layer->GetQueueSize() + layer->GetRunningCount(), 0u);
  EXPECT_EQ(log.Count("Base map: failed to load"), 1u);
  EXPECT_FALSE(std::filesystem::exists(std::string(layer->GetTilePath(broken).c_str())));
  EXPECT_EQ(*layer->GetBlockedUntil(broken), now + 600);

  ASSERT_TRUE(DispatchUntil([&]{ return layer->GetRunningCount() == 0; }));
  for (const auto &r : server.GetRequests())
    EXPECT_TRUE(r.target.starts_with("/14/")) << r.target;
}

/* Offline with more cached tiles than a frame decodes: the files that
   wait for a later frame are never asked of the server (whose failure
   would block them for ten minutes), and each frame that left some asks
   for the next; in a few frames every visible tile is drawn. */
TEST_F(BaseMapLayer, CachedTilesWaitForTheirFrame)
{
  auto layer = MakeLayer();
  const WindowProjection v = View(kHere, 10);
  const TileGrid grid = GetTileGrid(v.GetScreenBounds(), 10, Source());
  ASSERT_GT(grid.keys.size(), TileLayer::kLoadsPerFrame);
  for (TileKey k : grid.keys)
    TestUtil::WriteFile(layer->GetTilePath(k).c_str(), TestUtil::SolidPNG(0, 180, 0, 4));
  /* the server answers 404 to everything */

  unsigned frames = 0;
  while (frames < 2 * grid.keys.size()) {
    const unsigned asked = redraws;
    Surface s(kSize);
    Frame(*layer, v, s);
    ++frames;
    ASSERT_TRUE(DispatchUntil([&]{ return layer->GetRunningCount() == 0; }));
    if (redraws == asked)
      break;
  }

  EXPECT_EQ(frames, (grid.keys.size() + TileLayer::kLoadsPerFrame - 1) /
            TileLayer::kLoadsPerFrame);
  for (TileKey k : grid.keys) {
    EXPECT_TRUE(layer->IsCached(k));
    EXPECT_FALSE(layer->GetBlockedUntil(k));
  }
  EXPECT_EQ(server.CountRequests(), 0u);
  Surface s(kSize);
  Frame(*layer, v, s);
  for (PixelPoint p : {PixelPoint{200, 150}, PixelPoint{2, 2}, PixelPoint{397, 297}})
    EXPECT_TRUE(s(p.x, p.y).Near(kTileGreen, 20)) << p.x << "," << p.y << " " << s(p.x, p.y);
}

/* Six files a frame are decoded; the memory cache keeps 128 tiles and
   never those of the current frame. */
TEST_F(BaseMapLayer, DecodesPerFrameAndCacheBound)
{
  auto layer = MakeLayer();
  const std::string png = TestUtil::SolidPNG(0, 180, 0, 4);

  /* a 12 × 12 block of cached tiles at zoom 10 */
  const unsigned x0 = LongitudeToTileX(kHere.longitude.Radians(), 10) - 6;
  const unsigned y0 = LatitudeToTileY(kHere.latitude.Radians(), 10) - 6;
  for (unsigned y = y0; y < y0 + 12; ++y)
    for (unsigned x = x0; x < x0 + 12; ++x)
      TestUtil::WriteFile(layer->GetTilePath(MakeTileKey(10, x, y)).c_str(), png);

  const WindowProjection v = View(kHere, 10);
  const std::size_t visible = GetTileGrid(v.GetScreenBounds(), 10, Source()).keys.size();
  ASSERT_GT(visible, 6u);
  {
    Surface s(kSize);
    Frame(*layer, v, s);
  }
  EXPECT_EQ(layer->GetCachedTileCount(), 6u);
  {
    Surface s(kSize);
    Frame(*layer, v, s);
  }
  EXPECT_EQ(layer->GetCachedTileCount(), std::min<std::size_t>(12, visible));

  /* pan over the block: at most 128 stay */
  const GeoQuadrilateral t = TileToGeoQuadrilateral(10, x0, y0);
  const Angle w = t.top_right.longitude - t.top_left.longitude;
  const Angle h = t.top_left.latitude - t.bottom_left.latitude;
  for (int dy = -5; dy <= 5; ++dy)
    for (int dx = -5; dx <= 5; ++dx)
      for (int i = 0; i < 3; ++i) {
        Surface s(kSize);
        Frame(*layer, View(GeoPoint(kHere.longitude + w * dx,
                                    kHere.latitude + h * dy), 10), s);
        EXPECT_LE(layer->GetCachedTileCount(), TileLayer::kMaxCachedTiles);
      }
  EXPECT_EQ(layer->GetCachedTileCount(), TileLayer::kMaxCachedTiles);

  /* the last view's tiles are still there */
  const TileGrid last = GetTileGrid(View(GeoPoint(kHere.longitude + w * 5,
                                                  kHere.latitude + h * 5), 10)
                                      .GetScreenBounds(), 10, Source());
  for (TileKey k : last.keys) {
    if (GetX(k) >= x0 && GetX(k) < x0 + 12 && GetY(k) >= y0 && GetY(k) < y0 + 12) {
      EXPECT_TRUE(layer->IsCached(k));
    }
  }
}
