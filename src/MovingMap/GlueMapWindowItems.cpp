#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/MapItemList.hpp"
#include "MovingMap/MapItemListBuilder.hpp"
#include "MovingMap/MapWeatherStations.hpp"
#include "MovingMap/CloudThermals.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Toolkit/Window/Layout.hpp"

void
GlueMapWindow::OnMapItemClick(const GeoPoint &location)
{
  if (map_input_default_mode() || IsPanning())
    ShowMapItems(location, false, true);
  else
    map_input_set_default_mode();
}

bool
GlueMapWindow::ShowMapItems(const GeoPoint &location, bool show_empty_message,
                            bool use_hit_radius)
{
  const MapBlackboard &bb = GetBlackboard();
  const MoreData &basic = bb.Basic();
  const DerivedInfo &calculated = bb.Calculated();
  const ComputerSettings &computer = bb.GetComputerSettings();
  const MapSettings &settings = bb.GetMapSettings();

  const unsigned pixels = use_hit_radius ? MapItemHitRadius()
                                         : 29 * Layout::scale;
  const double range = MapItemRange(pixels, visible_projection.GetScale());

  MapItemList list;
  MapItemListBuilder builder(list, location, range);

  if (settings.item_list.add_location)
    builder.AddLocation(basic, terrain);

  if (settings.item_list.add_arrival_altitude && route_planner != nullptr)
    builder.AddArrivalAltitudes(*route_planner, terrain,
                                computer.task.safety_height_arrival);

  if (basic.location_available.IsValid())
    builder.AddSelfIfNear(basic.location,
                          basic.attitude.heading_available
                          ? basic.attitude.heading : basic.track);

  if (task != nullptr)
    builder.AddTaskOZs(*task);

  if (airspaces != nullptr)
    builder.AddVisibleAirspace(*airspaces, GetAirspaceWarnings(),
                               computer.airspace, settings.airspace, basic,
                               calculated);

  if (visible_projection.GetMapScale() <= 4000) {
    builder.AddThermals(calculated.thermal_locator, basic, calculated);
    builder.AddCloudThermals(get_cloud_thermals());
  }

  if (waypoints != nullptr)
    builder.AddWaypoints(*waypoints, route_planner, computer.polar,
                         computer.task, basic, calculated);

  if (noaa_store != nullptr)
    noaa_store->AddMapItems(list, location, range);

  builder.AddTraffic(basic.flarm.traffic);

  builder.AddOverlays(overlays);

  map_add_weather_items(list, location);

  list.Sort();

  if (!list.empty()) {
    map_show_item_list(list);
    return true;
  }

  if (show_empty_message)
    ShowMessageBox(TranslateText("There is nothing interesting near this location."),
                   TranslateText("Map elements at this location"), MB_OK);
  return false;
}
