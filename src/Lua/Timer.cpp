#include "LuaState.hpp"
#include "Toolkit/Window/Timer.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Foundation/OS/LogFile.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <chrono>
#include <new>

namespace Lua {

namespace {

constexpr const char *TIMER = "zeplor.timer";

/** A periodic timer of a script; a persistent object while scheduled. */
class LuaTimer {
  UI::PeriodicTimer timer_event{[this]{ OnTimer(); }};

  /* the addresses of these slots are the registry keys of the callback
     function and (while scheduled) of the timer's own userdata */
  lua_State *const callback_slot;
  lua_State *const self_slot;

  bool one_shot = false;

public:
  explicit LuaTimer(lua_State *L) noexcept
    :callback_slot(L), self_slot(L) {}

  lua_State *GetState() const noexcept {
    return callback_slot;
  }

  const void *CallbackKey() const noexcept {
    return &callback_slot;
  }

  void Schedule(int idx, std::chrono::nanoseconds period) {
    lua_State *L = self_slot;
    idx = lua_absindex(L, idx);
    AddPersistentObject(L, this);
    lua_pushvalue(L, idx);
    SetRegistry(L, &self_slot);
    one_shot = period < std::chrono::nanoseconds::zero();
    timer_event.Schedule(std::chrono::duration_cast<UI::Duration>(period));
  }

  void Cancel() noexcept {
    lua_State *L = self_slot;
    timer_event.Cancel();
    ClearRegistry(L, &self_slot);
    RemovePersistentObject(L, this);
  }

  /* __gc */
  void Destroy() noexcept {
    Cancel();
    ClearRegistry(callback_slot, &callback_slot);
    this->~LuaTimer();
  }

private:
  void OnTimer() {
    lua_State *L = callback_slot;
    if (IsQuitting()) {
      Cancel();
      CheckPersistent(L);
      return;
    }

    {
      /* the error box runs a loop of the UI, in which another callback
         may end the script's last timer: the state stays until here */
      const ScopeEntry entry{L};
      Run(L);
    }

    /* the timer may be gone from here on: only L */
    CheckPersistent(L);
  }

  void Run(lua_State *L) {
    /* on the stack, the userdata keeps the timer through the call */
    PushRegistry(L, &self_slot);
    PushRegistry(L, &callback_slot);
    lua_pushvalue(L, -2);
    if (one_shot)
      /* fired once: it keeps the script no longer */
      Cancel();

    const auto result = CallScript(L, 1);
    if (result.status != LUA_OK) {
      Error error = PopError(L);
      /* a stop has its log line and status message: no box to click */
      if (result.stop_reason == nullptr)
        CallCatchCallback(L, std::make_exception_ptr(std::move(error)));
    }

    if (result.stop_reason != nullptr && timer_event.IsActive()) {
      /* it would take the UI thread again at its next turn */
      Cancel();
      if (!IsQuitting())
        LogFormat("Lua script {}: timer cancelled, its callback ran too long",
                  GetScriptName(L));
    }
    lua_pop(L, 1);

    /* the next turn counts from now, so that what waited for a long
       callback runs first */
    if (auto *queue = EventQueue::GetInstance())
      queue->FlushClockCaches();
  }
};

LuaTimer &
CheckTimer(lua_State *L, int idx)
{
  return *static_cast<LuaTimer *>(luaL_checkudata(L, idx, TIMER));
}

std::chrono::nanoseconds
ToPeriod(lua_State *L, int idx)
{
  return std::chrono::nanoseconds(
    static_cast<long long>(lua_tonumber(L, idx) * 1e9));
}

int
l_timer_new(lua_State *L)
{
  CheckArgs(L, 2);
  luaL_argcheck(L, lua_isnumber(L, 1), 1, "number expected");
  luaL_argcheck(L, lua_isfunction(L, 2), 2, "function expected");

  auto *timer = new (lua_newuserdatauv(L, sizeof(LuaTimer), 1)) LuaTimer(L);
  lua_pushvalue(L, 2);
  SetRegistry(L, timer->CallbackKey());
  luaL_setmetatable(L, TIMER);
  timer->Schedule(-1, ToPeriod(L, 1));
  return 1;
}

int
l_timer_schedule(lua_State *L)
{
  CheckArgs(L, 2);
  LuaTimer &timer = CheckTimer(L, 1);
  luaL_argcheck(L, lua_isnumber(L, 2), 2, "number expected");
  timer.Schedule(1, ToPeriod(L, 2));
  return 0;
}

int
l_timer_cancel(lua_State *L)
{
  CheckTimer(L, 1).Cancel();
  return 0;
}

int
l_timer_gc(lua_State *L)
{
  CheckTimer(L, 1).Destroy();
  return 0;
}

} // namespace

void
InitTimer(lua_State *L)
{
  luaL_checkversion(L);

  lua_getglobal(L, "zeplor");
  lua_newtable(L);
  lua_pushcfunction(L, l_timer_new);
  lua_setfield(L, -2, "new");
  lua_setfield(L, -2, "timer");
  lua_pop(L, 1);

  luaL_newmetatable(L, TIMER);
  ProtectMetatable(L);
  lua_pushcfunction(L, l_timer_gc);
  lua_setfield(L, -2, "__gc");
  lua_newtable(L);
  lua_pushcfunction(L, l_timer_cancel);
  lua_setfield(L, -2, "cancel");
  lua_pushcfunction(L, l_timer_schedule);
  lua_setfield(L, -2, "schedule");
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

} // namespace Lua
