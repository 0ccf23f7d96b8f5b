#include "TaskRenderer.hpp"
#include "VertexClip.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Task/AbstractTask.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/ObservationZones/AnnularSectorZone.hpp"
#include "Task/ObservationZones/KeyholeZone.hpp"
#include "Task/ObservationZones/SectorZone.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/AATIsoline.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Task/TaskInterface.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/AirspaceLook.hpp"
#include "Look/TaskLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

int
LayoutScaled(int n) noexcept
{
  return int((std::int64_t(n) * Layout::scale_1024) >> 10);
}

PixelPoint
ClosestPointOnSegment(PixelPoint s, PixelPoint e, PixelPoint p,
                      int margin) noexcept
{
  const double ex = double(e.x) - s.x, ey = double(e.y) - s.y;
  const double length = std::hypot(ex, ey);
  if (length <= 1)
    return s;

  double d = ((double(p.x) - s.x) * ex + (double(p.y) - s.y) * ey) / length;
  if (margin > 0) {
    if (length > 2 * margin)
      d = std::max<double>(margin, std::min(std::clamp(d, 0., length) + margin,
                                            length - margin));
    else
      d = length / 2;
  }

  const double f = std::clamp(d / length, 0., 1.);
  return {s.x + int(std::lround(f * ex)), s.y + int(std::lround(f * ey))};
}

MapCanvas::MapCanvas(Canvas &_canvas, const WindowProjection &_projection)
  :canvas(_canvas), projection(_projection),
   clip(_projection.GetScreenBounds().Scale(1.1))
{
}

bool
MapCanvas::DrawLine(GeoPoint a, GeoPoint b)
{
  if (!clip.ClipLine(a, b))
    return false;
  canvas.DrawLine(projection.GeoToScreen(a), projection.GeoToScreen(b));
  return true;
}

void
MapCanvas::DrawLineFromAircraft(GeoPoint aircraft, GeoPoint target)
{
  if (!clip.ClipLine(aircraft, target))
    return;
  const PixelPoint from = projection.GeoToScreen(aircraft);
  const PixelPoint to = projection.GeoToScreen(target);
  canvas.DrawLine(to, ClosestPointOnSegment(from, to, from, LayoutScaled(20)));
}

void
BuildRoutePolyline(const WindowProjection &projection,
                   std::span<const GeoPoint> route, int margin,
                   std::vector<BulkPixelPoint> &points,
                   std::vector<unsigned> &lengths)
{
  points.clear();
  lengths.clear();

  const GeoClip clip(projection.GetScreenBounds().Scale(1.1));
  const auto box = MapVertexClip::GetBox({projection.GetScreenWidth(),
                                          projection.GetScreenHeight()});
  std::vector<PixelPoint> run;
  std::vector<BulkPixelPoint> piece_points;
  std::vector<unsigned> piece_lengths;

  auto flush = [&] {
    if (run.size() >= 2) {
      MapVertexClip::ClipPolylineToShort(run.data(), run.size(), box,
                                         piece_points, piece_lengths);
      points.insert(points.end(), piece_points.begin(), piece_points.end());
      lengths.insert(lengths.end(), piece_lengths.begin(),
                     piece_lengths.end());
    }
    run.clear();
  };

  for (std::size_t i = 0; i + 1 < route.size(); ++i) {
    GeoPoint a = route[i], b = route[i + 1];
    if (!a.IsValid() || !b.IsValid() || !clip.ClipLine(a, b)) {
      flush();
      continue;
    }

    const PixelPoint pa = projection.GeoToScreen(a);
    PixelPoint pb = projection.GeoToScreen(b);
    const bool last = i + 2 == route.size();
    /* the route ends at the destination: stop short of its symbol
       (only when the end itself was not clipped away) */
    if (last && b == route[i + 1])
      pb = ClosestPointOnSegment(pb, pa, pb, margin);

    if (run.empty() || run.back() != pa) {
      flush();
      run.push_back(pa);
    }
    run.push_back(pb);
  }
  flush();
}

