#include "InputEvent.hpp"
#include "LuaState.hpp"
#include "Shell/Input/InputNames.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <array>
#include <string>
#include <vector>

/** A script's handler of one event. */
class LuaInputEvent {
public:
  lua_State *const L;
  /* its address is the registry key of the handler function */
  lua_State *const slot;

  explicit LuaInputEvent(lua_State *_L) noexcept :L(_L), slot(_L) {}

  const void *FunctionKey() const noexcept {
    return &slot;
  }

  /** Calls the function with the handler's userdata. */
  void Call();
};

namespace {

constexpr const char *INPUT_EVENT = "zeplor.input_event";
constexpr const char *INPUT_EVENTS = "zeplor.input_events";

LuaInputEvents key_handlers, event_handlers;
std::multimap<std::string, LuaInputEvent *, std::less<>> gesture_handlers;

/* "nil", then the glide-computer and NMEA events in id order */
const std::vector<std::string> &
EventNames()
{
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n{"nil"};
    for (const char *gce : {"airspace_near", "airspace_enter", "airspace_leave",
           "commport_restart", "flarm_notraffic", "flarm_traffic",
           "flarm_newtraffic", "flightmode_climb", "flightmode_cruise",
           "flightmode_finalglide", "flightmode_finalglide_terrain",
           "flightmode_finalglide_above", "flightmode_finalglide_below",
           "gps_connection_wait", "gps_fix_wait", "height_max", "landing",
           "startup_real", "startup_simulator", "takeoff",
           "task_nextwaypoint", "task_start", "task_finish",
           "team_pos_reached", "arm_ready", "polar_changed",
           "alternate_changed", "landable_unreachable"})
      n.push_back(std::string("gce_") + gce);

    static constexpr const char *in[] = {"flap_pos", "flap_zero", "flap_neg",
      "sc", "gear_retracted", "gear_extended", "airbrakenotlocked", "aux",
      "ack", "rep", "circling_pda", "circling_flarm", "flying", "notflying",
      "pda_connected", "velocity_manoeuvering", "velocity_flap",
      "velocity_airbrake", "velocity_terrain", "velocity_neverexceed",
      "stall", "airbrakelocked", "takingoff", "userswup", "userswmiddle",
      "userswdown"};
    static constexpr const char *out[] = {"circling",
      "velocity_manoeuvering", "velocity_flap", "velocity_airbrake",
      "velocity_terrain", "velocity_neverexceed", "gear_landing",
      "flap_landing", "airbrake_takeoff", "stall"};
    unsigned unused = 0;
    auto add_unused = [&](unsigned count) {
      for (unsigned i = 0; i < count; ++i)
        n.push_back("ne_unused_" + std::to_string(unused++));
    };
    for (const char *s : in) n.push_back(std::string("ne_down_in_") + s);
    add_unused(6);
    for (const char *s : out) n.push_back(std::string("ne_down_out_") + s);
    add_unused(22);
    for (const char *s : in) n.push_back(std::string("ne_up_in_") + s);
    add_unused(6);
    for (const char *s : out) n.push_back(std::string("ne_up_out_") + s);
    add_unused(24);
    return n;
  }();
  return names;
}

const char *const *
EventNameList()
{
  static const std::vector<const char *> list = [] {
    std::vector<const char *> l;
    for (const auto &name : EventNames())
      l.push_back(name.c_str());
    l.push_back(nullptr);
    return l;
  }();
  return list.data();
}

enum class Kind { GESTURE, KEY, EVENT };

struct ParsedName {
  Kind kind;
  unsigned id = 0;
  const char *gesture = nullptr;
};

ParsedName
ParseName(lua_State *L, int idx)
{
  const char *name = lua_tostring(L, idx);
  std::string_view n{name};
  if (n.starts_with("gesture_"))
    return {Kind::GESTURE, 0, name + 8};
  if (n.starts_with("key_"))
    return {Kind::KEY, InputEvents::ParseKeyName(n.substr(4)), nullptr};

  const int i = luaL_checkoption(L, idx, nullptr, EventNameList());
  if (i == 0)
    luaL_argerror(L, idx, "invalid event");
  return {Kind::EVENT, unsigned(i - 1), nullptr};
}

