#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/InputNames.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Gauges/FinalGlideBarRenderer.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/MapScreenTexts.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Text/Font.hpp"
#include "TaskGlide/GlideSettings.hpp"

#include <SDL_events.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

const std::string kWaypoints = ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup";

std::string
Point(const char *kind, const char *name, double latitude, double longitude,
      const char *zone)
{
  return std::string("<Point type=\"") + kind + "\"><Waypoint name=\"" +
    name + "\"><Location longitude=\"" + std::to_string(longitude) +
    "\" latitude=\"" + std::to_string(latitude) + "\"/></Waypoint>" + zone +
    "</Point>";
}

/* out and back from Wels to Linz */
std::string
TaskXml()
{
  return "<Task type=\"RT\">" +
    Point("Start", "Wels", 48.181667, 14.038333,
          "<ObservationZone type=\"Line\" length=\"10000\"/>") +
    Point("Turn", "Eferding", 48.338333, 13.985,
          "<ObservationZone type=\"FAISector\"/>") +
    Point("Finish", "Linz", 48.235283, 14.188050,
          "<ObservationZone type=\"Cylinder\" radius=\"3000\"/>") +
    "</Task>";
}

void
PushMouse(Uint32 type, PixelPoint p)
{
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = p.x;
    e.motion.y = p.y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = p.x;
    e.button.y = p.y;
  }
  SDL_PushEvent(&e);
}

/* the map's top left and size in the main window */
PixelRect
MapArea(E2E::Program &program)
{
  PixelRect rc;
  program.OnUI([&]{
    const GlueMapWindow *map = GetMainWindow()->GetMap();
    rc = map->GetPosition();
  });
  return rc;
}

GeoPoint
Centre(E2E::Program &program)
{
  GeoPoint c = GeoPoint::Invalid();
  program.OnUI([&]{
    c = GetMainWindow()->GetMap()->VisibleProjection().GetGeoLocation();
  });
  return c;
}

/** Flies east over Linz so that the map has a location. */
void
Fly(E2E::Program &program, unsigned fixes)
{
  GeoPoint location = GeoPoint::FromDegrees(14.30, 48.27);
  double altitude = 1500;
  unsigned time = 11 * 3600;
  E2E::IgcFix storage{}, *previous = nullptr;
  for (unsigned i = 0; i < fixes; ++i) {
    ASSERT_TRUE(E2E::SendFix(program, location, altitude, time, previous, storage))
      << "fix at " << time << " s never calculated";
    location = GeoVector(60, Angle::Degrees(90)).EndPoint(location);
    altitude -= 2;
    time += 2;
  }
}