void
OZRenderer::Draw(Canvas &canvas, Layer layer,
                 const WindowProjection &projection,
                 const ObservationZonePoint &oz, int offset) const
{
  if (layer == SHADE) {
    if (offset < 0)
      return;
    canvas.SelectNullPen();
    /* the colour of the area class */
    canvas.Select(Brush(airspace_look.classes[11].fill_color.WithAlpha(64)));
    OpenGL::EnableAlphaBlend();
  } else {
    canvas.SelectHollowBrush();
    if (layer == INACTIVE || offset < 0)
      canvas.Select(look.oz_shadow_pen);
    else if (offset > 0)
      canvas.Select(look.oz_inactive_pen);
    else
      canvas.Select(look.oz_active_pen);
  }

  const PixelPoint center = projection.GeoToScreen(oz.GetReference());
  const double scale = projection.GetScale();
  const Angle rotation = projection.GetScreenAngle();
  auto pixels = [scale](double metres) {
    return unsigned(std::max(metres * scale + 0.5, 0.));
  };

  using Shape = ObservationZone::Shape;
  switch (oz.GetShape()) {
  case Shape::Line:
  case Shape::FaiSector: {
    const auto &sector = static_cast<const SectorZone &>(oz);
    if (layer == OUTLINE) {
      const PixelPoint line[3] = {
        projection.GeoToScreen(sector.GetSectorStart()), center,
        projection.GeoToScreen(sector.GetSectorEnd()),
      };
      canvas.DrawPolyline(line, 3);
    } else {
      canvas.DrawSegment(center, pixels(sector.GetRadius()),
                         sector.GetStartRadial() - rotation,
                         sector.GetEndRadial() - rotation);
    }
    break;
  }

  case Shape::Cylinder:
  case Shape::MatCylinder:
    if (layer != INACTIVE)
      canvas.DrawCircle(center,
                        pixels(static_cast<const CylinderZone &>(oz)
                               .GetRadius()));
    break;

  case Shape::Sector:
  case Shape::BgaStart:
  case Shape::SymmetricQuadrant:
    if (layer != INACTIVE) {
      const auto &sector = static_cast<const SectorZone &>(oz);
      canvas.DrawSegment(center, pixels(sector.GetRadius()),
                         sector.GetStartRadial() - rotation,
                         sector.GetEndRadial() - rotation);
    }
    break;

  case Shape::AnnularSector: {
    const auto &annulus = static_cast<const AnnularSectorZone &>(oz);
    canvas.DrawAnnulus(center, pixels(annulus.GetInnerRadius()),
                       pixels(annulus.GetRadius()),
                       annulus.GetStartRadial() - rotation,
                       annulus.GetEndRadial() - rotation);
    break;
  }

  case Shape::DaecKeyhole:
  case Shape::BgaFixedCourse:
  case Shape::BgaEnhancedOption:
  case Shape::CustomKeyhole: {
    const auto &keyhole = static_cast<const KeyholeZone &>(oz);
    canvas.DrawKeyhole(center, pixels(keyhole.GetInnerRadius()),
                       pixels(keyhole.GetRadius()),
                       keyhole.GetStartRadial() - rotation,
                       keyhole.GetEndRadial() - rotation);
    break;
  }
  }

  if (layer == SHADE)
    glDisable(GL_BLEND);
}

TaskPointRenderer::TaskPointRenderer(Canvas &_canvas,
                                     const WindowProjection &_projection,
                                     const TaskLook &_look,
                                     const FlatProjection &_flat,
                                     const OZRenderer &_oz_renderer,
                                     bool _draw_bearing,
                                     TargetMode _target_mode,
                                     GeoPoint _aircraft, bool _task_finished)
  :canvas(_canvas), projection(_projection),
   map_canvas(_canvas, _projection), look(_look), flat(_flat),
   oz_renderer(_oz_renderer), aircraft(_aircraft),
   target_mode(_target_mode), draw_bearing(_draw_bearing),
   task_finished(_task_finished)
{
}