void
RemoveGesture(LuaInputEvent &handler) noexcept
{
  const auto i = std::find_if(gesture_handlers.begin(), gesture_handlers.end(),
                              [&](const auto &e) { return e.second == &handler; });
  if (i != gesture_handlers.end())
    gesture_handlers.erase(i);
}

void
Cancel(LuaInputEvent &handler) noexcept
{
  event_handlers.Remove(handler);
  RemoveGesture(handler);
  key_handlers.Remove(handler);
  Lua::RemovePersistentObject(handler.L, &handler);
}

/* whether the handler still is under the key: a handler that ran before
   may have cancelled or closed it */
template<typename M, typename K>
bool
IsRegistered(const M &map, const K &key, const LuaInputEvent *handler) noexcept
{
  const auto [b, e] = map.equal_range(key);
  return std::any_of(b, e, [&](const auto &i) { return i.second == handler; });
}

template<typename M, typename K>
bool
FireMap(const M &map, const K &key)
{
  const auto [b, e] = map.equal_range(key);
  if (b == e)
    return false;

  /* a copy: a handler may cancel others, or close its script; no heap
     for the usual few */
  std::array<LuaInputEvent *, 16> few;
  std::vector<LuaInputEvent *> many;
  std::size_t n = 0;
  for (auto i = b; i != e; ++i) {
    if (n < few.size())
      few[n] = i->second;
    else
      many.push_back(i->second);
    ++n;
  }

  for (std::size_t i = 0; i < n; ++i) {
    LuaInputEvent *h = i < few.size() ? few[i] : many[i - few.size()];
    if (IsRegistered(map, key, h))
      h->Call();
  }
  return true;
}

LuaInputEvent *&
CheckHandlerSlot(lua_State *L, int idx)
{
  return *static_cast<LuaInputEvent **>(luaL_checkudata(L, idx, INPUT_EVENT));
}

int
l_input_event_new(lua_State *L)
{
  if (lua_gettop(L) != 2 || lua_type(L, 1) != LUA_TSTRING)
    return luaL_error(L, "Invalid parameters");
  luaL_argcheck(L, lua_isfunction(L, 2), 2, "function expected");
  const ParsedName name = ParseName(L, 1);

  auto *handler = new LuaInputEvent(L);
  lua_pushvalue(L, 2);
  Lua::SetRegistry(L, handler->FunctionKey());

  auto **ud = static_cast<LuaInputEvent **>(lua_newuserdatauv(L, sizeof(handler), 0));
  *ud = handler;
  luaL_setmetatable(L, INPUT_EVENT);

  lua_getfield(L, LUA_REGISTRYINDEX, INPUT_EVENTS);
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, -3);
  lua_setfield(L, -2, "input_event");
  lua_rawsetp(L, -2, handler);
  lua_pop(L, 1);

  switch (name.kind) {
  case Kind::GESTURE:
    gesture_handlers.emplace(name.gesture, handler);
    break;
  case Kind::KEY:
    key_handlers.Add(name.id, *handler);
    break;
  case Kind::EVENT:
    event_handlers.Add(name.id, *handler);
    break;
  }
  Lua::AddPersistentObject(L, handler);
  return 1;
}

int
l_input_event_clear(lua_State *L)
{
  if (lua_gettop(L) != 1 || lua_type(L, 1) != LUA_TSTRING)
    return luaL_error(L, "Invalid parameters");
  const ParsedName name = ParseName(L, 1);
  switch (name.kind) {
  case Kind::GESTURE: {
    luaL_argcheck(L, *name.gesture != 0, 1, "invalid event");
    const auto [b, e] = gesture_handlers.equal_range(std::string_view{name.gesture});
    for (auto i = b; i != e; ++i)
      Lua::RemovePersistentObject(i->second->L, i->second);
    gesture_handlers.erase(b, e);
    break;
  }
  case Kind::KEY:
    key_handlers.Clear(name.id);
    break;
  case Kind::EVENT:
    event_handlers.Clear(name.id);
    break;
  }
  lua_settop(L, 1);
  return 1;
}

