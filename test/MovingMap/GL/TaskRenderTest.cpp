#include "GLImage.hpp"
#include "MovingMap/TaskRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Look/AirspaceLook.hpp"
#include "Look/TaskLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Task/Unordered/GotoTask.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const GeoPoint kCenter = GeoPoint::FromDegrees(8, 47);
/* the task look's zone colours */
constexpr RGB kZone{98, 78, 144}, kShadow{49, 39, 72};
constexpr RGB kMagenta{255, 0, 255};

GeoPoint
At(double bearing, double distance)
{
  return FindLatitudeLongitude(kCenter, Angle::Degrees(bearing), distance);
}

WindowProjection
View(double scale = 0.01)
{
  WindowProjection p;
  p.SetScreenSize({800, 480});
  p.SetScreenOrigin({400, 240});
  p.SetGeoLocation(kCenter);
  /* 10 pixels per km by default */
  p.SetScale(scale);
  p.UpdateScreenBounds();
  return p;
}

using Image = GLImage;

bool
Near(const Image &s, PixelPoint p, RGB colour, int r = 3, int tolerance = 6)
{
  return s.Near(p, colour, r, tolerance);
}

struct TaskFixture {
  TaskBehaviour behaviour;
  Waypoints db;
  std::unique_ptr<OrderedTask> task;
  TaskLook look;
  AirspaceLook airspace_look;
  Font font;

  TaskFixture() {
    behaviour.SetDefaults();
    look.Initialise();
    AirspaceRendererSettings settings;
    settings.SetDefaults();
    airspace_look.Initialise(settings, font);
  }

  WaypointPtr Add(GeoPoint location, const std::string &name) {
    Waypoint w(location);
    w.name = name;
    w.SetElevation(0);
    return db.Append(std::move(w));
  }

  /** Start, points and finish of the given kinds at the given places. */
  void Make(TaskFactoryType factory,
            const std::vector<std::pair<TaskPointFactoryType, GeoPoint>> &points) {
    task = std::make_unique<OrderedTask>(behaviour);
    task->SetFactory(factory);
    AbstractTaskFactory &f = task->GetFactory();
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto wp = Add(points[i].second, "P" + std::to_string(i));
      const auto p = f.CreatePoint(points[i].first, wp);
      ASSERT_NE(p, nullptr);
      ASSERT_TRUE(f.Append(*p, false));
    }
    db.Optimise();
    task->UpdateGeometry();
  }

  /** The four points of a 20 km square, all cylinders of 2 km. */
  void MakeCylinders() {
    using T = TaskPointFactoryType;
    Make(TaskFactoryType::Racing,
         {{T::StartCylinder, At(270, 20000)}, {T::TurnPointCylinder, At(0, 15000)},
          {T::TurnPointCylinder, At(90, 20000)},
          {T::FinishCylinder, At(180, 15000)}});
  }

  void Draw(Canvas &canvas, const WindowProjection &view,
            TaskPointRenderer::TargetMode mode, bool finished,
            GeoPoint aircraft = GeoPoint::Invalid()) {
    const OZRenderer oz(look, airspace_look);
    TaskPointRenderer points(canvas, view, look, task->GetTaskProjection(), oz,
                             true, mode, aircraft, finished);
    TaskRenderer(points, view).Draw(*task);
  }
};

class TaskRender : public GLFixture800 {};

} // namespace

/* Flown zones: the shadow pen, no shade; the active zone: the zone pen
   and shaded; after finishing the finish zone counts as flown. */
TEST_F(TaskRender, ZonePensByState)
{
  TaskFixture f;
  f.MakeCylinders();
  /* 2 km: 20 pixels, clear of the legs */
  for (unsigned i = 0; i < 4; ++i)
    f.task->GetPoint(i)->GetObservationZone().SetRadius(2000);
  f.task->UpdateGeometry();
  const auto view = View();
  const auto pixel = [&](unsigned i) {
    return view.GeoToScreen(f.task->GetPoint(i)->GetLocation());
  };
  const PixelPoint east{20, 0};
  /* inside, off the legs */
  const PixelPoint north{0, -8};

  f.task->SetActiveTaskPoint(2);
  {
    Surface surface(window_size);
    f.Draw(surface.GetCanvas(), view, TaskPointRenderer::TargetMode::ACTIVE,
           false);
    const Image s(window_size);
      for (unsigned i : {0u, 1u}) {
      EXPECT_TRUE(Near(s, pixel(i) + east, kShadow, 2)) << i;
      EXPECT_FALSE(Near(s, pixel(i) + east, kZone, 2)) << i;
      /* no shade inside */
      const PixelPoint in = pixel(i) + north;
      EXPECT_EQ(s(in.x, in.y), kWhite) << i;
    }
    for (unsigned i : {2u, 3u}) {
      EXPECT_TRUE(Near(s, pixel(i) + east, kZone, 2)) << i;
      const PixelPoint in = pixel(i) + north;
      EXPECT_NE(s(in.x, in.y), kWhite) << i;
    }
  }

  /* finished at the finish: it is drawn as flown */
  f.task->SetActiveTaskPoint(3);
  Surface surface(window_size);
  f.Draw(surface.GetCanvas(), view, TaskPointRenderer::TargetMode::ACTIVE, true);
  const Image s(window_size);
  EXPECT_TRUE(Near(s, pixel(3) + east, kShadow, 2));
  EXPECT_FALSE(Near(s, pixel(3) + east, kZone, 2));
  EXPECT_EQ(s(pixel(3).x, pixel(3).y - 8), kWhite);
  EXPECT_NO_GL_ERROR();
}

