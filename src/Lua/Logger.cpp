#include "SettingsGroup.hpp"

namespace Lua {

namespace {

using Group = SettingsGroup<&ComputerSettings::logger>;

int
l_set_pilot_name(lua_State *L)
{
  if (const auto text = CheckSettingText(L))
    Group::Get().pilot_name = *text;
  return 0;
}

int
l_set_logger_id(lua_State *L)
{
  if (const auto text = CheckSettingText(L))
    Group::Get().logger_id = *text;
  return 0;
}

int
l_set_time_step_cruise(lua_State *L)
{
  Group::Get().time_step_cruise = CheckSeconds(L);
  return 0;
}

int
l_set_time_step_circling(lua_State *L)
{
  Group::Get().time_step_circling = CheckSeconds(L);
  return 0;
}

int
l_set_autologger(lua_State *L)
{
  CheckArgs(L, 1);
  const lua_Number n = luaL_checknumber(L, 1);
  if (n >= 0 && n < 3)
    Group::Get().auto_logger = AutoLogger(unsigned(n));
  return 0;
}

bool
PushSetting(lua_State *L, const IndexKey &is, const LoggerSettings &s)
{
  if (is("pilot_name"))
    lua_pushstring(L, s.pilot_name.c_str());
  else if (is("time_step_cruise"))
    lua_pushnumber(L, s.time_step_cruise);
  else if (is("time_step_circling"))
    lua_pushnumber(L, s.time_step_circling);
  else if (is("auto_logger"))
    lua_pushinteger(L, int(s.auto_logger));
  else if (is("nmea_logger"))
    lua_pushboolean(L, s.enable_nmea_logger);
  else if (is("log_book"))
    lua_pushboolean(L, s.enable_flight_logger);
  else if (is("logger_id"))
    lua_pushstring(L, s.logger_id.c_str());
  else
    return false;
  return true;
}

constexpr auto NMEA = &LoggerSettings::enable_nmea_logger;
constexpr auto LOG_BOOK = &LoggerSettings::enable_flight_logger;

constexpr luaL_Reg functions[] = {
  {"set_pilot_name", l_set_pilot_name},
  {"set_time_step_cruise", l_set_time_step_cruise},
  {"set_time_step_circling", l_set_time_step_circling},
  {"set_autologger", l_set_autologger},
  {"enable_nmea", Group::l_set_flag<true, NMEA>},
  {"disable_nmea", Group::l_set_flag<false, NMEA>},
  {"enable_logbook", Group::l_set_flag<true, LOG_BOOK>},
  {"disable_logbook", Group::l_set_flag<false, LOG_BOOK>},
  {"set_logger_id", l_set_logger_id},
  {nullptr, nullptr},
};

} // namespace

void
InitLogger(lua_State *L)
{
  NewIndexedTable(L, "logger", Group::l_index<PushSetting>, functions);
}

} // namespace Lua
