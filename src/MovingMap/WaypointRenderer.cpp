#include "WaypointRenderer.hpp"
#include "WaypointIconRenderer.hpp"
#include "MovingMap/Projection/WindowProjection.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Units/Units.hpp"
#include "Geodata/Waypoint/WaypointLabelList.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/AbstractTask.hpp"
#include "Task/Glide/GlideState.hpp"
#include "Task/Glide/MacCready.hpp"
#include "Task/Glide/TaskBehaviour.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Points/TaskWaypoint.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "Task/TaskInterface.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/WaypointLook.hpp"
#include "Gauges/TextInBox.hpp"

#include <algorithm>
#include <climits>

double
VisibleWaypoints::GetScaleLimit(const Waypoint &waypoint) noexcept
{
  if (waypoint.IsLandable())
    return 20000;
  if (waypoint.type == Waypoint::Type::TransmitterMast)
    return 5000;
  return 10000;
}

bool
VisibleWaypoints::Add(const WindowProjection &projection,
                      const WaypointPtr &waypoint, bool in_task)
{
  if (list.size() >= MAX)
    return false;

  /* a task point in range comes again from the range query: the first
     one, with its task icon, stays */
  const std::uint32_t id = waypoint->id;
  const auto i = std::lower_bound(ids.begin(), ids.end(), id);
  if (id != 0 && i != ids.end() && *i == id)
    return false;

  if (!in_task && projection.GetMapScale() > GetScaleLimit(*waypoint))
    return false;

  const auto point = projection.GeoToScreenIfVisible(waypoint->location);
  if (!point)
    return false;

  if (id != 0)
    ids.insert(i, id);

  VisibleWaypoint &v = list.emplace_back();
  v.waypoint = waypoint;
  v.point = *point;
  v.in_task = in_task;
  return true;
}

void
VisibleWaypoints::AddInRange(const WindowProjection &projection,
                             const Waypoints &waypoints)
{
  waypoints.VisitWithinRange(projection.GetGeoScreenCenter(),
                             projection.GetScreenDistanceMeters(),
                             [&](const WaypointPtr &w) {
                               Add(projection, w, false);
                             });
}

namespace {

const GlidePolar &
ChoosePolar(const DerivedInfo &calculated, const PolarSettings &polar_settings,
            const TaskBehaviour &task_behaviour) noexcept
{
  return task_behaviour.route_planner.reach_polar_mode ==
    RoutePlannerConfig::PolarMode::Task
    ? calculated.glide_polar_task
    : polar_settings.glide_polar_task;
}

GlideState
MakeGlideState(const Waypoint &w, const MoreData &basic, double safety,
               const SpeedVector &wind) noexcept
{
  return GlideState(GeoVector(basic.location.Distance(w.location), basic.location.Bearing(w.location)),
                    w.elevation + safety, basic.nav_altitude, wind);
}

} // namespace

WaypointReachability
ComputeWaypointReachability(const Waypoint &w, const MoreData &basic,
                            const DerivedInfo &calculated,
                            const PolarSettings &polar_settings,
                            const TaskBehaviour &task_behaviour,
                            const ProtectedRoutePlanner *route_planner,
                            WaypointReach *reach_r)
{
  if (!CountsAsLandable(w) || !w.HasElevation())
    return WaypointReachability::NONE;

  WaypointReach dummy;
  WaypointReach &reach = reach_r != nullptr ? *reach_r : dummy;
  const double safety = task_behaviour.safety_height_arrival;
  const bool have_fix = basic.location_available && basic.HasAltitude();
  const SpeedVector wind = calculated.wind_available
    ? calculated.wind : SpeedVector::Zero();
  const GlidePolar &polar =
    ChoosePolar(calculated, polar_settings, task_behaviour);

  WaypointReachability state = WaypointReachability::NONE;
  if (route_planner != nullptr && route_planner->HasTerrainReach()) {
    const auto mode = task_behaviour.route_planner.reach_calc_mode;
    const double required = w.elevation + safety;
    const ReachResult r =
      route_planner->FindPositiveArrival(AGeoPoint(w.location, required));
    if (!r.IsValid())
      return WaypointReachability::NONE;
    reach.straight = int(r.direct - required);
    reach.terrain = int(r.terrain - required);
    reach.terrain_valid = r.terrain_valid == ReachResult::Validity::Valid;
    state = WaypointReachability(LandableReachability(r, int(required), mode));
  } else if (have_fix) {
    const GlideResult result =
      MacCreadySolve(task_behaviour.glide, polar,
                     MakeGlideState(w, basic, safety, wind));
    reach.straight = int(result.altitude_difference);
    reach.terrain = 0;
    reach.terrain_valid = false;
    state = result.IsOk() && result.altitude_difference >= 0
      ? WaypointReachability::REACHABLE
      : WaypointReachability::UNREACHABLE;
  }

  /* what fails the glide may still be reached at MacCready 0 */
  if (have_fix && state == WaypointReachability::UNREACHABLE &&
      polar.IsReachable(MakeGlideState(w, basic, safety, wind)))
    state = WaypointReachability::MARGINAL;
  return state;
}

