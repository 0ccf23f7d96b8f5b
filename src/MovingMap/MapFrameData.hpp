#pragma once

#include "MovingMap/MapUIState.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <memory>
#include <optional>

class MapBlackboard;

/*
 * The drawing code sees the map's blackboard only through these small
 * snapshots, filled in one place, so that the stages need not know the
 * full flight records.
 */

/** What the frame pipeline reads of the map's blackboard. */
struct MapFrameData {
  /** the aircraft's location; invalid without a fix */
  GeoPoint location = GeoPoint::Invalid();

  /** the aircraft's heading: the compass when there is one, otherwise
      the track */
  Angle heading = Angle::Zero();

  /** wind bearing when the wind is valid and at least 0.5 m/s */
  std::optional<Angle> wind_bearing;

  /** the sun's azimuth when the sun data are valid */
  std::optional<Angle> sun_azimuth;

  TerrainRendererSettings terrain{};
  bool topography_enabled = false;

  MapUIState ui_state;
};

[[gnu::pure]] MapFrameData
GetMapFrameData(const MapBlackboard &blackboard) noexcept;

struct MapBlackboardDeleter {
  void operator()(MapBlackboard *blackboard) const noexcept;
};

using MapBlackboardPtr = std::unique_ptr<MapBlackboard, MapBlackboardDeleter>;

MapBlackboardPtr
NewMapBlackboard();