TEST(Program, MapPansFlingsPinchesAndCyclesOrientation)
{
  E2E::Program program;
  program.ProfileUtc();
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();
  Fly(program, 3);

  const PixelRect area = MapArea(program);
  const PixelPoint middle{(area.left + area.right) / 2,
                          (area.top + area.bottom) / 2};

  /* pan mode as the "Pan" input event starts it, then a drag */
  double metres_per_100px = 0;
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    map->SetMapScaleNow(5000);
    const auto &p = map->VisibleProjection();
    metres_per_100px = p.ScreenToGeo(100, 100).Distance(p.ScreenToGeo(200, 100));
    EXPECT_TRUE(PanMapTo(p.GetGeoLocation()));
  });
  EXPECT_TRUE(IsMapPanning());
  const GeoPoint before = Centre(program);

  program.OnUI([&]{
    PushMouse(SDL_MOUSEBUTTONDOWN, middle);
  });
  for (int dx = 10; dx <= 100; dx += 10)
    program.OnUI([&]{ PushMouse(SDL_MOUSEMOTION, {middle.x - dx, middle.y}); });
  /* hold still so that the release does not fling */
  std::this_thread::sleep_for(300ms);
  program.OnUI([&]{ PushMouse(SDL_MOUSEBUTTONUP, {middle.x - 100, middle.y}); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool released = false;
    program.OnUI([&]{
      released = GetMainWindow()->GetMap()->GetDragMode() ==
        GlueMapWindow::DRAG_NONE;
    });
    return released;
  }, 5s));

  const GeoPoint after = Centre(program);
  EXPECT_NEAR(after.Distance(before), metres_per_100px,
              metres_per_100px * 0.05);
  /* dragged to the left: the map shows what lies east */
  EXPECT_GT(after.longitude.Degrees(), before.longitude.Degrees());
  EXPECT_TRUE(IsMapPanning());
  std::string status;
  program.OnUI([&]{ status = GetMainWindow()->GetMap()->GetStatusLineText(); });
  EXPECT_NE(status.find("PAN"), std::string::npos) << status;

  /* a quick drag flings on after the release */
  program.OnUI([&]{ PushMouse(SDL_MOUSEBUTTONDOWN, middle); });
  for (int dx = 20; dx <= 120; dx += 20) {
    std::this_thread::sleep_for(16ms);
    program.OnUI([&]{ PushMouse(SDL_MOUSEMOTION, {middle.x + dx, middle.y}); });
  }
  program.OnUI([&]{ PushMouse(SDL_MOUSEBUTTONUP, {middle.x + 120, middle.y}); });
  GeoPoint released = GeoPoint::Invalid();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool flinging = false;
    program.OnUI([&]{
      GlueMapWindow *map = GetMainWindow()->GetMap();
      flinging = map->GetDragMode() == GlueMapWindow::DRAG_NONE &&
        map->IsFlinging();
      released = map->VisibleProjection().GetGeoLocation();
    });
    return flinging;
  }, 5s));
  std::this_thread::sleep_for(150ms);
  const GeoPoint flung = Centre(program);
  /* dragged right: the map moves on westwards */
  EXPECT_LT(flung.longitude.Degrees(), released.longitude.Degrees());
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    bool steady = false;
    program.OnUI([&]{ steady = !GetMainWindow()->GetMap()->IsFlinging(); });
    return steady;
  }, 5s));

  /* two fingers spread: the map scale falls */
  double scale_before = 0, scale_after = 0;
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    scale_before = map->VisibleProjection().GetMapScale();
    const PixelPoint c{int(map->GetWidth()) / 2, int(map->GetHeight()) / 2};
    map->OnMouseDown({c.x - 50, c.y});
    map->OnMultiTouchDown();
    for (int d = 50; d <= 100; d += 10)
      map->OnMultiTouchMove({c.x - d, c.y}, {c.x + d, c.y});
    map->OnMultiTouchUp();
    map->OnMouseUp({c.x - 100, c.y});
    scale_after = map->VisibleProjection().GetMapScale();
  });
  /* zooming starts at 1.1 times the start distance: 120 -> 200 px */
  EXPECT_LT(scale_after, scale_before * 0.7);
  EXPECT_TRUE(IsMapPanning());

  /* follow the aircraft again; a tap on the compass turns the map */
  unsigned orientation = 0;
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    map->SetFollowMode(MapWindow::FollowMode::SCREEN);
    map->FullRedraw();
    orientation = GetUISettings().map.cruise_orientation;
  });
  const int s19 = int(19 * Layout::scale_1024 / 1024);
  program.Click({area.right - s19, area.top + s19});
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    unsigned now = orientation;
    program.OnUI([&]{ now = GetUISettings().map.cruise_orientation; });
    return now == NextMapOrientation(orientation);
  }, 5s)) << "orientation stayed " << orientation;

  EXPECT_EQ(program.Stop(), 0) << program.Log();
}