void
VisibleWaypoints::CalculateReach(const MoreData &basic,
                                 const DerivedInfo &calculated,
                                 const PolarSettings &polar_settings,
                                 const TaskBehaviour &task_behaviour,
                                 const ProtectedRoutePlanner *route_planner)
{
  for (VisibleWaypoint &v : list)
    v.state = ComputeWaypointReachability(*v.waypoint, basic, calculated,
                                          polar_settings, task_behaviour,
                                          route_planner, &v.reach);
}

namespace {

bool
IsReachableState(WaypointReachability state) noexcept
{
  return state == WaypointReachability::STRAIGHT ||
    state == WaypointReachability::REACHABLE;
}

/** Adds the waypoints of the active task as in task. */
class TaskWaypointAdder final : public TaskPointConstVisitor {
  VisibleWaypoints &visible;
  const WindowProjection &projection;

public:
  TaskWaypointAdder(VisibleWaypoints &_visible,
                    const WindowProjection &_projection) noexcept
    :visible(_visible), projection(_projection) {}

  void Visit(const TaskWaypoint &point) override {
    visible.Add(projection, point.GetWaypointPtr(), true);
  }
};

} // namespace

std::uint8_t
WaypointLabelStyleFor(const WaypointRendererSettings &settings,
                      const VisibleWaypoint &v) noexcept
{
  using namespace WaypointLabelStyle;
  const Waypoint &w = *v.waypoint;
  if (w.IsLandable() && IsReachableState(v.state))
    return (settings.landable_render_mode & STYLE_MASK) | KEEP_INSIDE | BOLD;
  if (v.in_task)
    return 3 | BOLD;
  if (w.flags.watched)
    return 2 | KEEP_INSIDE;
  return 0;
}

PixelPoint
WaypointLabelPosition(const WaypointRendererSettings &settings,
                      const VisibleWaypoint &v) noexcept
{
  const bool wide = (IsReachableState(v.state) &&
                     settings.landable_style == 0) ||
    settings.vector_landable_rendering;
  return {v.point.x + (wide ? 10 : 5), v.point.y};
}

void
WaypointRenderer::Render(Canvas &canvas, const WindowProjection &projection,
                         const WaypointRendererSettings &settings,
                         const PolarSettings &polar_settings,
                         const TaskBehaviour &task_behaviour,
                         const MoreData &basic, const DerivedInfo &calculated,
                         const ProtectedTaskManager *task,
                         const ProtectedRoutePlanner *route_planner,
                         WaypointLabelList &labels)
{
  labels.Clear();
  visible.Clear();
  if (waypoints == nullptr || waypoints->IsEmpty())
    return;

  bool task_valid = false;
  if (task != nullptr) {
    const ProtectedTaskManager::Lease lease(*task);
    task_valid = lease->GetStats().task_valid;
    if (const AbstractTask *active = lease->GetActiveTask()) {
      TaskWaypointAdder adder(visible, projection);
      active->AcceptTaskPointVisitor(adder);
    }
  }

  visible.AddInRange(projection, *waypoints);
  visible.CalculateReach(basic, calculated, polar_settings, task_behaviour,
                         route_planner);

  WaypointIconRenderer icons(settings, look, canvas,
                             projection.GetMapScale() > 4000,
                             projection.GetScreenAngle());
  icons.SetBatch(batching ? &batch : nullptr);

  WaypointArrivalContext context;
  context.has_altitude = basic.location_available &&
    basic.HasAltitude();
  context.altitude = basic.nav_altitude;
  context.safety_height = task_behaviour.safety_height_arrival;
  context.altitude_unit = Units::GetUserAltitudeUnit();

  for (const VisibleWaypoint &v : visible) {
    const Waypoint &w = *v.waypoint;
    icons.Draw(w, v.point, v.state, v.in_task);

    if (!WantsWaypointLabel(settings.label_selection, w, v.in_task,
                            task_valid))
      continue;

    const double distance = context.has_altitude
      ? basic.location.Distance(w.location) : 0.;
    const std::string text =
      WaypointLabelText(settings, w, v.state, v.reach, distance, context);
    const PixelPoint p = WaypointLabelPosition(settings, v);
    labels.Add(text.c_str(), p.x, p.y, WaypointLabelStyleFor(settings, v),
               v.state != WaypointReachability::NONE
               ? std::optional<int>(v.reach.straight) : std::nullopt,
               v.in_task, w.IsAirport(), w.IsLandable(), w.flags.watched);
  }
  batch.Flush(canvas);

  labels.Sort();
}

void
DrawWaypointLabels(Canvas &canvas, const WaypointLook &look,
                   const PixelRect &rc, const WaypointLabelList &labels,
                   LabelBlock &block)
{
  for (const auto &label : labels.GetLabels()) {
    const Font *font = (label.style & WaypointLabelStyle::BOLD) != 0
      ? look.bold_font : look.font;
    if (font != nullptr)
      canvas.Select(*font);

    TextInBoxMode mode;
    mode.shape = label.style & WaypointLabelStyle::STYLE_MASK;
    mode.align = TextInBoxMode::LEFT;
    mode.vertical = TextInBoxMode::BELOW;
    mode.move_in_view = (label.style & WaypointLabelStyle::KEEP_INSIDE) != 0;
    TextInBox(canvas, label.name, {label.x, label.y}, mode, rc, &block);
  }
}
