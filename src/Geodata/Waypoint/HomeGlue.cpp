#include "HomeGlue.hpp"
#include "Waypoints.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

HomeSettings
HomeSettings::From(const ComputerSettings &settings) noexcept
{
  HomeSettings home;
  home.home_waypoint = settings.home_waypoint;
  home.home_location_available = settings.home_location_available;
  home.home_location = settings.home_location;
  home.team_code_reference_waypoint = settings.team_code.team_code_reference_waypoint;
  return home;
}

void
HomeSettings::CopyTo(ComputerSettings &settings) const noexcept
{
  settings.home_waypoint = home_waypoint;
  settings.home_location_available = home_location_available;
  settings.home_location = home_location;
  settings.team_code.team_code_reference_waypoint = team_code_reference_waypoint;
}

namespace {

void
TakeElevation(HomeSettings &settings, const Waypoint &wp) noexcept
{
  settings.home_elevation_available = wp.HasElevation();
  settings.home_elevation = wp.GetElevationOr0();
}

} // namespace

WaypointPtr
FindHomeId(Waypoints &waypoints, HomeSettings &settings)
{
  if (settings.home_waypoint < 0)
    return nullptr;

  WaypointPtr wp = waypoints.LookupId(unsigned(settings.home_waypoint));
  if (wp == nullptr) {
    LogFormat("FindHomeId: id={} not found in {} waypoints",
              settings.home_waypoint, waypoints.size());
    return nullptr;
  }

  if (settings.home_location_available && settings.home_location.IsValid() &&
      wp->location.Distance(settings.home_location) > 100) {
    LogFormat("FindHomeId: id={} is now \"{}\", away from the stored home location",
              settings.home_waypoint, wp->name);
    return nullptr;
  }

  settings.home_location = wp->location;
  settings.home_location_available = true;
  TakeElevation(settings, *wp);
  waypoints.SetHomeById(wp->id);
  return wp;
}

WaypointPtr
FindHomeLocation(Waypoints &waypoints, HomeSettings &settings)
{
  if (!settings.home_location_available) {
    settings.home_elevation_available = false;
    return nullptr;
  }

  WaypointPtr wp = waypoints.LookupLocation(settings.home_location, 100);
  if (wp == nullptr) {
    settings.home_location_available = false;
    settings.home_elevation_available = false;
    return nullptr;
  }

  TakeElevation(settings, *wp);
  settings.home_waypoint = int(wp->id);
  waypoints.SetHomeById(wp->id);
  return wp;
}

WaypointPtr
FindFlaggedHome(Waypoints &waypoints, HomeSettings &settings)
{
  WaypointPtr wp = waypoints.FindHome();
  if (wp == nullptr)
    return nullptr;

  settings.home_waypoint = int(wp->id);
  settings.home_location = wp->location;
  settings.home_location_available = true;
  TakeElevation(settings, *wp);
  return wp;
}

WaypointPtr
SetHome(Waypoints &waypoints, HomeSettings &settings, bool reset)
{
  if (reset)
    settings.home_waypoint = -1;

  /* a home the pilot chose, as opposed to none yet */
  const bool stored = settings.home_waypoint >= 0 ||
    settings.home_location_available;
  settings.stored_home_missing = false;

  WaypointPtr home = FindHomeId(waypoints, settings);
  if (home == nullptr)
    home = FindHomeLocation(waypoints, settings);
  if (home == nullptr && stored && !reset) {
    /* the file with home failed to load, or lost it: no other waypoint
       becomes home unasked */
    settings.home_waypoint = -1;
    settings.home_location_available = false;
    settings.home_elevation_available = false;
    settings.stored_home_missing = true;
    LogString("Home waypoint not found: home is not set");
    AddStatusMessage(TranslateText("Home waypoint not found: home is not set."));
  } else if (home == nullptr)
    home = FindFlaggedHome(waypoints, settings);

  if (home != nullptr)
    last_used_waypoints_add(home->id);

  if (reset || waypoints.IsEmpty() ||
      settings.team_code_reference_waypoint < 0 ||
      waypoints.LookupId(unsigned(settings.team_code_reference_waypoint)) == nullptr)
    settings.team_code_reference_waypoint = settings.home_waypoint;

  return home;
}

void
SetStartupLocation(DeviceBlackboard &blackboard, const HomeSettings &settings,
                   const RasterTerrain *terrain)
{
  GeoPoint location;
  double altitude;

  if (settings.home_location_available) {
    LogString("Start at home waypoint");
    location = settings.home_location;
    altitude = settings.home_elevation_available ? settings.home_elevation : 0.;
  } else if (terrain != nullptr && terrain->IsDefined()) {
    LogString("Start at terrain center");
    location = terrain->GetBounds().GetCenter();
    const TerrainHeight h = terrain->GetTerrainHeight(location);
    altitude = h.IsSpecial() ? 0. : double(h.GetValue());
  } else
    return;

  {
    const std::lock_guard lock{blackboard.mutex};
    for (unsigned i = 0; i < DeviceBlackboard::NUMDEV; ++i) {
      NMEAInfo &info = blackboard.SetRealState(i);
      if (!info.location_available) {
        /* a hint for the map until a fix arrives; still not valid */
        info.location = location;
        info.gps_altitude = altitude;
      }
    }
  }

  if (is_simulator_mode()) {
    blackboard.SetSimulatorLocation(location);
    blackboard.SetSimulatorAltitude(altitude);
  }

  blackboard.ScheduleMerge();
}

void
UpdateHome(Waypoints &waypoints, ComputerSettings &settings,
           const RasterTerrain *terrain, bool reset)
{
  if (waypoints.IsEmpty()) {
    LogString("UpdateHome: waypoints not loaded yet, skipping");
    return;
  }

  HomeSettings home = HomeSettings::From(settings);
  SetHome(waypoints, home, reset);
  home.CopyTo(settings);

  if (device_blackboard != nullptr)
    SetStartupLocation(*device_blackboard, home, terrain);

  if (home.stored_home_missing)
    return;

  Profile::SetHomeLocation(home.home_waypoint,
                           home.home_location_available
                           ? std::optional<GeoPoint>{home.home_location}
                           : std::nullopt);
  Profile::Save();
}
