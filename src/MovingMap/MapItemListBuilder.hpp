#pragma once

#include "Foundation/Util/Hook.hpp"

#include <memory>
#include <span>

#include "Foundation/Geo/GeoPoint.hpp"

class MapItemList;
class MapOverlay;
class RasterTerrain;
class ProtectedRoutePlanner;
class ProtectedTaskManager;
class ProtectedAirspaceWarningManager;
class Airspaces;
class Waypoints;
struct MoreData;
struct DerivedInfo;
struct NMEAInfo;
struct AirspaceRendererSettings;
struct AirspaceWarningConfig;
struct ThermalLocatorInfo;
struct ThermalSource;
struct TrafficList;
struct PolarSettings;
struct TaskBehaviour;
class Angle;

/**
 * Collects the items within @p range metres of @p location into a list;
 * each adder stops when the list is full.
 */
/** Appends the weather items (the RASP value) under a tapped point;
    installed by the shell's weather glue.  Default: none. */
inline Hook<void(MapItemList &, const GeoPoint &)> map_add_weather_items{
  [](MapItemList &, const GeoPoint &) {}};

class MapItemListBuilder {
  MapItemList &list;
  const GeoPoint location;
  const double range;

public:
  MapItemListBuilder(MapItemList &_list, const GeoPoint &_location,
                     double _range) noexcept
    :list(_list), location(_location), range(_range) {}

  void AddLocation(const NMEAInfo &basic, const RasterTerrain *terrain);
  void AddArrivalAltitudes(const ProtectedRoutePlanner &route_planner,
                           const RasterTerrain *terrain,
                           double safety_height);
  void AddSelfIfNear(const GeoPoint &position, Angle heading);
  void AddTaskOZs(const ProtectedTaskManager &task);
  void AddVisibleAirspace(const Airspaces &airspaces,
                          const ProtectedAirspaceWarningManager *warnings,
                          const AirspaceWarningConfig &config,
                          const AirspaceRendererSettings &renderer_settings,
                          const MoreData &basic,
                          const DerivedInfo &calculated);
  void AddThermals(const ThermalLocatorInfo &thermals, const MoreData &basic,
                   const DerivedInfo &calculated);
  /** Thermals reported by others: position and lift only. */
  void AddCloudThermals(std::span<const ThermalSource> thermals);
  void AddWaypoints(const Waypoints &waypoints,
                    const ProtectedRoutePlanner *route_planner,
                    const PolarSettings &polar_settings,
                    const TaskBehaviour &task_behaviour,
                    const MoreData &basic, const DerivedInfo &calculated);
  void AddTraffic(const TrafficList &traffic);
  /** The overlays (empty slots skipped) that cover the location, in
      slot order, with their label and their text there. */
  void AddOverlays(std::span<const std::unique_ptr<MapOverlay>> overlays);
};

/**
 * The elevation of a terrain height: -32768 (no data) is unknown
 * (-100000), other heights below -29999 (water) are 0.
 */
[[gnu::const]] double
MapItemElevation(int terrain_height) noexcept;

/**
 * The hit radius of a tap in pixels: 28 points on a touch screen, else 6
 * (the toolkit's drag threshold follows the same rule).
 */
[[gnu::pure]] unsigned
MapItemHitRadius() noexcept;

/** The map-item range in metres for @p pixels at @p scale pixels per
    metre. */
[[gnu::const]] double
MapItemRange(unsigned pixels, double scale) noexcept;