int
l_input_event_cancel(lua_State *L)
{
  if (LuaInputEvent *handler = CheckHandlerSlot(L, 1))
    Cancel(*handler);
  return 0;
}

int
l_input_event_gc(lua_State *L)
{
  LuaInputEvent *&slot = CheckHandlerSlot(L, 1);
  LuaInputEvent *handler = slot;
  if (handler == nullptr)
    return 0;
  slot = nullptr;

  Cancel(*handler);
  lua_getfield(L, LUA_REGISTRYINDEX, INPUT_EVENTS);
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_rawsetp(L, -2, handler);
  }
  lua_pop(L, 1);
  Lua::ClearRegistry(L, handler->FunctionKey());
  delete handler;
  return 0;
}

} // namespace

void
LuaInputEvent::Call()
{
  lua_getfield(L, LUA_REGISTRYINDEX, INPUT_EVENTS);
  lua_rawgetp(L, -1, this);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 2);
    return;
  }
  lua_getfield(L, -1, "input_event");
  lua_replace(L, -3);
  lua_pop(L, 1);

  Lua::PushRegistry(L, FunctionKey());
  lua_insert(L, -2);

  /* the handler may be gone after the call: only the state from here on */
  lua_State *const state = L;
  if (Lua::IsQuitting()) {
    lua_pop(state, 2);
    return;
  }
  {
    /* the error box runs a loop of the UI, in which another handler may
       close the script: the state stays until here */
    const Lua::ScopeEntry entry{state};
    const auto result = Lua::CallScript(state, 1);
    if (result.status != LUA_OK) {
      Lua::Error error = Lua::PopError(state);
      /* a stop has its log line and status message: no box to click */
      if (result.stop_reason == nullptr)
        Lua::CallCatchCallback(state, std::make_exception_ptr(std::move(error)));
    }
  }
  Lua::CheckPersistent(state);
}

bool
LuaInputEvents::Fire(unsigned id)
{
  return FireMap(map, id);
}

void
LuaInputEvents::Add(unsigned id, LuaInputEvent &handler)
{
  map.emplace(id, &handler);
}

void
LuaInputEvents::Clear(unsigned id)
{
  const auto [b, e] = map.equal_range(id);
  for (auto i = b; i != e; ++i)
    Lua::RemovePersistentObject(i->second->L, i->second);
  map.erase(b, e);
}

void
LuaInputEvents::Remove(LuaInputEvent &handler) noexcept
{
  const auto i = std::find_if(map.begin(), map.end(),
                              [&](const auto &e) { return e.second == &handler; });
  if (i != map.end())
    map.erase(i);
}

namespace Lua {

bool
FireKeyEvent(unsigned key_code)
{
  return key_handlers.Fire(key_code);
}

bool
FireGesture(std::string_view gesture)
{
  return FireMap(gesture_handlers, gesture);
}

bool
HasGestureHandler(std::string_view gesture) noexcept
{
  return gesture_handlers.find(gesture) != gesture_handlers.end();
}

bool
FireNMEAEvent(unsigned number)
{
  return event_handlers.Fire(number + 28);
}

bool
FireGlideComputerEvent(unsigned number)
{
  return event_handlers.Fire(number);
}

LuaInputEvents &
GetEventHandlers() noexcept
{
  return event_handlers;
}

bool
HasNoInputEventHandlers() noexcept
{
  return key_handlers.empty() && event_handlers.empty() &&
    gesture_handlers.empty();
}

void
InitInputEvent(lua_State *L)
{
  luaL_checkversion(L);

  lua_getglobal(L, "zeplor");
  lua_newtable(L);
  lua_pushcfunction(L, l_input_event_new);
  lua_setfield(L, -2, "new");
  lua_pushcfunction(L, l_input_event_clear);
  lua_setfield(L, -2, "clear");
  lua_setfield(L, -2, "input_event");
  lua_pop(L, 1);

  luaL_newmetatable(L, INPUT_EVENT);
  ProtectMetatable(L);
  lua_newtable(L);
  lua_pushcfunction(L, l_input_event_cancel);
  lua_setfield(L, -2, "cancel");
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, l_input_event_gc);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);

  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, INPUT_EVENTS);
}

} // namespace Lua
