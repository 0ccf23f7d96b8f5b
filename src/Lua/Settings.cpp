#include "LuaState.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Lua {

namespace {

int
l_settings_index(lua_State *L)
{
  const IndexKey is{L};
  if (!is)
    return 0;
  const ComputerSettings &s = GetComputerSettings();
  const GlidePolar &polar = s.polar.glide_polar_task;

  if (is("mc"))
    lua_pushnumber(L, polar.GetMC());
  else if (is("bugs"))
    lua_pushnumber(L, polar.GetBugs());
  else if (is("wingload"))
    lua_pushnumber(L, polar.GetWingLoading());
  else if (is("ballast"))
    lua_pushnumber(L, polar.GetBallastFraction());
  else if (is("ballast_dumping"))
    lua_pushboolean(L, s.polar.ballast_timer_active);
  else if (is("qnh"))
    lua_pushnumber(L, s.pressure.GetPascal());
  else if (is("max_temp"))
    lua_pushnumber(L, s.forecast_temperature);
  else if (is("taskmc"))
    lua_pushnumber(L, s.task.task_mc);
  else if (is("safetymc"))
    lua_pushnumber(L, s.task.safety_mc);
  else if (is("riskfactor"))
    lua_pushnumber(L, s.task.risk_gamma);
  else if (is("polardegradation"))
    lua_pushnumber(L, s.polar.degradation_factor);
  else if (is("arrivalheight"))
    lua_pushnumber(L, s.task.safety_height_arrival);
  else if (is("terrainheight"))
    lua_pushnumber(L, s.task.route_planner.safety_height_terrain);
  else
    return 0;
  return 1;
}

int
l_setmc(lua_State *L)
{
  CheckArgs(L, 1);
  SettingsActions::SetMacCready(GetComputerSettings(), luaL_checknumber(L, 1), false);
  return 0;
}

int
l_setbugs(lua_State *L)
{
  CheckArgs(L, 1);
  SettingsActions::SetBugs(GetComputerSettings(), luaL_checknumber(L, 1), true);
  return 0;
}

int
l_setqnh(lua_State *L)
{
  CheckArgs(L, 1);
  ComputerSettings &s = GetComputerSettings();
  s.pressure = AtmosphericPressure::HectoPascal(luaL_checknumber(L, 1) * 0.01);
  s.pressure_available.Update(GetUIBlackboard().Basic().clock);
  return 0;
}

int
l_setballast(lua_State *L)
{
  CheckArgs(L, 1);
  SettingsActions::SetBallast(GetComputerSettings(), luaL_checknumber(L, 1), true);
  return 0;
}

int
l_setballastdump(lua_State *L)
{
  CheckArgs(L, 1);
  luaL_checktype(L, 1, LUA_TBOOLEAN);
  ComputerSettings &s = GetComputerSettings();
  SettingsActions::SetBallastDumping(s, lua_toboolean(L, 1));
  lua_pushboolean(L, s.polar.ballast_timer_active);
  return 1;
}

int
l_setmaxtemp(lua_State *L)
{
  CheckArgs(L, 1);
  GetComputerSettings().forecast_temperature = luaL_checknumber(L, 1);
  return 0;
}

constexpr luaL_Reg functions[] = {
  {"setmc", l_setmc},
  {"setbugs", l_setbugs},
  {"setqnh", l_setqnh},
  {"setballast", l_setballast},
  {"setballastdump", l_setballastdump},
  {"setmaxtemp", l_setmaxtemp},
  {nullptr, nullptr},
};

} // namespace

void
InitSettings(lua_State *L)
{
  NewIndexedTable(L, "settings", l_settings_index, functions);
}

} // namespace Lua