/* Every zone shape draws something at its place. */
TEST_F(TaskRender, EveryZoneShape)
{
  using T = TaskPointFactoryType;
  const T kinds[] = {
    T::FaiStartQuadrant, T::StartLine, T::StartCylinder, T::FaiQuadrant,
    T::KeyholeSector, T::DaecKeyhole, T::BgaFixedCourse, T::BgaEnhancedOption,
    T::TurnPointCylinder, T::MatCylinder, T::AreaCylinder, T::AreaSector,
    T::FaiFinishQuadrant, T::FinishLine, T::FinishCylinder, T::BgaStartSector,
    T::AreaAnnularSector, T::SymmetricSector, T::AreaKeyhole,
  };
  for (const T kind : kinds) {
    TaskFixture f;
    const bool start = kind == T::FaiStartQuadrant || kind == T::StartLine ||
      kind == T::StartCylinder || kind == T::BgaStartSector;
    const bool finish = kind == T::FaiFinishQuadrant ||
      kind == T::FinishLine || kind == T::FinishCylinder;
    if (start)
      f.Make(TaskFactoryType::Mixed,
             {{kind, kCenter}, {T::TurnPointCylinder, At(90, 25000)},
              {T::FinishCylinder, At(180, 25000)}});
    else if (finish)
      f.Make(TaskFactoryType::Mixed,
             {{T::StartCylinder, At(270, 25000)},
              {T::TurnPointCylinder, At(0, 25000)}, {kind, kCenter}});
    else
      f.Make(TaskFactoryType::Mixed,
             {{T::StartCylinder, At(270, 25000)}, {kind, kCenter},
              {T::FinishCylinder, At(90, 25000)}});
    ASSERT_EQ(f.task->TaskSize(), 3u) << int(kind);
    Surface surface(window_size);
    const auto view = View(0.02);
    f.Draw(surface.GetCanvas(), view, TaskPointRenderer::TargetMode::NONE,
           false);
    const Image s(window_size);
    /* the zone's shade near its point: pixels neither white nor of a
       pen (the legs share the zone pen's colour) */
    unsigned shaded = 0;
    for (int y = 0; y < 480; y += 2)
      for (int x = 160; x < 640; x += 2) {
        const RGB c = s(x, y);
        if (!c.Near(kWhite, 3) && !c.Near(kZone, 20) && !c.Near(kShadow, 20))
          ++shaded;
      }
    const bool drawn = shaded > 10;
    EXPECT_TRUE(drawn) << int(kind);
  }
  EXPECT_NO_GL_ERROR();
}

/* In pan mode every area point shows its target, otherwise only the
   active one. */
TEST_F(TaskRender, TargetsInPanMode)
{
  TaskFixture f;
  using T = TaskPointFactoryType;
  f.Make(TaskFactoryType::Aat,
         {{T::StartCylinder, At(270, 20000)}, {T::AreaCylinder, At(0, 15000)},
          {T::AreaCylinder, At(90, 20000)}, {T::FinishCylinder, At(180, 15000)}});
  f.task->SetActiveTaskPoint(1);
  const auto view = View();
  const PixelPoint active = view.GeoToScreen(f.task->GetPoint(1)->GetLocation());
  const PixelPoint other = view.GeoToScreen(f.task->GetPoint(2)->GetLocation());

  auto draw = [&](TaskPointRenderer::TargetMode mode) {
    Surface surface(window_size);
    f.Draw(surface.GetCanvas(), view, mode, false);
    return Image(window_size);
  };
  const Image none = draw(TaskPointRenderer::TargetMode::NONE);
  const Image only = draw(TaskPointRenderer::TargetMode::ACTIVE);
  const Image all = draw(TaskPointRenderer::TargetMode::ALL);

  auto differs = [](const Image &a, const Image &b, PixelPoint p) {
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (!a(p.x + dx, p.y + dy).Near(b(p.x + dx, p.y + dy), 10))
          return true;
    return false;
  };
  EXPECT_TRUE(differs(none, only, active));
  EXPECT_FALSE(differs(none, only, other));
  EXPECT_TRUE(differs(none, all, other));
  EXPECT_NO_GL_ERROR();
}