TEST(Program, MapDrawsTheFinalGlideBar)
{
  E2E::Program program;
  program.ProfileUtc();
  program.AddFile(kWaypoints, "", "cu20.cup");
  program.Profile("WPFile", program.DataPath() + "/cu20.cup");
  program.Profile("FinalGlideBarDisplayMode", "1");
  std::filesystem::create_directories(program.DataPath() + "/tasks");
  std::ofstream(program.DataPath() + "/tasks/Default.tsk") << TaskXml();
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();
  Fly(program, 4);

  bool visible = false;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      visible = IsFinalGlideBarVisible(1, GetUIBlackboard().Calculated(),
                                       GetComputerSettings().task.glide);
    });
    return visible;
  }, 20s)) << "no final glide solution";

  /* where the bar lies: from the map's own layout */
  PixelPoint tip{0, 0};
  double B = 0;
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    const MapLayoutRects rects = map->GetLayoutRects();
    const PixelPoint origin = map->GetTopLeft();
    const DerivedInfo &calculated = GetUIBlackboard().Calculated();
    const auto &total = calculated.task_stats.total;
    const GlideSettings &glide = GetComputerSettings().task.glide;
    B = BarAltitudeDifference(total.solution_remaining, glide);
    const Font *font = GetMainWindow()->GetLook()->final_glide_bar.font;
    const auto shape = ComputeFinalGlideBar(
      rects.bottom, B, BarAltitudeDifference(total.solution_mc0, glide),
      font != nullptr ? font->GetHeight() : 0, false);
    ASSERT_TRUE(shape);
    /* inside the arrow tip */
    tip = {origin.x + shape->bar[1].x,
           origin.y + (shape->bar[0].y + shape->bar[1].y) / 2};
  });

  PixelSize size;
  const auto rgb = program.ReadFrame(size);
  ASSERT_FALSE(rgb.empty());
  unsigned coloured = 0, total = 0;
  for (int y = tip.y - 1; y <= tip.y + 1; ++y)
    for (int x = tip.x - 1; x <= tip.x + 1; ++x) {
      ASSERT_TRUE(x >= 0 && y >= 0 && unsigned(x) < size.width &&
                  unsigned(y) < size.height) << x << "," << y;
      const std::uint8_t *q = &rgb[(std::size_t(y) * size.width + x) * 3];
      const int hi = std::max({q[0], q[1], q[2]});
      const int lo = std::min({q[0], q[1], q[2]});
      ++total;
      /* the bar's green, red or orange: saturated, unlike the map */
      if (hi - lo > 60)
        ++coloured;
    }
  EXPECT_GE(coloured * 3, total * 2) << "B " << B << " at " << tip.x << ","
                                     << tip.y;

  EXPECT_EQ(program.Stop(), 0) << program.Log();
}

/* whether the frame holds a pixel near @p colour within @p r of @p p */
bool
FrameNear(const std::vector<std::uint8_t> &rgb, PixelSize size, PixelPoint p,
          std::array<int, 3> colour, int r, int tolerance)
{
  for (int y = p.y - r; y <= p.y + r; ++y)
    for (int x = p.x - r; x <= p.x + r; ++x) {
      if (x < 0 || y < 0 || unsigned(x) >= size.width ||
          unsigned(y) >= size.height)
        continue;
      const std::uint8_t *q = &rgb[(std::size_t(y) * size.width + x) * 3];
      if (std::abs(q[0] - colour[0]) <= tolerance &&
          std::abs(q[1] - colour[1]) <= tolerance &&
          std::abs(q[2] - colour[2]) <= tolerance)
        return true;
    }
  return false;
}

