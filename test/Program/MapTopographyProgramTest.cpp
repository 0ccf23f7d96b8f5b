#include "support/ProgramHarness.hpp"
#include "Shell/MainWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

/* the demo map file: terrain and a made-up topography */
const std::string DEMO_MAP = ZEPLOR_TEST_SOURCE_DIR "/../demo/maps/demo.zpm";

/* the first points of the demo's first road, and its colour from the
   demo's layer list */
const GeoPoint kRoad[] = {
  GeoPoint::FromDegrees(-121.598333, 47.8175),
  GeoPoint::FromDegrees(-121.595833, 47.8175),
  GeoPoint::FromDegrees(-121.593056, 47.815278),
  GeoPoint::FromDegrees(-121.59, 47.815278),
};
constexpr int kRoadColour[3] = {240, 64, 64};

struct Frame {
  PixelSize size;
  std::vector<std::uint8_t> rgb;

  /* whether a pixel within @p radius of @p p has the road's colour */
  bool RoadNear(PixelPoint p, int radius) const {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        const int x = p.x + dx, y = p.y + dy;
        if (x < 0 || y < 0 || unsigned(x) >= size.width ||
            unsigned(y) >= size.height)
          continue;
        const std::uint8_t *q = &rgb[(std::size_t(y) * size.width + x) * 3];
        bool near = true;
        for (unsigned i = 0; i < 3; ++i)
          near = near && std::abs(q[i] - kRoadColour[i]) <= 8;
        if (near)
          return true;
      }
    return false;
  }
};

} // namespace

/* The demo map's topography, drawn in the running program over its
   terrain: the road in the colour its layer list gives, along its
   points, and nothing of that colour away from it. */
TEST(Program, MapDrawsTheDemoTopography)
{
  E2E::Program program;
  const std::string map = program.AddFile(DEMO_MAP, "", "demo.zpm");
  program.Profile("MapFile", map);
  ASSERT_TRUE(program.Start()) << program.Log();

  const GeoPoint centre = GeoPoint::FromDegrees(-121.594, 47.8165);
  Frame frame;
  std::vector<PixelPoint> road;
  PixelPoint beside{};
  /* the topography thread loads the layer after the first frames */
  const bool drawn = E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      GlueMapWindow *m = GetMainWindow()->GetMap();
      m->SetFollowMode(MapWindow::FollowMode::PAN);
      m->SetLocation(centre);
      m->SetMapScaleNow(1000);
      m->FullRedraw();
      const PixelRect rc = m->GetPosition();
      road.clear();
      for (const GeoPoint &g : kRoad) {
        const PixelPoint p = m->GetRenderProjection().GeoToScreen(g);
        road.push_back({rc.left + p.x, rc.top + p.y});
      }
      /* 1 km north of the road: open terrain */
      const PixelPoint b = m->GetRenderProjection().GeoToScreen(
        GeoPoint::FromDegrees(-121.594, 47.8265));
      beside = {rc.left + b.x, rc.top + b.y};
    });
    frame.rgb = program.ReadFrame(frame.size);
    for (const PixelPoint p : road)
      if (!frame.RoadNear(p, 2))
        return false;
    return !road.empty();
  }, 60s);
  EXPECT_TRUE(drawn) << program.Log();
  EXPECT_FALSE(frame.RoadNear(beside, 3)) << beside.x << "," << beside.y;

  EXPECT_EQ(program.Stop(), 0);
}
