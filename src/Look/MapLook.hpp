#pragma once

#include "AircraftLook.hpp"
#include "AirspaceLook.hpp"
#include "OverlayLook.hpp"
#include "ReachLook.hpp"
#include "TaskLook.hpp"
#include "TrailLook.hpp"
#include "WaypointLook.hpp"
#include "WindArrowLook.hpp"
#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Image/MaskedIcon.hpp"
#include "Toolkit/Text/Font.hpp"

struct MapSettings;

/** Everything the moving map and its overlays draw with. */
struct MapLook {
  WaypointLook waypoint;

  /** fixed widths: grey, black, white (3 pixels), dark cyan; and cyan */
  Pen grey_pen, black_pen, white_pen, dark_cyan_pen;
  Color cyan_color;

  TaskLook task;

  AircraftLook aircraft;

  TrailLook trail;

  /** blue, 3 × w80 */
  Pen blue_pen;

  WindArrowLook wind;

  MaskedIcon weather_station_icon;

  MaskedIcon terrain_warning_icon;

  /** compass rose: light and dark translucent fills with grey outlines */
  Pen compass_pen;
  Brush compass_brush;
  Pen compass_triangle_pen;
  Brush compass_triangle_brush;

  ReachLook reach;

  Pen track_line_pen;

  /** green */
  Pen contest_pen;
  Brush contest_brush;

  Pen thermal_source_pen;

  /** red (w80 + 2), orange (w80 + 1), blue (w80) */
  Pen red_pen, orange_pen, thin_blue_pen;

  MaskedIcon thermal_source_icon;
  MaskedIcon traffic_safe_icon, traffic_warning_icon, traffic_alarm_icon;

  MaskedIcon cruise_mode_icon, climb_mode_icon, final_glide_mode_icon,
    abort_mode_icon;

  MaskedIcon gps_status_icon_1, gps_status_icon_2;

  Font overlay_font, overlay_bold_font;

  AirspaceLook airspace;

  OverlayLook overlay;

  /**
   * From the waypoint, trail and airspace settings and the shared fonts.
   * Needs the GL context; throws when a font cannot be loaded or a
   * resource is damaged.
   */
  void Initialise(const MapSettings &settings, const Font &font,
                  const Font &bold_font);
};
