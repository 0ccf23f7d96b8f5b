#include "MovingMap/MapItemListBuilder.hpp"
#include "MovingMap/MapOverlay.hpp"
#include "MovingMap/MapItemList.hpp"
#include "MovingMap/WaypointRenderer.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspaceVisibility.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Device/FLARM/FlarmColors.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/ToAircraftState.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

double
MapItemElevation(int h) noexcept
{
  if (h >= -29999)
    return h;
  if (h == -32768)
    return UNKNOWN_ELEVATION;
  /* water */
  return 0;
}

unsigned
MapItemHitRadius() noexcept
{
  return Layout::drag_threshold;
}

double
MapItemRange(unsigned pixels, double scale) noexcept
{
  if (!(scale > 0))
    return 0;
  return std::trunc(pixels / scale);
}

namespace {

double
TerrainElevation(const RasterTerrain *terrain, const GeoPoint &location)
{
  if (terrain == nullptr)
    return UNKNOWN_ELEVATION;
  return MapItemElevation(terrain->GetTerrainHeight(location).GetValue());
}

} // namespace

void
MapItemListBuilder::AddLocation(const NMEAInfo &basic,
                                const RasterTerrain *terrain)
{
  if (list.full())
    return;

  GeoVector vector{-1, Angle::Zero()};
  if (basic.location_available.IsValid())
    vector = basic.location.EllipsoidDistanceBearing(location);

  list.Append(new LocationMapItem(location, vector,
                                  TerrainElevation(terrain, location)));
}

void
MapItemListBuilder::AddArrivalAltitudes(const ProtectedRoutePlanner &route_planner,
                                        const RasterTerrain *terrain,
                                        double safety_height)
{
  if (list.full())
    return;

  double query = 0;
  double elevation = UNKNOWN_ELEVATION;
  if (terrain != nullptr) {
    const TerrainHeight h = terrain->GetTerrainHeight(location);
    if (!h.IsSpecial() && h.GetValue() >= -9999)
      query = h.GetValue();
    elevation = MapItemElevation(h.GetValue());
  }

  const ReachResult reach =
    route_planner.FindPositiveArrival(AGeoPoint(location, query));
  if (!reach.IsValid())
    return;

  list.Append(new ArrivalAltitudeMapItem(elevation,
                                         {reach.direct, reach.terrain,
                                          std::uint8_t(reach.terrain_valid)},
                                         safety_height));
}

void
MapItemListBuilder::AddSelfIfNear(const GeoPoint &position, Angle heading)
{
  if (list.full())
    return;

  if (location.Distance(position) < range)
    list.Append(new SelfMapItem(position, heading));
}

void
MapItemListBuilder::AddTaskOZs(const ProtectedTaskManager &task)
{
  const ProtectedTaskManager::Lease lease{task};
  if (lease->GetMode() != TaskType::Ordered)
    return;

  const OrderedTask &ordered = lease->GetOrderedTask();
  AircraftState state{};
  state.location = location;

  for (unsigned i = 0; i < ordered.TaskSize() && !list.full(); ++i) {
    const OrderedTaskPoint *tp = ordered.GetPoint(i);
    if (tp == nullptr || !tp->IsInSector(state))
      continue;

    WaypointPtr waypoint = tp->GetWaypointPtr();
    list.Append(new TaskOZMapItem(int(i), tp->GetObservationZone(),
                                  tp->GetType(), std::move(waypoint)));
  }
}

