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

LoggerSettings &
Settings() noexcept
{
  return GetComputerSettings().logger;
}

int
l_logger_index(lua_State *L)
{
  if (lua_type(L, 2) != LUA_TSTRING)
    return 0;
  const char *name = lua_tostring(L, 2);
  auto is = [name](const char *key) { return std::strcmp(name, key) == 0; };
  const LoggerSettings &s = Settings();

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
    return 0;
  return 1;
}

/* text that is not valid UTF-8 leaves the old value */
template<typename S>
void
SetText(lua_State *L, S &dest)
{
  CheckArgs(L, 1);
  std::size_t length;
  const char *text = luaL_checklstring(L, 1, &length);
  const std::string_view s{text, length};
  if (s.find('\0') == s.npos && ValidateUTF8View(s))
    dest = s;
}

unsigned
ToSeconds(lua_State *L)
{
  CheckArgs(L, 1);
  const lua_Number n = luaL_checknumber(L, 1);
  return n > 0 ? unsigned(n) : 0u;
}

int
l_set_pilot_name(lua_State *L)
{
  SetText(L, Settings().pilot_name);
  return 0;
}

int
l_set_logger_id(lua_State *L)
{
  SetText(L, Settings().logger_id);
  return 0;
}

int
l_set_time_step_cruise(lua_State *L)
{
  Settings().time_step_cruise = ToSeconds(L);
  return 0;
}

int
l_set_time_step_circling(lua_State *L)
{
  Settings().time_step_circling = ToSeconds(L);
  return 0;
}

int
l_set_autologger(lua_State *L)
{
  CheckArgs(L, 1);
  const lua_Number n = luaL_checknumber(L, 1);
  if (n >= 0 && n < 3)
    Settings().auto_logger = AutoLogger(unsigned(n));
  return 0;
}

template<bool LoggerSettings::*flag, bool value>
int
l_switch(lua_State *L)
{
  CheckArgs(L, 0);
  Settings().*flag = value;
  return 0;
}

constexpr luaL_Reg functions[] = {
  {"set_pilot_name", l_set_pilot_name},
  {"set_time_step_cruise", l_set_time_step_cruise},
  {"set_time_step_circling", l_set_time_step_circling},
  {"set_autologger", l_set_autologger},
  {"enable_nmea", l_switch<&LoggerSettings::enable_nmea_logger, true>},
  {"disable_nmea", l_switch<&LoggerSettings::enable_nmea_logger, false>},
  {"enable_logbook", l_switch<&LoggerSettings::enable_flight_logger, true>},
  {"disable_logbook", l_switch<&LoggerSettings::enable_flight_logger, false>},
  {"set_logger_id", l_set_logger_id},
  {nullptr, nullptr},
};

} // namespace

void
InitLogger(lua_State *L)
{
  NewIndexedTable(L, "logger", l_logger_index, functions);
}

} // namespace Lua
