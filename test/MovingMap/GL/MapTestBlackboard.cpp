#include "MapTestBlackboard.hpp"
#include "MovingMap/MapBlackboard.hpp"

namespace MapTest {

void
SetPlainTerrain(MapBlackboard &blackboard, bool terrain_enabled)
{
  MapSettings &s = blackboard.SetMapSettings();
  s.SetDefaults();
  s.terrain.enable = terrain_enabled;
  s.terrain.ramp = 1;
  s.terrain.slope_shading = 0;
  s.terrain.contours = 0;
  s.topography_enabled = false;
}

void
SetTopographyOnly(MapBlackboard &blackboard)
{
  SetPlainTerrain(blackboard, false);
  blackboard.SetMapSettings().topography_enabled = true;
}

void
SetBaseMap(MapBlackboard &blackboard, BaseMapChoice choice)
{
  MapUIState state = blackboard.GetUIState();
  state.base_map = choice;
  blackboard.ReadUIState(state);
}

void
SetLocation(MapBlackboard &blackboard, const GeoPoint &location)
{
  MoreData &basic = blackboard.SetBasic();
  basic.location = location;
  basic.location_available.Update(1);
}

void
SetFAIFlight(MapBlackboard &blackboard, const GeoPoint &release,
             const GeoPoint &far)
{
  blackboard.SetMapSettings().show_fai_triangle_areas = true;
  FlyingState &flight = blackboard.SetCalculated().flight;
  flight.release_location = release;
  flight.far_location = far;
}

void
SetFix(MapBlackboard &blackboard, const GeoPoint &location, double altitude)
{
  SetLocation(blackboard, location);
  MoreData &basic = blackboard.SetBasic();
  basic.nav_altitude = altitude;
  basic.gps_altitude = altitude;
  basic.gps_altitude_available.Update(1);
}

void
SetReachDisplay(MapBlackboard &blackboard, unsigned display,
                bool terrain_valid)
{
  blackboard.SetComputerSettings().final_glide_terrain = uint8_t(display);
  blackboard.SetCalculated().terrain_valid = terrain_valid;
}

void
SetWaypointLabels(MapBlackboard &blackboard, unsigned arrival_display)
{
  WaypointRendererSettings &s = blackboard.SetMapSettings().waypoint;
  s.arrival_height_display = uint8_t(arrival_display);
  s.label_selection = 0;
  s.display_text_type = 0;
}

} // namespace MapTest
