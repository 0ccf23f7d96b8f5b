#include "TopographyTestUtil.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "TerrainDisplay/Topography/TopographyThread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <thread>

using namespace TopographyTest;

namespace {

/* roads: drawn up to 50 km, labels up to 20 km, important up to 5 km;
   areas: up to 100 km, labels as far */
struct Layers {
  TempDirectory dir;
  TopographyStore store;

  Layers() {
    dir.CopyLayer("roads", {".shp", ".shx", ".dbf", ".qix"});
    dir.CopyLayer("areas");
    StringLineReader reader{{
      "roads,50,,1,128,128,128,2,20,5",
      "areas,100,,0,0,0,255,1,,,128",
    }};
    store.LoadIndex(reader, dir.Get().c_str(), nullptr);
    EXPECT_EQ(store.size(), 2u);
  }
};

const GeoPoint kRoads = GeoPoint::FromDegrees(10.02, 50.005);

} // namespace

/* The next threshold: the largest map scale below which more appears. */
TEST(TopographyThread, ScaleThreshold)
{
  Layers l;
  struct Case {
    double map_scale, expected;
  };
  static constexpr Case cases[] = {
    /* both drawn, road labels hidden above 20 km */
    {30000, 20000},
    /* all drawn with labels: nothing more to come */
    {10000, -1},
    {20000, -1},
    /* roads not drawn (label range below range): their range; areas
       drawn with labels */
    {60000, 50000},
    /* nothing drawn: the largest range */
    {150000, 100000},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TopographyThread::CalcScaleThreshold(l.store, c.map_scale),
              c.expected) << c.map_scale;
}

/* A trigger loads the layers around the view on a thread at idle
   priority and calls back; inside the cached box nothing happens unless
   a range is crossed. */
TEST(TopographyThread, TriggerAndRanges)
{
  Layers l;
  std::mutex m;
  std::condition_variable cv;
  unsigned calls = 0;
  int policy = -1;

  TopographyThread thread(l.store, [&] {
    const std::lock_guard lock{m};
    ++calls;
    policy = sched_getscheduler(0);
    cv.notify_all();
  });

  auto wait_calls = [&](unsigned n) {
    std::unique_lock lock{m};
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return calls >= n; });
  };

  /* just above the roads' range: only the areas load */
  thread.Trigger(MakeProjection(kRoads, 50001));
  ASSERT_TRUE(wait_calls(1));
  thread.WaitIdle();
  EXPECT_EQ(policy, SCHED_IDLE);
  EXPECT_EQ(l.store[0].GetLoadedCount(), 0u);
  EXPECT_GT(l.store[1].GetLoadedCount(), 0u);
  EXPECT_EQ(thread.GetScaleThreshold(), 50000);

  /* just inside: the roads load too */
  thread.Trigger(MakeProjection(kRoads, 49999));
  ASSERT_TRUE(wait_calls(2));
  thread.WaitIdle();
  EXPECT_GT(l.store[0].GetLoadedCount(), 0u);
  EXPECT_EQ(thread.GetScaleThreshold(), 20000);

  /* a small pan inside the cached box at the same scale: no pass */
  thread.Trigger(MakeProjection(GeoPoint::FromDegrees(10.0201, 50.005), 49999));
  thread.WaitIdle();
  {
    const std::lock_guard lock{m};
    EXPECT_EQ(calls, 2u);
  }

  /* zooming in past the road labels' range, still inside the box */
  thread.Trigger(MakeProjection(kRoads, 19999));
  ASSERT_TRUE(wait_calls(3));
  thread.WaitIdle();
  EXPECT_EQ(thread.GetScaleThreshold(), -1);

  /* triggers while passes run are merged; stop joins */
  for (int i = 0; i < 20; ++i)
    thread.Trigger(MakeProjection(GeoPoint::FromDegrees(10 + i * 0.05, 50), 10000));
  thread.WaitIdle();
  thread.Stop();
  {
    const std::lock_guard lock{m};
    EXPECT_GE(calls, 4u);
    EXPECT_LE(calls, 23u);
  }
}

/* The visible lists of a layer: shapes overlapping 1.2 times the screen
   box, points only with an icon, kept while the view stays near. */
TEST(TopographyRenderer, VisibleLists)
{
  TempDirectory dir;
  dir.CopyLayer("roads", {".shp", ".shx", ".dbf", ".qix"});
  dir.CopyLayer("points");
  StringLineReader reader{{
    "roads,50,,1,128,128,128,2,20,5",
    "points,50,mountain_top,1,0,0,0",
    "points,50,,1,0,0,0",
  }};
  TopographyStore store;
  store.LoadIndex(reader, dir.Get().c_str(), nullptr);
  ASSERT_EQ(store.size(), 3u);

  const auto view = MakeProjection(GeoPoint::FromDegrees(10.1, 50.1), 20000);
  store.ScanVisibility(view);

  const TopographyLook look;
  TopographyRenderer renderer(store, look);
  for (std::size_t i = 0; i < store.size(); ++i) {
    const auto lock = store[i].Lock();
    renderer.GetFileRenderer(i).UpdateVisible(view);
  }

  /* 20 km per eighth of 400 pixels: ±96 km with the margin, every
     road (one record of eight is null) */
  EXPECT_EQ(renderer.GetFileRenderer(0).GetVisibleShapes().size(), 7u);
  const auto &points = renderer.GetFileRenderer(1).GetVisiblePoints();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].longitude.Degrees(), 10.0, 1e-5);
  EXPECT_NEAR(points[0].latitude.Degrees(), 50.0, 1e-5);
  EXPECT_NEAR(points[1].latitude.Degrees(), 50.5, 1e-5);
  EXPECT_TRUE(renderer.GetFileRenderer(2).GetVisiblePoints().empty());

  /* zoomed in to ±24 km: the lists are built again, four roads remain */
  const auto close = MakeProjection(GeoPoint::FromDegrees(10.1, 50.1), 5000);
  {
    const auto lock = store[0].Lock();
    renderer.GetFileRenderer(0).UpdateVisible(close);
  }
  EXPECT_EQ(renderer.GetFileRenderer(0).GetVisibleShapes().size(), 4u);

  /* the plane's inverse, and its clamp far north */
  const GeoPoint c = GeoPoint::FromDegrees(10, 50);
  const double cy = WindowProjection::Mercator(c.latitude.Radians());
  const GeoPoint g = TopographyPlaneToGeo({0.01f, 0.02f}, c, cy);
  EXPECT_NEAR(g.longitude.Radians(), c.longitude.Radians() + 0.01, 1e-7);
  EXPECT_NEAR(WindowProjection::Mercator(g.latitude.Radians()), cy + 0.02, 1e-6);
  EXPECT_DOUBLE_EQ(TopographyPlaneToGeo({0, 5}, c, cy).latitude.Radians(),
                   WindowProjection::kInverseMercatorLimit);
}

TEST(TopographyRenderer, LevelsAndSteps)
{
  struct Case {
    double range, scale;
    unsigned level, step;
  };
  static constexpr Case cases[] = {
    {50000, 40000, 3, 4},
    {50000, 30000, 3, 3},
    {50000, 20000, 2, 2},
    {50000, 15000, 1, 2},
    {50000, 12600, 1, 2},
    {50000, 12400, 0, 1},
    {50000, 10000, 0, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(TopographyThinningLevel(c.range, c.scale), c.level) << c.scale;
    EXPECT_EQ(TopographyLabelStep(c.range, c.scale), c.step) << c.scale;
  }
}
