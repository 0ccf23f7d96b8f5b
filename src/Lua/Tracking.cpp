#include "SettingsGroup.hpp"

namespace Lua {

namespace {

using Group = SettingsGroup<&ComputerSettings::tracking>;

int
l_set_skylines_interval(lua_State *L)
{
  Group::Get().skylines.interval = CheckSeconds(L);
  return 0;
}

int
l_set_livetrack24_interval(lua_State *L)
{
  Group::Get().livetrack24.interval = CheckSeconds(L);
  return 0;
}

int
l_set_livetrack24_vehiclename(lua_State *L)
{
  if (const auto text = CheckSettingText(L))
    Group::Get().livetrack24.vehicle_name = *text;
  return 0;
}

bool
PushSetting(lua_State *L, const IndexKey &is, const TrackingSettings &s)
{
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
    return false;
  return true;
}

using S = TrackingSettings::SkyLines;
using T = TrackingSettings::LiveTrack24;
constexpr auto SKY = &TrackingSettings::skylines;
constexpr auto LT = &TrackingSettings::livetrack24;

constexpr luaL_Reg functions[] = {
  {"enable_skylines", Group::l_set_flag<true, SKY, &S::enabled>},
  {"disable_skylines", Group::l_set_flag<false, SKY, &S::enabled>},
  {"set_skylines_interval", l_set_skylines_interval},
  {"enable_skylines_traffic", Group::l_set_flag<true, SKY, &S::traffic_enabled>},
  {"disable_skylines_traffic", Group::l_set_flag<false, SKY, &S::traffic_enabled>},
  {"enable_skylines_near_traffic",
   Group::l_set_flag<true, SKY, &S::near_traffic_enabled>},
  {"disable_skylines_near_traffic",
   Group::l_set_flag<false, SKY, &S::near_traffic_enabled>},
  {"enable_livetrack24", Group::l_set_flag<true, LT, &T::enabled>},
  {"disable_livetrack24", Group::l_set_flag<false, LT, &T::enabled>},
  {"set_livetrack24_interval", l_set_livetrack24_interval},
  {"set_livetrack24_vehiclename", l_set_livetrack24_vehiclename},
  {nullptr, nullptr},
};

} // namespace

void
InitTracking(lua_State *L)
{
  NewIndexedTable(L, "tracking", Group::l_index<PushSetting>, functions);
}

} // namespace Lua
