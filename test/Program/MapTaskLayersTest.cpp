#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const std::string kWaypoints = ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup";

struct Colour {
  int r, g, b;
  bool Near(Colour o, int tolerance) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
      std::abs(b - o.b) <= tolerance;
  }
};

/* the task look's zone pen */
constexpr Colour kZone{98, 78, 144};

struct Frame {
  PixelSize size;
  std::vector<std::uint8_t> rgb;

  Colour operator()(PixelPoint p) const {
    if (p.x < 0 || p.y < 0 || unsigned(p.x) >= size.width ||
        unsigned(p.y) >= size.height)
      return {-1, -1, -1};
    const std::uint8_t *q = &rgb[(std::size_t(p.y) * size.width + p.x) * 3];
    return {q[0], q[1], q[2]};
  }

  bool Near(PixelPoint p, int r, const auto &predicate) const {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (predicate((*this)({p.x + dx, p.y + dy})))
          return true;
    return false;
  }
};

std::string
Point(const char *kind, const char *name, double latitude, double longitude,
      const std::string &zone)
{
  return std::string("<Point type=\"") + kind + "\"><Waypoint name=\"" +
    name + "\"><Location longitude=\"" + std::to_string(longitude) +
    "\" latitude=\"" + std::to_string(latitude) + "\"/></Waypoint>" + zone +
    "</Point>";
}

/* A mixed task over five airfields of the file near Linz, one zone kind
   each. */
std::string
TaskXml()
{
  return "<Task type=\"Mixed\">" +
    Point("Start", "Wels", 48.181667, 14.038333,
          "<ObservationZone type=\"Line\" length=\"10000\"/>") +
    Point("Turn", "Eferding", 48.338333, 13.985,
          "<ObservationZone type=\"FAISector\"/>") +
    Point("Area", "Freistadt", 48.513883, 14.406117,
          "<ObservationZone type=\"Cylinder\" radius=\"5000\"/>") +
    Point("Turn", "Hofkirchen", 48.13908, 14.33558,
          "<ObservationZone type=\"Keyhole\"/>") +
    Point("Finish", "Linz", 48.235283, 14.188050,
          "<ObservationZone type=\"Cylinder\" radius=\"3000\"/>") +
    "</Task>";
}

Frame
Redraw(E2E::Program &program)
{
  program.OnUI([]{ GetMainWindow()->GetMap()->FullRedraw(); });
  Frame f;
  f.rgb = program.ReadFrame(f.size);
  return f;
}

/** Frame pixels of locations, from the map's own projection. */
struct Pixels {
  PixelRect rc;
  const WindowProjection *projection;

  PixelPoint operator()(GeoPoint g) const {
    const PixelPoint s = projection->GeoToScreen(g);
    return {rc.left + s.x, rc.top + s.y};
  }
};

/** Boundary points of every zone of the ordered task, as frame pixels. */
std::vector<std::vector<PixelPoint>>
ZoneProbes(E2E::Program &program)
{
  std::vector<std::vector<PixelPoint>> zones;
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    const Pixels pixel{map->GetPosition(), &map->GetRenderProjection()};
    const ProtectedTaskManager::Lease lease(
      *backend_components->protected_task_manager);
    const OrderedTask &task = lease->GetOrderedTask();
    for (unsigned i = 0; i < task.TaskSize(); ++i) {
      const auto boundary =
        task.GetPoint(i)->GetObservationZone().GetBoundary();
      std::vector<PixelPoint> probes;
      const std::size_t step = std::max<std::size_t>(boundary.size() / 16, 1);
      const PixelRect &rc = pixel.rc;
      const PixelPoint centre = pixel(task.GetPoint(i)->GetLocation());
      for (std::size_t j = 0; j < boundary.size(); j += step) {
        /* what lies on the map area, off the airfield's icon */
        const PixelPoint p = pixel(boundary[j]);
        const PixelPoint d = p - centre;
        if (p.x >= rc.left + 3 && p.x < rc.right - 3 &&
            p.y >= rc.top + 3 && p.y < rc.bottom - 3 &&
            d.x * d.x + d.y * d.y > 12 * 12)
          probes.push_back(p);
      }
      zones.push_back(std::move(probes));
    }
  });
  return zones;
}

} // namespace