TEST(Program, MapDrawsFlarmTrafficAndThePanCross)
{
  E2E::Program program;
  program.ProfileUtc();
  program.Profile("EnableFLARMDisplay", "1");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();
  Fly(program, 3);

  program.OnUI([&]{ GetMainWindow()->GetMap()->SetMapScaleNow(5000); });

  /* a glider 5 km north of us, in alarm */
  const auto report = [&]{
    ASSERT_TRUE(program.SendNMEA("PFLAU,1,1,2,1,2,0,2,0,5000"));
    ASSERT_TRUE(program.SendNMEA("PFLAA,2,5000,0,50,2,DD1234,0,,30,1.0,1"));
  };
  GeoPoint target = GeoPoint::Invalid();
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    report();
    bool seen = false;
    program.OnUI([&]{
      const MoreData &basic = GetUIBlackboard().Basic();
      const GlueMapWindow *map = GetMainWindow()->GetMap();
      seen = !basic.flarm.traffic.IsEmpty() &&
        !map->GetBlackboard().Basic().flarm.traffic.IsEmpty();
      target = GeoVector(5000, Angle::Zero()).EndPoint(basic.location);
    });
    return seen;
  }, 20s)) << "the traffic never reached the map";

  /* its arrow in the alarm colour at its pixel */
  bool drawn = false;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    report();
    PixelPoint pixel{0, 0};
    program.OnUI([&]{
      GlueMapWindow *map = GetMainWindow()->GetMap();
      map->FullRedraw();
      const PixelPoint p = map->VisibleProjection().GeoToScreen(target);
      const PixelPoint origin = map->GetTopLeft();
      pixel = {origin.x + p.x, origin.y + p.y};
    });
    PixelSize size;
    const auto rgb = program.ReadFrame(size);
    drawn = !rgb.empty() && FrameNear(rgb, size, pixel, {251, 53, 47}, 4, 40);
    return drawn;
  }, 10s));
  EXPECT_TRUE(drawn);

  /* pan mode: the cross at the screen origin */
  PixelPoint corner{0, 0};
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    EXPECT_TRUE(PanMapTo(map->VisibleProjection().GetGeoLocation()));
    map->FullRedraw();
  });
  bool cross = false;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      GlueMapWindow *map = GetMainWindow()->GetMap();
      const PixelPoint o = map->GetRenderProjection().GetScreenOrigin();
      const PixelPoint origin = map->GetTopLeft();
      const int c = int(Layout::scale);
      corner = {origin.x + o.x - 15 * c, origin.y + o.y - 20 * c};
    });
    PixelSize size;
    const auto rgb = program.ReadFrame(size);
    cross = !rgb.empty() && FrameNear(rgb, size, corner, {0, 0, 0}, 1, 60);
    return cross;
  }, 10s)) << "no pan cross at " << corner.x << "," << corner.y;

  EXPECT_EQ(program.Stop(), 0) << program.Log();
}

} // namespace

/* The pilot's zoom outlives a switch to circling and back: the map's
   own settings are copied from the program's before every frame. */
TEST(Program, ZoomSurvivesTheDisplayModeSwitch)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();
  Fly(program, 2);

  const auto map_scale = [&] {
    double scale = 0;
    program.OnUI([&]{
      const auto &p = GetMainWindow()->GetMap()->VisibleProjection();
      if (p.IsValid())
        scale = p.GetMapScale();
    });
    return scale;
  };
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return map_scale() > 0; }, 10s));

  double zoomed = 0;
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    map->SetMapScale(map->VisibleProjection().GetMapScale() * 4);
    zoomed = map->VisibleProjection().GetMapScale();
    EXPECT_TRUE(GetUISettings().map.circle_zoom_enabled);
  });
  /* a few frames copy the program's settings over the map's */
  std::this_thread::sleep_for(1s);
  EXPECT_DOUBLE_EQ(map_scale(), zoomed);

  const auto force = [&](const char *mode) {
    program.OnUI([&]{ InputEvents::FindEventHandler("UserDisplayModeForce")(mode); });
  };
  force("forceclimb");
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return std::abs(map_scale() - zoomed) > zoomed * 0.01;
  }, 5s)) << "circling keeps the cruise scale";

  force("forcecruise");
  double restored = 0;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    restored = map_scale();
    return std::abs(restored - zoomed) <= zoomed * 0.01;
  }, 5s)) << "cruise came back at " << restored << ", zoomed to " << zoomed;

  force("unforce");
  EXPECT_EQ(program.Stop(), 0) << program.Log();
}
