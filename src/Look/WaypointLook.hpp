#pragma once

#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Image/MaskedIcon.hpp"

class Font;
struct WaypointRendererSettings;

/** Waypoints and landing fields on the map. */
struct WaypointLook {
  MaskedIcon small_icon, turn_point_icon, task_turn_point_icon,
    mountain_top_icon, mountain_pass_icon, bridge_icon, tunnel_icon,
    tower_icon, power_plant_icon, obstacle_icon, thermal_hotspot_icon,
    marker_icon, vor_icon, ndb_icon, dam_icon, castle_icon,
    intersection_icon, reporting_point_icon, pg_take_off_icon,
    pg_landing_icon;

  Brush reachable_brush, terrain_unreachable_brush, unreachable_brush,
    white_brush, light_gray_brush, magenta_brush, orange_brush;

  /* landing fields in the style the pilot chose; empty for an unknown
     style */
  MaskedIcon airport_reachable_icon, airport_marginal_icon,
    airport_unreachable_icon;
  MaskedIcon field_reachable_icon, field_marginal_icon,
    field_unreachable_icon;

  /** the shared fonts */
  const Font *font = nullptr, *bold_font = nullptr;

  /** Needs the GL context; throws on a damaged resource. */
  void Initialise(const WaypointRendererSettings &settings,
                  const Font &font, const Font &bold_font);
};
