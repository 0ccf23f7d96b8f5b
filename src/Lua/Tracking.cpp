#include "LuaState.hpp"
#include "Shell/Components.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Util/UTF8.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstring>
#include <string_view>

namespace Lua {

namespace {

TrackingSettings &
Settings() noexcept
{
  return GetComputerSettings().tracking;
}

int
l_tracking_index(lua_State *L)
{
  if (lua_type(L, 2) != LUA_TSTRING)
    return 0;
  const char *name = lua_tostring(L, 2);
  auto is = [name](const char *key) { return std::strcmp(name, key) == 0; };
  const TrackingSettings &s = Settings();

  if (is("skylines_enabled"))
    lua_pushboolean(L, s.skylines.enabled);
  else if (is("skylines_roaming"))
    lua_pushboolean(L, s.skylines.roaming);
  else if (is("skylines_interval"))
    lua_pushinteger(L, s.skylines.interval);
  else if (is("skylines_traffic_enabled"))
    lua_pushboolean(L, s.skylines.traffic_enabled);
  else if (is("skylines_near_traffic_enabled"))
    lua_pushboolean(L, s.skylines.near_traffic_enabled);
  else if (is("cloud_enabled"))
    lua_pushboolean(L, s.cloud.enabled == 1);
  else if (is("cloud_show_traffic"))
    lua_pushboolean(L, s.cloud.show_traffic);
  else if (is("cloud_show_thermals"))
    lua_pushboolean(L, s.cloud.show_thermals);
  else if (is("cloud_roaming"))
    lua_pushboolean(L, s.cloud.roaming);
  else if (is("livetrack24_enabled"))
    lua_pushboolean(L, s.livetrack24.enabled);
  else if (is("livetrack24_interval"))
    lua_pushinteger(L, s.livetrack24.interval);
  else if (is("livetrack24_vehicle_name"))
    lua_pushstring(L, s.livetrack24.vehicle_name.c_str());
  else
    return 0;
  return 1;
}

unsigned
ToSeconds(lua_State *L)
{
  CheckArgs(L, 1);
  const lua_Number n = luaL_checknumber(L, 1);
  return n > 0 ? unsigned(n) : 0u;
}

int
l_set_skylines_interval(lua_State *L)
{
  Settings().skylines.interval = ToSeconds(L);
  return 0;
}

int
l_set_livetrack24_interval(lua_State *L)
{
  Settings().livetrack24.interval = ToSeconds(L);
  return 0;
}

int
l_set_livetrack24_vehiclename(lua_State *L)
{
  CheckArgs(L, 1);
  std::size_t length;
  const char *text = luaL_checklstring(L, 1, &length);
  const std::string_view s{text, length};
  if (s.find('\0') == s.npos && ValidateUTF8View(s))
    Settings().livetrack24.vehicle_name = s;
  return 0;
}

template<typename Group, Group TrackingSettings::*group, bool Group::*flag, bool value>
int
l_switch(lua_State *L)
{
  CheckArgs(L, 0);
  Settings().*group.*flag = value;
  return 0;
}

using S = TrackingSettings::SkyLines;
using T = TrackingSettings::LiveTrack24;
constexpr auto SKY = &TrackingSettings::skylines;
constexpr auto LT = &TrackingSettings::livetrack24;

constexpr luaL_Reg functions[] = {
  {"enable_skylines", l_switch<S, SKY, &S::enabled, true>},
  {"disable_skylines", l_switch<S, SKY, &S::enabled, false>},
  {"set_skylines_interval", l_set_skylines_interval},
  {"enable_skylines_traffic", l_switch<S, SKY, &S::traffic_enabled, true>},
  {"disable_skylines_traffic", l_switch<S, SKY, &S::traffic_enabled, false>},
  {"enable_skylines_near_traffic", l_switch<S, SKY, &S::near_traffic_enabled, true>},
  {"disable_skylines_near_traffic", l_switch<S, SKY, &S::near_traffic_enabled, false>},
  {"enable_livetrack24", l_switch<T, LT, &T::enabled, true>},
  {"disable_livetrack24", l_switch<T, LT, &T::enabled, false>},
  {"set_livetrack24_interval", l_set_livetrack24_interval},
  {"set_livetrack24_vehiclename", l_set_livetrack24_vehiclename},
  {nullptr, nullptr},
};

} // namespace

void
InitTracking(lua_State *L)
{
  NewIndexedTable(L, "tracking", l_tracking_index, functions);
}

} // namespace Lua
