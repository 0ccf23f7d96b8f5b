#pragma once

#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <optional>

class MapBlackboard;

/** What the view control reads of the map's blackboard before a frame. */
struct MapViewData {
  bool circling = false;

  GeoPoint location = GeoPoint::Invalid();

  /** track when valid */
  std::optional<Angle> track;

  /** ground speed when valid, m/s */
  std::optional<double> ground_speed;

  std::optional<Angle> heading;

  /** wind bearing when the wind is valid and at least 0.5 m/s */
  std::optional<Angle> wind_bearing;

  /** bearing to the active target when its distance is known */
  std::optional<Angle> target_bearing;

  /** the task is in the state that suppresses the target bias */
  bool task_state_3 = false;

  /** distance to the next waypoint for auto zoom; 0 = none */
  double auto_zoom_distance = 0;

  /** the circling thermal estimate */
  GeoPoint thermal = GeoPoint::Invalid();

  /** minimum-sink speed of the current polar, m/s */
  double min_sink_speed = 0;

  /* the view settings of the map settings copy */
  bool circle_zoom_enabled = false;
  bool auto_zoom_enabled = false;
  double max_auto_zoom_distance = 0;
  int glider_screen_position = 20;
  unsigned cruise_orientation = 0, circling_orientation = 0;
  unsigned map_shift_bias = 0;
  double cruise_scale = 0, circling_scale = 0;
  bool topography_enabled = false;
};

[[gnu::pure]] MapViewData
GetMapViewData(const MapBlackboard &blackboard) noexcept;

/** Stores the scales that the view chose into the map settings copy. */
void
SetMapViewScales(MapBlackboard &blackboard, double cruise_scale,
                 double circling_scale) noexcept;

/** Switches auto zoom off in the map settings copy. */
void
DisableMapAutoZoom(MapBlackboard &blackboard) noexcept;