void
MapItemListBuilder::AddVisibleAirspace(const Airspaces &airspaces,
                                       const ProtectedAirspaceWarningManager *warnings,
                                       const AirspaceWarningConfig &config,
                                       const AirspaceRendererSettings &renderer_settings,
                                       const MoreData &basic,
                                       const DerivedInfo &calculated)
{
  /* a warned airspace is listed even where the map hides it */
  std::vector<const AbstractAirspace *> warned;
  if (warnings != nullptr) {
    const ProtectedAirspaceWarningManager::Lease lease{*warnings};
    for (const AirspaceWarning &w : *lease) {
      if (warned.size() >= 64)
        break;
      if (w.GetState() != AirspaceWarning::NONE)
        warned.push_back(&w.GetAirspace());
    }
  }

  const AircraftState state = ToAircraftState(basic, calculated);
  const AirspaceVisibility visibility(renderer_settings, config, state);

  for (const Airspace &a : airspaces.QueryWithinRange(location, 100)) {
    if (list.full())
      break;

    const AbstractAirspace &airspace = a.GetAirspace();
    if (!visibility(airspace) &&
        std::find(warned.begin(), warned.end(), &airspace) == warned.end())
      continue;

    if (airspace.Inside(location))
      list.Append(new AirspaceMapItem(a.GetAirspacePtr()));
  }
}

void
MapItemListBuilder::AddThermals(const ThermalLocatorInfo &thermals,
                                const MoreData &basic,
                                const DerivedInfo &calculated)
{
  for (unsigned i = 0; i < thermals.source_count && !list.full(); ++i) {
    const ThermalSource &source = thermals.sources[i];
    if (basic.nav_altitude < source.ground_height)
      continue;

    GeoPoint position = source.location;
    if (calculated.wind_available.IsValid() && source.lift_rate > 0) {
      /* the thermal drifts downwind while it rises to our height */
      const double t = (basic.nav_altitude - source.ground_height) /
        source.lift_rate;
      position = FindLatitudeLongitude(source.location,
                                       calculated.wind.bearing.Reciprocal(),
                                       t * calculated.wind.norm);
    }

    if (location.Distance(position) < range)
      list.Append(new ThermalMapItem(source));
  }
}

void
MapItemListBuilder::AddCloudThermals(std::span<const ThermalSource> thermals)
{
  for (const ThermalSource &t : thermals) {
    if (list.full())
      break;

    if (location.Distance(t.location) <= range) {
      ThermalSource source = t;
      source.ground_height = 0;
      source.time = 0;
      list.Append(new ThermalMapItem(source));
    }
  }
}

void
MapItemListBuilder::AddWaypoints(const Waypoints &waypoints,
                                 const ProtectedRoutePlanner *route_planner,
                                 const PolarSettings &polar_settings,
                                 const TaskBehaviour &task_behaviour,
                                 const MoreData &basic,
                                 const DerivedInfo &calculated)
{
  waypoints.VisitWithinRange(location, range, [&](const WaypointPtr &w) {
    if (list.full())
      return;

    std::uint8_t reachability = 0;
    if (w->type == Waypoint::Type::Airport ||
        w->type == Waypoint::Type::Landable ||
        (w->flags.ToBits() & 16) != 0)
      reachability = std::uint8_t(ComputeWaypointReachability(*w, basic,
                                                              calculated,
                                                              polar_settings,
                                                              task_behaviour,
                                                              route_planner));

    list.Append(new WaypointMapItem(w, reachability));
  });
}

void
MapItemListBuilder::AddOverlays(
  std::span<const std::unique_ptr<MapOverlay>> overlays)
{
  for (const auto &overlay : overlays) {
    if (list.full())
      break;
    if (overlay == nullptr || !overlay->IsInside(location))
      continue;

    char info[256];
    const bool has_info = overlay->GetInfoAt(location, info, sizeof(info));
    if (!has_info)
      info[0] = 0;
    info[sizeof(info) - 1] = 0;
    const char *label = overlay->GetLabel();
    list.Append(new OverlayMapItem(label != nullptr ? label : "", info));
  }
}

void
MapItemListBuilder::AddTraffic(const TrafficList &traffic)
{
  for (const FlarmTraffic &t : traffic) {
    if (list.full())
      break;
    if (!t.location_available)
      continue;
    if (location.Distance(t.location) < range)
      list.Append(new TrafficMapItem(t.id.GetValue(),
                                     std::uint8_t(LookupFlarmColor(t.id))));
  }
}
