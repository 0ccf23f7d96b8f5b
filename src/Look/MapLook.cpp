#include "MapLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"
#include "FlightData/Settings/MapSettings.hpp"

using namespace LookUtil;

void
MapLook::Initialise(const MapSettings &settings, const Font &font,
                    const Font &bold_font)
{
  waypoint.Initialise(settings.waypoint, font, bold_font);

  grey_pen = Pen(1, Color(64, 64, 64));
  black_pen = Pen(1, COLOR_BLACK);
  white_pen = Pen(3, COLOR_WHITE);
  dark_cyan_pen = Pen(1, Color(0, 127, 127));
  cyan_color = Color(0, 255, 255);

  task.Initialise();
  aircraft.Initialise();

  trail.Initialise(settings.trail.type, settings.trail.scaling_enabled);

  blue_pen = Pen(Width80(3), Color(0, 0, 255));

  wind.Initialise(bold_font, false);

  weather_station_icon.LoadResource("IDB_WEATHER_STATION", true);
  terrain_warning_icon.LoadResource("IDB_TERRAINWARNING", true);

  const Color grey{128, 128, 128};
  compass_pen = Pen(Width80(), grey);
  compass_brush = Brush(Color(207, 207, 207, 160));
  compass_triangle_pen = Pen(Width80(), grey);
  compass_triangle_brush = Brush(Color(50, 50, 50, 160));

  reach.Initialise();

  track_line_pen = Pen(Width80(3), grey);

  contest_pen = Pen(Width80(2), Color(0, 255, 0));
  contest_brush = Brush(Color(0, 255, 0));

  thermal_source_pen = Pen(Width80(), grey);

  red_pen = Pen(ToPenWidth(Width80() + 2u), Color(255, 0, 0));
  orange_pen = Pen(ToPenWidth(Width80() + 1u), Color(255, 162, 0));
  thin_blue_pen = Pen(Width80(), Color(0, 0, 255));

  thermal_source_icon.LoadResource("IDB_THERMALSOURCE", true);
  traffic_safe_icon.LoadResource("IDB_TRAFFIC_SAFE");
  traffic_warning_icon.LoadResource("IDB_TRAFFIC_WARNING");
  traffic_alarm_icon.LoadResource("IDB_TRAFFIC_ALARM");

  cruise_mode_icon.LoadResource("IDB_CRUISE");
  climb_mode_icon.LoadResource("IDB_CLIMB");
  final_glide_mode_icon.LoadResource("IDB_FINALGLIDE");
  abort_mode_icon.LoadResource("IDB_ABORT");

  gps_status_icon_1.LoadResource("IDB_GPSSTATUS1");
  gps_status_icon_2.LoadResource("IDB_GPSSTATUS2");

  LoadPointFont(overlay_font, 10);
  LoadPointFont(overlay_bold_font, 10, true);

  airspace.Initialise(settings.airspace, overlay_bold_font);

  overlay.Initialise(bold_font);
}