bool
TaskPointRenderer::IsTargetVisible() const noexcept
{
  switch (target_mode) {
  case TargetMode::ALL: return true;
  case TargetMode::ACTIVE: return index == active_index;
  case TargetMode::NONE: break;
  }
  return false;
}

int
TaskPointRenderer::GetOffset(const OrderedTaskPoint &point) const noexcept
{
  if (index == active_index && task_finished)
    return point.GetType() == TaskPointType::Finish ? -1 : 0;
  return index - active_index;
}

void
TaskPointRenderer::DrawLeg(GeoPoint from, GeoPoint to)
{
  const bool done = index < active_index;
  canvas.Select(done ? look.leg_inactive_pen : look.leg_active_pen);
  if (!map_canvas.DrawLine(from, to))
    return;

  const PixelPoint a = projection.GeoToScreen(from);
  const PixelPoint b = projection.GeoToScreen(to);
  if (a == b)
    return;

  /* the arrow points along the leg, placed near the screen origin */
  const PixelPoint apex = ClosestPointOnSegment(a, b,
                                                projection.GetScreenOrigin(),
                                                LayoutScaled(25));
  const double angle = std::atan2(double(b.x) - a.x, double(a.y) - b.y);
  const double c = std::cos(angle), s = std::sin(angle);
  const double f = Layout::scale_1024 / 1024.;
  auto arm = [&](double x, double y) {
    return PixelPoint{apex.x + int(std::lround((x * c - y * s) * f)),
                      apex.y + int(std::lround((x * s + y * c) * f))};
  };
  const PixelPoint arrow[3] = {arm(6, 6), apex, arm(-6, 6)};
  canvas.Select(done ? look.arrow_inactive_pen : look.arrow_active_pen);
  canvas.DrawPolyline(arrow, 3);
}

void
TaskPointRenderer::DrawBearing(const TaskWaypoint &point)
{
  if (!draw_bearing || !aircraft.IsValid() || index != active_index)
    return;
  canvas.Select(look.bearing_pen);
  map_canvas.DrawLineFromAircraft(aircraft, point.GetLocationRemaining());
}

void
TaskPointRenderer::DrawTarget(const TaskWaypoint &point)
{
  if (!point.HasTarget() || !IsTargetVisible())
    return;
  const auto &aat = static_cast<const AATPoint &>(point);
  if (const auto p = projection.GeoToScreenIfVisible(aat.GetTargetLocation()))
    look.target_icon.Draw(canvas, *p);
}

void
TaskPointRenderer::DrawIsoline(const AATPoint &point)
{
  /* only where the target can still move: not for flown points */
  if (!IsTargetVisible() || !flat.IsValid() ||
      point.GetActiveState() == OrderedTaskPoint::ActiveState::BeforeActive)
    return;

  const AATIsolineSegment segment(point, flat);
  if (!segment.IsValid())
    return;

  const PixelPoint a = projection.GeoToScreen(segment.Parametric(0));
  const PixelPoint b = projection.GeoToScreen(segment.Parametric(1));
  if (std::hypot(double(a.x) - b.x, double(a.y) - b.y) < 3)
    return;

  PixelPoint line[21];
  for (unsigned i = 0; i < 21; ++i)
    line[i] = projection.GeoToScreen(segment.Parametric(i * 0.05));
  canvas.Select(look.isoline_pen);
  canvas.DrawPolyline(line, 21);
}

