#include "LuaState.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Shell/Input/EventOrigin.hpp"
#include "Shell/Input/InputNames.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <string>
#include <string_view>

namespace Lua {

namespace {

int
l_alert(lua_State *L)
{
  if (!lua_isstring(L, 1))
    return 0;
  CheckBudget(L);
  std::exception_ptr error;
  try {
    /* a copy: the box runs a modal loop of its own */
    const std::string message = lua_tostring(L, 1);
    show_message_box(message.c_str(), "Lua", MB_ICONINFORMATION);
  } catch (...) {
    error = std::current_exception();
  }
  if (error)
    RaiseException(L, std::move(error));
  /* the quit closes the box: the script must not go on */
  CheckBudget(L);
  return 0;
}

/**
 * The events a script must not fire: the event table's, and a
 * "RunLuaFile" of a script outside the lua folder; scripts come from
 * restores, imports and downloads.
 */
bool
IsRefusedEvent(std::string_view name, std::string_view argument)
{
  if (InputEvents::GetEventPermission(name, InputEvents::EventSource::SCRIPT) ==
      InputEvents::EventPermission::REFUSE)
    return true;
  /* empty: the pilot picks a script of the folder */
  return name == "RunLuaFile" && !argument.empty() &&
    ResolveScriptPath(argument).empty();
}

int
l_fire_legacy_event(lua_State *L)
{
  if (lua_type(L, 1) != LUA_TSTRING)
    return luaL_error(L, "No InputEvent specified");
  const char *name = lua_tostring(L, 1);

  const auto handler = InputEvents::FindEventHandler(name);
  if (handler == nullptr)
    return luaL_error(L, "Unknown InputEvent");

  const char *parameter = lua_type(L, 2) == LUA_TSTRING
    ? lua_tostring(L, 2) : "";
  if (IsRefusedEvent(name, parameter))
    return luaL_error(L, "InputEvent %s is not available to scripts", name);

  /* an event may open a dialog or load a file: the same checks as for
     every binding that may block */
  CheckBudget(L);
  std::exception_ptr error;
  try {
    const std::string argument = parameter;
    /* a script is never the pilot's own action */
    const InputEvents::ScopeEventOrigin origin{false};
    const InputEvents::ScopeEventSource source{
      InputEvents::EventSource::SCRIPT};
    handler(argument.c_str());
  } catch (...) {
    error = std::current_exception();
  }
  if (error)
    RaiseException(L, std::move(error));
  CheckBudget(L);
  return 0;
}

} // namespace

void
ReportCallbackError(lua_State *, std::exception_ptr error)
{
  ShowError(std::make_exception_ptr(Error(GetFullMessage(error))), "Lua");
}

void
InitDialogs(lua_State *L)
{
  lua_register(L, "alert", l_alert);
  SetCatchCallback(L, ReportCallbackError);
}

void
InitLegacy(lua_State *L)
{
  lua_getglobal(L, "zeplor");
  lua_pushcfunction(L, l_fire_legacy_event);
  lua_setfield(L, -2, "fire_legacy_event");
  lua_pop(L, 1);
}

} // namespace Lua