namespace {

/** A task manager holding the task, for the whole stage. */
struct ManagedTask {
  TaskFixture f;
  std::unique_ptr<TaskManager> manager;
  std::unique_ptr<ProtectedTaskManager> protected_manager;
  DerivedInfo calculated;

  ManagedTask() {
    f.MakeCylinders();
    manager = std::make_unique<TaskManager>(f.behaviour, f.db);
    manager->Commit(*f.task);
    protected_manager =
      std::make_unique<ProtectedTaskManager>(*manager, f.behaviour);
    calculated.Reset();
  }

  void SetRoute(const std::vector<GeoPoint> &route) {
    calculated.planned_route_size = unsigned(route.size());
    for (std::size_t i = 0; i < route.size(); ++i)
      calculated.planned_route[i] = AGeoPoint(route[i], 1000);
  }

  void Draw(Canvas &canvas, const WindowProjection &view, GeoPoint aircraft) {
    const MapTaskContext context{f.look, f.airspace_look, aircraft, false};
    DrawMapTask(canvas, view, context, *protected_manager, calculated);
  }
};

unsigned
CountMagenta(const Image &s, int x0, int y0, int x1, int y1)
{
  return s.Count(x0, y0, x1, y1, kMagenta);
}

} // namespace

/* A route of two points is not drawn: the bearing line to the active
   point is; with three points the route replaces the bearing. */
TEST_F(TaskRender, RouteOrBearing)
{
  ManagedTask m;
  const auto view = View();
  /* the aircraft south of the centre; the active point is the start in
     the west */
  const GeoPoint aircraft = At(180, 5000);
  const PixelPoint a = view.GeoToScreen(aircraft);

  m.SetRoute({aircraft, At(0, 15000)});
  {
    Surface surface(window_size);
    m.Draw(surface.GetCanvas(), view, aircraft);
    const Image s(window_size);
    /* the bearing runs west-north-west to the start */
    EXPECT_GT(CountMagenta(s, a.x - 150, a.y - 60, a.x - 30, a.y), 20u);
    /* nothing north of the aircraft */
    EXPECT_EQ(CountMagenta(s, a.x - 3, a.y - 120, a.x + 4, a.y - 30), 0u);
  }

  m.SetRoute({aircraft, At(0, 5000), At(0, 15000)});
  Surface surface(window_size);
  m.Draw(surface.GetCanvas(), view, aircraft);
  const Image s(window_size);
  EXPECT_EQ(CountMagenta(s, a.x - 150, a.y - 60, a.x - 30, a.y), 0u);
  EXPECT_GT(CountMagenta(s, a.x - 3, a.y - 120, a.x + 4, a.y - 30), 50u);
  EXPECT_NO_GL_ERROR();
}

/* At the smallest scale a route point 200 km ahead leaves the 16-bit
   range by far: the route is one clean line up from the aircraft,
   nothing below it. */
TEST_F(TaskRender, FarRoutePointDrawsNoWrappedLine)
{
  ManagedTask m;
  WindowProjection view;
  view.SetScreenSize({800, 480});
  view.SetScreenOrigin({400, 240});
  view.SetGeoLocation(kCenter);
  /* the smallest map scale: 10 m per eighth of the smaller side */
  view.SetScale(60. / 10);
  view.UpdateScreenBounds();

  m.SetRoute({kCenter, FindLatitudeLongitude(kCenter, Angle::Degrees(0), 200000),
              FindLatitudeLongitude(kCenter, Angle::Degrees(3), 400000)});
  Surface surface(window_size);
  m.Draw(surface.GetCanvas(), view, kCenter);
  const Image s(window_size);

  EXPECT_GT(CountMagenta(s, 395, 0, 406, 230), 200u);
  EXPECT_EQ(CountMagenta(s, 0, 0, 390, 480), 0u);
  EXPECT_EQ(CountMagenta(s, 410, 0, 800, 480), 0u);
  EXPECT_EQ(CountMagenta(s, 0, 250, 800, 480), 0u);
  EXPECT_NO_GL_ERROR();
}

