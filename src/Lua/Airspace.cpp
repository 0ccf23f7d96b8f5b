#include "Airspace.hpp"
#include "LuaState.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "InfoBoxes/Content/InfoBoxContentAirspace.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/ToAircraftState.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "GlideComputer/GlideComputer.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cmath>
#include <cstring>
#include <string>

namespace Lua {

namespace {

using Nearest = NearestVerticalAirspace;

const ProtectedAirspaceWarningManager *
GetWarnings() noexcept
{
  return backend_components != nullptr && backend_components->glide_computer
    ? backend_components->glide_computer->GetAirspaceWarnings()
    : nullptr;
}

int
l_airspace_index(lua_State *L)
{
  const IndexKey key{L};
  if (!key)
    return 0;
  const char *name = key.c_str();
  const bool vertical = std::strncmp(name, "nearest_vertical_", 17) == 0;
  const bool horizontal = std::strncmp(name, "nearest_horizontal_", 19) == 0;
  const char *field = vertical ? name + 17 : horizontal ? name + 19 : "";
  const bool want_distance = std::strcmp(field, "distance") == 0;
  const bool want_name = std::strcmp(field, "name") == 0;
  if (!want_distance && !want_name)
    return 0;

  const Airspaces *airspaces = data_components != nullptr
    ? data_components->airspaces.get() : nullptr;
  if (airspaces == nullptr) {
    lua_pushnil(L);
    return 1;
  }

  const MoreData &basic = GetUIBlackboard().Basic();
  const DerivedInfo &calculated = GetUIBlackboard().Calculated();

  Nearest nearest;
  try {
    if (vertical)
      nearest = FindNearestVerticalAirspace(basic, calculated, *airspaces, GetWarnings());
    else {
      const auto n = FindNearestAirspaceHorizontal(basic, calculated, *airspaces,
                                                   GetWarnings());
      if (n.IsDefined())
        nearest = {n.airspace->GetName(), n.distance, true};
    }
  } catch (...) {
    nearest = {};
  }

  if (!nearest.found)
    lua_pushnil(L);
  else if (want_distance)
    lua_pushnumber(L, nearest.distance);
  else
    lua_pushlstring(L, nearest.name.data(), nearest.name.size());
  return 1;
}

} // namespace

/* the nearest base above or top below among the airspaces over the
   aircraft that warn */
NearestVerticalAirspace
FindNearestVerticalAirspace(const MoreData &basic, const DerivedInfo &calculated,
                    const Airspaces &airspaces,
                    const ProtectedAirspaceWarningManager *warnings)
{
  Nearest best;
  if (!basic.location_available || !basic.HasAltitude())
    return best;

  const AircraftState state = ToAircraftState(basic, calculated);
  const double altitude = basic.nav_altitude;
  double best_distance = 100000;

  auto visit = [&](const AbstractAirspace &a, bool enabled) {
    if (!enabled)
      return;
    const double base = a.GetBase().GetAltitude(state);
    const double top = a.GetTop().GetAltitude(state);
    if (base - altitude >= 0 && base - altitude < std::fabs(best_distance)) {
      best_distance = base - altitude;
      best = {a.GetName(), best_distance, true};
    } else if (altitude - top >= 0 && altitude - top < std::fabs(best_distance)) {
      best_distance = top - altitude;
      best = {a.GetName(), best_distance, true};
    }
  };

  if (warnings != nullptr) {
    const ProtectedAirspaceWarningManager::Lease lease(*warnings);
    airspaces.QueryInside(basic.location, [&](const Airspace &value) {
      visit(value.GetAirspace(), lease->IsWarningEnabled(value.GetAirspace()));
    });
  } else
    airspaces.QueryInside(basic.location, [&](const Airspace &value) {
      visit(value.GetAirspace(), value.GetAirspace().IsActive());
    });
  return best;
}

void
InitAirspace(lua_State *L)
{
  NewIndexedTable(L, "airspace", l_airspace_index, nullptr);
}

} // namespace Lua
