#include "TerrainLoadTestUtil.hpp"
#include "TerrainDisplay/AsyncTerrainOverviewLoader.hpp"
#include "TerrainDisplay/TerrainThread.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/OpenTerrain.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <cmath>
#include <string>

#include <pthread.h>
#include <sched.h>

using namespace TerrainLoadTest;

namespace {

/**
 * A terrain (by default 1100 × 600 pixels in 64-pixel tiles) between 5°
 * and 10° east, 45° and 47° north, decoded by a fake; a terrain thread
 * on it that counts its completion calls.
 */
struct ThreadTest {
  TestUtil::TempDir dir{"terrain-thread"};
  CountingDecoder decoder;
  NullOperationEnvironment env;
  std::unique_ptr<RasterTerrain> terrain;
  std::atomic<unsigned> completions{0};
  std::optional<TerrainThread> thread;

  explicit ThreadTest(const char *comment = "Zeplor 5 10 45 47",
                      unsigned width = 1100, unsigned height = 600,
                      unsigned tile_size = 64)
    :decoder(width, height, comment, tile_size) {
    const auto map = dir.Get() / "map.zpm";
    /* the fake decoder needs no raster, only an archive to hold */
    TestUtil::WriteFile(map, TestUtil::ReadFile(ZEPLOR_SHARED_DATA_DIR
                                                "/terrain/cascades_map.zpm"));
    if (decoder.stream.comment.find("Zeplor") == std::string::npos) {
      /* without bounds the full pass fails: fill the raster by hand */
      terrain = std::make_unique<RasterTerrain>(ZipArchive(map.c_str()),
                                                decoder.Get());
      std::shared_mutex mutex;
      TerrainTileLoader loader(mutex, terrain->GetMap().GetTileCache(),
                               true, false, env);
      decoder.stream.Decode(loader);
    } else
      terrain = OpenTerrain(nullptr, map.c_str(), env, decoder.Get());

    decoder.runs = 0;
    thread.emplace(*terrain, [this] { ++completions; });
  }

  ~ThreadTest() {
    thread.reset();
  }

  /** The location of a pixel's centre. */
  GeoPoint Pixel(double x, double y) const {
    const auto &p = terrain->GetMap().GetProjection();
    return GeoPoint(Angle::Radians((x * 256 + 128 + p.GetXOffset()) / p.GetXScale()),
                    Angle::Radians((p.GetYOffset() - y * 256 - 128) / p.GetYScale()));
  }

  /** Triggers and waits until the thread is idle again. */
  void Trigger(const GeoPoint &location, double radius) {
    thread->Trigger(location, radius);
    thread->WaitDone();
  }

  unsigned CountLoaded() const {
    const auto &cache = terrain->GetMap().GetTileCache();
    unsigned n = 0;
    for (unsigned i = 0; i < cache.GetTileCount(); ++i)
      n += cache.GetTile(i).IsLoaded();
    return n;
  }
};

/** @p distance metres north of @p p, along the meridian */
GeoPoint
North(const GeoPoint &p, double distance)
{
  return GeoPoint(p.longitude, p.latitude + Angle::Radians(distance / 6371000));
}

/** about @p distance metres east of @p p */
GeoPoint
East(const GeoPoint &p, double distance)
{
  return GeoPoint(p.longitude + Angle::Radians(distance / 6371000 /
                                               std::cos(p.latitude.Radians())),
                  p.latitude);
}

} // namespace

/* Which view changes start an update: the first one always; then a
   larger radius, or a centre 1000 m or more from the last update's. */
TEST(TerrainThread, TriggerRules)
{
  ThreadTest t;
  const GeoPoint centre = t.Pixel(550, 300);
  constexpr double radius = 5000;

  t.Trigger(centre, radius);
  EXPECT_EQ(t.completions, 1u);
  EXPECT_GE(t.decoder.runs, 1u);

  struct Step {
    const char *what;
    GeoPoint location;
    double radius;
    bool update;
  };

  const Step steps[] = {
    {"the same view", centre, radius, false},
    {"zoomed in", centre, radius / 2, false},
    {"panned 999 m", North(centre, 999), radius, false},
    {"panned 1000 m", North(centre, 1000.001), radius, true},
    /* measured from the last update, not from the last request */
    {"back 999 m", North(centre, 1.001), radius, false},
    {"back 1998 m", North(centre, -997.999), radius, true},
    {"zoomed out", North(centre, -997.999), radius * 1.01, true},
    {"invalid centre", GeoPoint::Invalid(), radius * 2, false},
  };

  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    const unsigned before = t.completions;
    t.Trigger(s.location, s.radius);
    EXPECT_EQ(t.completions, before + s.update);
  }
}

/* The radius is half the screen width in metres around the screen's
   centre. */
TEST(TerrainThread, TriggerFromProjection)
{
  ThreadTest t;
  WindowProjection projection;
  projection.SetScreenSize({640, 480});
  projection.SetScreenOrigin({320, 240});
  projection.SetGeoLocation(t.Pixel(100, 100));
  projection.SetScale(640 / 20000.); // 20 km across
  projection.UpdateScreenBounds();

  t.thread->Trigger(projection);
  t.thread->WaitDone();
  EXPECT_EQ(t.completions, 1u);

  /* the same centre with 10 km as the radius: nothing new */
  const GeoPoint centre = projection.GetGeoScreenCenter();
  t.Trigger(centre, 9999);
  t.Trigger(centre, 10000 - 1e-6);
  EXPECT_EQ(t.completions, 1u);
  t.Trigger(centre, 10000.01);
  EXPECT_EQ(t.completions, 2u);

  /* the tiles within 10 km are loaded, those beyond the poll's margin
     are not */
  const auto &map = t.terrain->GetMap();
  const auto tile_at = [&](const GeoPoint &p) -> const RasterTile & {
    const auto pixel = map.GetProjection().ProjectFine(p) >> 8;
    return map.GetTileCache().GetTileAt(pixel.x, pixel.y);
  };
  EXPECT_TRUE(tile_at(East(centre, 9000)).IsLoaded());
  EXPECT_TRUE(tile_at(North(centre, -9000)).IsLoaded());
  EXPECT_FALSE(tile_at(t.Pixel(1090, 590)).IsLoaded());
}