/* A zone preview fills its square around the centre. */
TEST_F(TaskRender, ZonePreviewFitsTheSquare)
{
  TaskFixture f;
  f.MakeCylinders();
  Surface surface(window_size);
  DrawOZPreview(surface.GetCanvas(), f.task->GetPoint(1)->GetObservationZone(),
                {200, 200}, 50, f.look, f.airspace_look);
  const Image s(window_size);
  /* the circle's edge near the square's edges, its inside shaded */
  EXPECT_TRUE(Near(s, {250, 200}, kZone, 4));
  EXPECT_TRUE(Near(s, {150, 200}, kZone, 4));
  EXPECT_NE(s(200, 200), kWhite);
  EXPECT_EQ(s(200, 120), kWhite);
  EXPECT_NO_GL_ERROR();
}

/* A leg no longer than twice 25 pixels has its arrow in the middle; a
   long one near the screen origin. */
TEST_F(TaskRender, ArrowPlacement)
{
  /* 25 layout-scaled pixels: 25 pixels */
  const unsigned saved_scale = Layout::scale_1024;
  Layout::scale_1024 = 1024;
  TaskFixture f;
  using T = TaskPointFactoryType;
  /* 4 km east-west: 40 pixels, centred on the screen */
  f.Make(TaskFactoryType::Racing,
         {{T::StartCylinder, At(270, 2000)}, {T::FinishCylinder, At(90, 2000)}});
  for (unsigned i = 0; i < 2; ++i)
    f.task->GetPoint(i)->GetObservationZone().SetRadius(100);
  f.task->UpdateGeometry();
  /* the screen origin at the left: a long leg would put the arrow
     there */
  WindowProjection view = View();
  view.SetScreenOrigin({100, 240});
  view.SetGeoLocation(At(270, 30000));
  view.UpdateScreenBounds();
  const PixelPoint a = view.GeoToScreen(f.task->GetPoint(0)->GetLocation());
  const PixelPoint b = view.GeoToScreen(f.task->GetPoint(1)->GetLocation());
  const PixelPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};

  Surface surface(window_size);
  f.Draw(surface.GetCanvas(), view, TaskPointRenderer::TargetMode::NONE, false);
  const Image s(window_size);
  /* pointing east: the arms reach back to the west, above and below */
  EXPECT_TRUE(Near(s, {middle.x - 6, middle.y - 6}, kZone, 1));
  EXPECT_TRUE(Near(s, {middle.x - 6, middle.y + 6}, kZone, 1));
  EXPECT_FALSE(Near(s, {a.x + 25 - 6, a.y - 6}, kZone, 1));

  /* a leg of 30 km: the arrow 25 pixels from its start (on the start
     cylinder's edge), where the screen origin lies beside it */
  TaskFixture g;
  g.Make(TaskFactoryType::Racing,
         {{T::StartCylinder, At(270, 30000)}, {T::FinishCylinder, At(90, 0)}});
  Surface long_surface(window_size);
  g.Draw(long_surface.GetCanvas(), view, TaskPointRenderer::TargetMode::NONE,
         false);
  const Image l(window_size);
  const PixelPoint start =
    view.GeoToScreen(g.task->GetPoint(0)->GetLocationRemaining());
  EXPECT_TRUE(Near(l, {start.x + 25 - 6, start.y - 6}, kZone, 1));
  EXPECT_TRUE(Near(l, {start.x + 25 - 6, start.y + 6}, kZone, 1));
  Layout::scale_1024 = saved_scale;
  EXPECT_NO_GL_ERROR();
}

/* A goto task: the leg from the aircraft to its point and the bearing
   line to it. */
TEST_F(TaskRender, GotoTask)
{
  TaskFixture f;
  f.MakeCylinders();
  TaskManager manager(f.behaviour, f.db);
  ProtectedTaskManager task(manager, f.behaviour);
  const WaypointPtr target = f.db.GetNearest(At(0, 15000), 100);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(task.DoGoto(target));

  DerivedInfo calculated;
  calculated.Reset();
  const auto view = View();
  const GeoPoint aircraft = At(180, 5000);
  Surface surface(window_size);
  const MapTaskContext context{f.look, f.airspace_look, aircraft, false};
  DrawMapTask(surface.GetCanvas(), view, context, task, calculated);
  const Image s(window_size);

  /* the bearing runs straight north from the aircraft to the point */
  const PixelPoint a = view.GeoToScreen(aircraft);
  EXPECT_GT(s.Count(a.x - 3, a.y - 150, a.x + 4, a.y - 30, kMagenta), 60u);
  EXPECT_EQ(s.Count(0, 0, a.x - 10, 480, kMagenta), 0u);
  EXPECT_NO_GL_ERROR();
}
