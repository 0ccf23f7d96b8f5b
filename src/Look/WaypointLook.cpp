#include "WaypointLook.hpp"
#include "FlightData/Settings/MapSettings.hpp"

void
WaypointLook::Initialise(const WaypointRendererSettings &settings,
                         const Font &_font, const Font &_bold_font)
{
  small_icon.LoadResource("IDB_SMALL", true);
  turn_point_icon.LoadResource("IDB_TURNPOINT", true);
  task_turn_point_icon.LoadResource("IDB_TASKTURNPOINT", true);
  mountain_top_icon.LoadResource("IDB_MOUNTAIN_TOP", true);
  mountain_pass_icon.LoadResource("IDB_MOUNTAIN_PASS", true);
  bridge_icon.LoadResource("IDB_BRIDGE", true);
  tunnel_icon.LoadResource("IDB_TUNNEL", true);
  tower_icon.LoadResource("IDB_TOWER", true);
  power_plant_icon.LoadResource("IDB_POWER_PLANT", true);
  obstacle_icon.LoadResource("IDB_OBSTACLE", true);
  thermal_hotspot_icon.LoadResource("IDB_THERMAL_HOTSPOT", true);
  marker_icon.LoadResource("IDB_MARK", true);
  vor_icon.LoadResource("IDB_VOR", true);
  ndb_icon.LoadResource("IDB_NDB", true);
  dam_icon.LoadResource("IDB_DAM", true);
  castle_icon.LoadResource("IDB_CASTLE", true);
  intersection_icon.LoadResource("IDB_INTERSECTION", true);
  reporting_point_icon.LoadResource("IDB_REPORTING_POINT", true);
  pg_take_off_icon.LoadResource("IDB_PGTAKEOFF", true);
  pg_landing_icon.LoadResource("IDB_PGLANDING", true);

  reachable_brush = Brush(Color(0, 255, 0));
  terrain_unreachable_brush = Brush(Color(255, 128, 128));
  unreachable_brush = Brush(Color(255, 0, 0));
  white_brush = Brush(COLOR_WHITE);
  light_gray_brush = Brush(Color(192, 192, 192));
  magenta_brush = Brush(Color(255, 0, 255));
  orange_brush = Brush(Color(255, 162, 0));

  /* a rebuild with another style must not keep the old icons */
  for (MaskedIcon *icon : {&airport_reachable_icon, &airport_marginal_icon,
                           &airport_unreachable_icon, &field_reachable_icon,
                           &field_marginal_icon, &field_unreachable_icon})
    *icon = MaskedIcon();

  switch (settings.landable_style) {
  case 0:
    airport_reachable_icon.LoadResource("IDB_AIRPORT_REACHABLE", true);
    airport_marginal_icon.LoadResource("IDB_AIRPORT_MARGINAL2", true);
    airport_unreachable_icon.LoadResource("IDB_AIRPORT_UNREACHABLE2", true);
    field_reachable_icon.LoadResource("IDB_OUTFIELD_REACHABLE", true);
    field_marginal_icon.LoadResource("IDB_OUTFIELD_MARGINAL2", true);
    field_unreachable_icon.LoadResource("IDB_OUTFIELD_UNREACHABLE2", true);
    break;

  case 1:
    airport_reachable_icon.LoadResource("IDB_REACHABLE", true);
    airport_marginal_icon.LoadResource("IDB_MARGINAL", true);
    airport_unreachable_icon.LoadResource("IDB_LANDABLE", true);
    field_reachable_icon.LoadResource("IDB_REACHABLE", true);
    field_marginal_icon.LoadResource("IDB_MARGINAL", true);
    field_unreachable_icon.LoadResource("IDB_LANDABLE", true);
    break;

  case 2:
    airport_reachable_icon.LoadResource("IDB_AIRPORT_REACHABLE", true);
    airport_marginal_icon.LoadResource("IDB_AIRPORT_MARGINAL", true);
    airport_unreachable_icon.LoadResource("IDB_AIRPORT_UNREACHABLE", true);
    field_reachable_icon.LoadResource("IDB_OUTFIELD_REACHABLE", true);
    field_marginal_icon.LoadResource("IDB_OUTFIELD_MARGINAL", true);
    field_unreachable_icon.LoadResource("IDB_OUTFIELD_UNREACHABLE", true);
    break;

  default:
    break;
  }

  font = &_font;
  bold_font = &_bold_font;
}