/* One trigger loads every missing tile, 16 per pass, on the idle
   priority thread named "Terrain", then calls back once; the first pass
   runs although no pass has reported work yet. */
TEST(TerrainThread, PassesUntilComplete)
{
  /* 20 tiles of 128 pixels, all within the poll's margin of the middle */
  ThreadTest t("Zeplor 5 10 45 47", 640, 512, 128);
  std::string thread_name;
  int policy = -1;
  t.decoder.before = [&](TerrainTileLoader &) {
    char name[32];
    pthread_getname_np(pthread_self(), name, sizeof(name));
    thread_name = name;
    policy = sched_getscheduler(0);
  };

  t.Trigger(t.Pixel(320, 256), 0);
  EXPECT_EQ(t.CountLoaded(), 20u);
  EXPECT_EQ(t.decoder.runs, 2u);
  EXPECT_EQ(t.completions, 1u);
  EXPECT_EQ(thread_name, "Terrain");
  EXPECT_EQ(policy, SCHED_IDLE);

  for (unsigned y = 0; y < 512; y += 9)
    for (unsigned x = 0; x < 640; x += 7)
      ASSERT_EQ(t.terrain->GetTerrainHeight(t.Pixel(x, y)).GetValue(), Bumpy(x, y));
}

/* A terrain without valid bounds: the thread runs, but nothing is
   polled or decoded. */
TEST(TerrainThread, InvalidBounds)
{
  ThreadTest t("no bounds");
  ASSERT_FALSE(t.terrain->GetBounds().IsValid());
  t.Trigger(GeoPoint::FromDegrees(7, 46), 5000);
  EXPECT_EQ(t.completions, 1u);
  EXPECT_EQ(t.decoder.runs, 0u);
  EXPECT_EQ(t.CountLoaded(), 0u);
}

/* Stopping while a pass decodes: the pass ends, no further pass starts
   although tiles are still missing, and Stop() returns with the thread
   joined. */
TEST(TerrainThread, StopDuringLoad)
{
  ThreadTest t;
  std::atomic_bool started{false}, release{false};
  t.decoder.before = [&](TerrainTileLoader &) {
    started = true;
    WaitFor([&] { return release.load(); });
  };

  t.thread->Trigger(t.Pixel(550, 300), 100000);
  ASSERT_TRUE(WaitFor([&] { return started.load(); }));

  std::atomic_bool stopped{false};
  std::thread stopper([&] {
    t.thread->Stop();
    stopped = true;
  });

  std::this_thread::sleep_for(std::chrono::milliseconds{50});
  EXPECT_FALSE(stopped) << "Stop() must wait for the running pass";
  release = true;
  stopper.join();

  EXPECT_EQ(t.decoder.runs, 1u);
  EXPECT_TRUE(t.terrain->GetMap().GetTileCache().IsDirty());
  EXPECT_EQ(t.CountLoaded(), 16u);

  /* a later trigger starts the thread again */
  t.decoder.before = nullptr;
  t.Trigger(t.Pixel(550, 300), 100001);
  EXPECT_GT(t.decoder.runs, 1u);
  EXPECT_FALSE(t.terrain->GetMap().GetTileCache().IsDirty());
}

/* The shared map file through the background loader and the real
   decoder; the thread then loads every tile, and the terrain answers
   what a full decode of all tiles holds. */
TEST(TerrainThread, RealMapFile)
{
  const char *const map = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";
  NullOperationEnvironment env;

  AsyncTerrainOverviewLoader loader;
  loader.Start(nullptr, map, env, nullptr);
  const auto terrain = loader.Wait();
  ASSERT_NE(terrain, nullptr);
  ASSERT_TRUE(terrain->IsDefined());

  RasterTileCache full;
  LoadTerrainOverview(terrain->GetArchive(), "terrain.jp2", nullptr, full, true, env);

  std::atomic<unsigned> completions{0};
  TerrainThread thread(*terrain, [&] { ++completions; });
  const auto &m = terrain->GetMap();
  const auto pixel = [&](double x, double y) {
    const auto &p = m.GetProjection();
    return GeoPoint(Angle::Radians((x * 256 + 128 + p.GetXOffset()) / p.GetXScale()),
                    Angle::Radians((p.GetYOffset() - y * 256 - 128) / p.GetYScale()));
  };

  thread.Trigger(pixel(m.GetWidth() / 2, m.GetHeight() / 2), 1e6);
  thread.WaitDone();
  EXPECT_EQ(completions, 1u);
  EXPECT_FALSE(m.GetTileCache().IsDirty());

  for (unsigned y = 0; y < m.GetHeight(); ++y)
    for (unsigned x = 0; x < m.GetWidth(); ++x)
      ASSERT_EQ(terrain->GetTerrainHeight(pixel(x, y)), full.GetHeight(x, y))
        << x << "," << y;
}