void
TaskPointRenderer::DrawOrdered(const OrderedTaskPoint &point, unsigned layer)
{
  int offset = GetOffset(point);
  switch (layer) {
  case 0:
    if (point.BoundingBoxOverlaps(screen_box))
      oz_renderer.Draw(canvas, OZRenderer::SHADE, projection,
                       point.GetObservationZone(), offset);
    break;

  case 1:
    if (index > 0 && previous.IsValid())
      DrawLeg(previous, point.GetLocationRemaining());
    previous = point.GetLocationRemaining();
    break;

  case 2:
    if (optional_start && offset == 0)
      offset = -1;
    if (point.BoundingBoxOverlaps(screen_box)) {
      oz_renderer.Draw(canvas, OZRenderer::INACTIVE, projection,
                       point.GetObservationZone(), offset);
      oz_renderer.Draw(canvas, OZRenderer::OUTLINE, projection,
                       point.GetObservationZone(), offset);
    }
    break;
  }
}

void
TaskPointRenderer::Draw(const TaskWaypoint &point, unsigned layer)
{
  switch (point.GetType()) {
  case TaskPointType::Unordered:
    if (layer == 1 && aircraft.IsValid())
      DrawLeg(aircraft, point.GetLocationRemaining());
    if (layer == 3)
      DrawBearing(point);
    ++index;
    return;

  case TaskPointType::Start:
    index = 0;
    break;

  case TaskPointType::Ast:
  case TaskPointType::Aat:
  case TaskPointType::Finish:
    ++index;
    break;
  }

  const auto &ordered = static_cast<const OrderedTaskPoint &>(point);
  DrawOrdered(ordered, layer);
  if (layer == 3) {
    if (point.GetType() == TaskPointType::Aat)
      DrawIsoline(static_cast<const AATPoint &>(point));
    DrawBearing(point);
    DrawTarget(point);
  }
}

void
TaskRenderer::Draw(const OrderedTask &task)
{
  point_renderer.SetScreenBox(
    task.GetTaskProjection().ProjectBounds(projection.GetScreenBounds()));
  point_renderer.SetActiveIndex(int(task.GetActiveTaskPointIndex()));

  for (unsigned layer = 0; layer < 4; ++layer) {
    point_renderer.ResetIndex();
    if (layer == 0 || layer == 2) {
      point_renderer.SetOptionalStart(true);
      for (unsigned i = 0; i < task.GetOptionalStartPointCount(); ++i)
        point_renderer.Draw(*task.GetOptionalStartPoint(i), layer);
    }
    point_renderer.SetOptionalStart(false);
    for (unsigned i = 0; i < task.TaskSize(); ++i)
      point_renderer.Draw(*task.GetPoint(i), layer);
  }
}

namespace {

class LayerVisitor final : public TaskPointConstVisitor {
  TaskPointRenderer &renderer;
  unsigned layer;

public:
  LayerVisitor(TaskPointRenderer &_renderer, unsigned _layer) noexcept
    :renderer(_renderer), layer(_layer) {}

  void Visit(const TaskWaypoint &point) override {
    renderer.Draw(point, layer);
  }
};

} // namespace

void
TaskRenderer::Draw(const AbstractTask &task)
{
  switch (task.GetType()) {
  case TaskType::None:
    return;

  case TaskType::Ordered:
    Draw(static_cast<const OrderedTask &>(task));
    return;

  case TaskType::Abort:
  case TaskType::Goto:
    point_renderer.SetActiveIndex(task.GetType() == TaskType::Abort
                                  ? int(task.GetActiveTaskPointIndex()) : 0);
    for (unsigned layer = 0; layer < 4; ++layer) {
      point_renderer.ResetIndex(0);
      LayerVisitor visitor(point_renderer, layer);
      task.AcceptTaskPointVisitor(visitor);
    }
    return;
  }
}

