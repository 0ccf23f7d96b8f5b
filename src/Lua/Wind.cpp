#include "LuaState.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Lua {

namespace {

int
l_wind_index(lua_State *L)
{
  const IndexKey is{L};
  if (!is)
    return 0;
  const WindSettings &wind = GetComputerSettings().wind;
  const DerivedInfo &calculated = GetUIBlackboard().Calculated();
  const bool known = bool(calculated.wind_available);

  if (is("wind_mode"))
    lua_pushinteger(L, (wind.circling_wind ? 1 : 0) + 2 * (wind.zig_zag_wind ? 1 : 0));
  else if (is("manual_wind_bearing"))
    /* the calculated wind, as scripts have always read it */
    lua_pushnumber(L, known ? calculated.wind.bearing.Degrees() : 0.);
  else if (is("manual_wind_speed"))
    lua_pushnumber(L, known ? calculated.wind.norm : 0.);
  else if (is("tail_drift"))
    lua_pushinteger(L, GetUISettings().map.trail.wind_drift_enabled ? 1 : 0);
  else if (is("wind_source"))
    lua_pushinteger(L, int(calculated.wind_source));
  else if (is("wind_speed"))
    lua_pushnumber(L, calculated.wind.norm);
  else if (is("wind_bearing"))
    lua_pushnumber(L, calculated.wind.bearing.Degrees());
  else
    return 0;
  return 1;
}

int
l_setwindmode(lua_State *L)
{
  CheckArgs(L, 1);
  const lua_Number mode = luaL_checknumber(L, 1);
  if (mode >= 0 && mode <= 3) {
    const unsigned m = unsigned(mode);
    WindSettings &wind = GetComputerSettings().wind;
    wind.circling_wind = (m & 1) != 0;
    wind.zig_zag_wind = ((m >> 1) & 1) != 0;
  }
  return 0;
}

int
l_settaildrift(lua_State *L)
{
  CheckArgs(L, 1);
  GetUISettings().map.trail.wind_drift_enabled =
    static_cast<long long>(luaL_checknumber(L, 1)) != 0;
  return 0;
}

int
l_setwindspeed(lua_State *L)
{
  CheckArgs(L, 1);
  const lua_Number speed = luaL_checknumber(L, 1);
  if (speed >= 0) {
    WindSettings &wind = GetComputerSettings().wind;
    wind.manual_wind.norm = float(speed);
    wind.manual_wind_available.Update(GetUIBlackboard().Basic().clock);
  }
  return 0;
}

int
l_setwindbearing(lua_State *L)
{
  CheckArgs(L, 1);
  WindSettings &wind = GetComputerSettings().wind;
  wind.manual_wind.bearing =
    Angle::Radians(float(luaL_checknumber(L, 1)) * 0.017453292519943295);
  wind.manual_wind_available.Update(GetUIBlackboard().Basic().clock);
  return 0;
}

int
l_wind_clear(lua_State *L)
{
  CheckArgs(L, 0);
  GetComputerSettings().wind.manual_wind_available.Clear();
  return 0;
}

constexpr luaL_Reg functions[] = {
  {"setwindmode", l_setwindmode},
  {"settaildrift", l_settaildrift},
  {"setwindspeed", l_setwindspeed},
  {"setwindbearing", l_setwindbearing},
  {"clear", l_wind_clear},
  {nullptr, nullptr},
};

} // namespace

void
InitWind(lua_State *L)
{
  NewIndexedTable(L, "wind", l_wind_index, functions);
}

} // namespace Lua