/* The cu20.cup airfields with a task over them; fixes over TCP near
   Linz: the aircraft symbol at the aircraft, a landable's icon near it
   and the active zone show; panned over the task every zone shows. */
TEST(Program, MapShowsAircraftLandablesAndTask)
{
  E2E::Program program;
  program.ProfileUtc();
  program.AddFile(kWaypoints, "", "cu20.cup");
  program.Profile("WPFile", program.DataPath() + "/cu20.cup");
  std::filesystem::create_directories(program.DataPath() + "/tasks");
  std::ofstream(program.DataPath() + "/tasks/Default.tsk") << TaskXml();
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  /* north-east of Linz, 3 km from Linz Ost, gliding east */
  GeoPoint location = GeoPoint::FromDegrees(14.30, 48.27);
  double altitude = 1500;
  unsigned time = 11 * 3600;
  E2E::IgcFix storage{}, *previous = nullptr;
  for (unsigned i = 0; i < 4; ++i) {
    ASSERT_TRUE(E2E::SendFix(program, location, altitude, time, previous, storage))
      << "fix at " << time << " s never calculated";
    location = GeoVector(60, Angle::Degrees(90)).EndPoint(location);
    altitude -= 2;
    time += 2;
  }

  unsigned task_size = 0;
  program.OnUI([&]{
    const ProtectedTaskManager::Lease lease(
      *backend_components->protected_task_manager);
    task_size = lease->GetOrderedTask().TaskSize();
  });
  ASSERT_EQ(task_size, 5u) << program.Log();

  program.OnUI([]{ GetMainWindow()->GetMap()->SetMapScaleNow(8000); });
  Redraw(program);
  PixelPoint aircraft, field;
  std::vector<std::vector<PixelPoint>> zones;
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    const Pixels pixel{map->GetPosition(), &map->GetRenderProjection()};
    aircraft = pixel(GetUIBlackboard().Basic().location);
    const auto linz_ost = data_components->waypoints->GetNearest(
      GeoPoint::FromDegrees(14.334, 48.2995), 1000);
    if (linz_ost != nullptr)
      field = pixel(linz_ost->location);
  });
  zones = ZoneProbes(program);
  const Frame frame = Redraw(program);

  /* the simple symbol: black body over the white map */
  EXPECT_TRUE(frame.Near(aircraft, 2, [](Colour c) {
    return c.Near({0, 0, 0}, 40);
  })) << aircraft.x << "," << aircraft.y;

  /* the landable in purple */
  EXPECT_TRUE(frame.Near(field, 3, [](Colour c) {
    return c.r > 150 && c.b > 150 && c.g < 100;
  })) << field.x << "," << field.y;

  /* the active start line at Wels */
  ASSERT_EQ(zones.size(), 5u);
  unsigned on_line = 0;
  for (const PixelPoint p : zones[0])
    if (frame.Near(p, 2, [](Colour c) { return c.Near(kZone, 12); }))
      ++on_line;
  EXPECT_GE(zones[0].size(), 2u);
  /* a line's half circle behind it is shaded, not outlined */
  EXPECT_GE(on_line * 10, zones[0].size() * 3);

  /* panned over the middle of the task, far enough out for all of it */
  program.OnUI([]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    map->SetFollowMode(MapWindow::FollowMode::PAN);
    map->SetLocation(GeoPoint::FromDegrees(14.2, 48.33));
    map->SetMapScaleNow(8000);
  });
  Redraw(program);
  zones = ZoneProbes(program);
  const Frame panned = Redraw(program);
  for (std::size_t i = 0; i < zones.size(); ++i) {
    unsigned hits = 0;
    for (const PixelPoint p : zones[i])
      if (panned.Near(p, 2, [](Colour c) { return c.Near(kZone, 12); }))
        ++hits;
    EXPECT_GE(zones[i].size(), 2u) << "zone " << i;
    /* not every boundary point is on an outline (a line's half circle,
       a keyhole's inner circle inside its sector) */
    EXPECT_GE(hits * 10, zones[i].size() * 3) << "zone " << i;
  }

  EXPECT_EQ(program.Stop(), 0);
}