void
DrawMapTask(Canvas &canvas, const WindowProjection &projection,
            const MapTaskContext &context, const ProtectedTaskManager &task,
            const DerivedInfo &calculated)
{
  const ProtectedTaskManager::Lease lease(task);

  const bool show_route = context.location.IsValid() &&
    calculated.planned_route_size >= 3;
  const bool draw_bearing = context.location.IsValid() && !show_route;

  const AbstractTask *active = lease->GetActiveTask();
  if (active != nullptr && !IsError(active->CheckTask())) {
    const OZRenderer oz(context.look, context.airspace_look);
    const FlatProjection flat = active->GetType() == TaskType::Ordered
      ? static_cast<const OrderedTask *>(active)->GetTaskProjection()
      : FlatProjection();
    TaskPointRenderer points(canvas, projection, context.look, flat, oz,
                             draw_bearing,
                             context.panning
                             ? TaskPointRenderer::TargetMode::ALL
                             : TaskPointRenderer::TargetMode::ACTIVE,
                             context.location,
                             calculated.task_stats.task_finished);
    TaskRenderer(points, projection).Draw(*active);
  }

  if (show_route) {
    std::vector<GeoPoint> route(calculated.planned_route.begin(),
                                calculated.planned_route.begin() +
                                calculated.planned_route_size);
    std::vector<BulkPixelPoint> points;
    std::vector<unsigned> lengths;
    BuildRoutePolyline(projection, route, LayoutScaled(20), points, lengths);
    canvas.Select(context.look.bearing_pen);
    const BulkPixelPoint *p = points.data();
    for (const unsigned n : lengths) {
      canvas.DrawPolyline(p, n);
      p += n;
    }
  }
}

namespace {

/** The zone's boundary box; a line's half disc also reaches the radius
    in the compass directions between its radials. */
GeoBounds
GetZoneBounds(const ObservationZonePoint &oz)
{
  GeoBounds bounds = GeoBounds::Invalid();
  for (const GeoPoint &p : oz.GetBoundary())
    bounds.Extend(p);

  const auto shape = oz.GetShape();
  if (shape == ObservationZone::Shape::Line ||
      shape == ObservationZone::Shape::FaiSector) {
    const auto &sector = static_cast<const SectorZone &>(oz);
    for (const double degrees : {0., 90., 180., 270.}) {
      const Angle direction = Angle::Degrees(degrees);
      if (direction.IsBetween(sector.GetStartRadial(), sector.GetEndRadial()))
        bounds.Extend(FindLatitudeLongitude(oz.GetReference(), direction,
                                            sector.GetRadius()));
    }
  }
  bounds.Extend(oz.GetReference());
  return bounds;
}

} // namespace

void
DrawOZPreview(Canvas &canvas, const ObservationZonePoint &oz,
              PixelPoint center, unsigned radius, const TaskLook &look,
              const AirspaceLook &airspace_look)
{
  const GeoBounds bounds = GetZoneBounds(oz);
  const GeoPoint middle = bounds.GetCenter();
  const double width = GeoPoint(bounds.GetWest(), middle.latitude)
    .EllipsoidDistance(GeoPoint(bounds.GetEast(), middle.latitude));
  const double height = bounds.GetNorthWest()
    .EllipsoidDistance(bounds.GetSouthWest());
  const double size = std::max(width, height);
  if (!(size > 0) || radius == 0)
    return;

  WindowProjection projection;
  projection.SetScreenSize({2 * radius, 2 * radius});
  projection.SetScreenOrigin(center);
  projection.SetGeoLocation(GeoPoint(middle.longitude,
                                     std::clamp(middle.latitude,
                                                Angle::Degrees(-90),
                                                Angle::Degrees(90))));
  projection.SetScale(2. * radius / size);
  projection.UpdateScreenBounds();

  const OZRenderer renderer(look, airspace_look);
  renderer.Draw(canvas, OZRenderer::SHADE, projection, oz, 1);
  renderer.Draw(canvas, OZRenderer::INACTIVE, projection, oz, 1);
  renderer.Draw(canvas, OZRenderer::OUTLINE, projection, oz, 1);
}
