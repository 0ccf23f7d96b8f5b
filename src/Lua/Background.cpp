#include "LuaState.hpp"
#include "Foundation/OS/LogFile.hpp"

extern "C" {
#include <lua.h>
}

namespace Lua {

namespace {

/** A script that stays because it left timers or handlers behind. */
struct LuaBackground {
  LuaBackground *prev = nullptr, *next = nullptr;
  StatePtr state;

  explicit LuaBackground(StatePtr &&_state) noexcept
    :state(std::move(_state)) {}
};

/* the list, oldest first; UI thread only */
LuaBackground *head = nullptr, *tail = nullptr;
unsigned count = 0;

constexpr const char *BACKGROUND = "zeplor.background";

void
Unlink(LuaBackground &entry) noexcept
{
  (entry.prev != nullptr ? entry.prev->next : head) = entry.next;
  (entry.next != nullptr ? entry.next->prev : tail) = entry.prev;
  entry.prev = entry.next = nullptr;
  --count;
}

/* the persistent callback of a background script */
void
RemoveBackground(lua_State *L)
{
  lua_getfield(L, LUA_REGISTRYINDEX, BACKGROUND);
  auto *entry = static_cast<LuaBackground *>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (entry == nullptr)
    return;

  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, BACKGROUND);
  Unlink(*entry);
  delete entry;
}

void
AddBackground(StatePtr &&state) noexcept
{
  auto *entry = new LuaBackground(std::move(state));
  lua_State *L = entry->state.get();
  lua_pushlightuserdata(L, entry);
  lua_setfield(L, LUA_REGISTRYINDEX, BACKGROUND);
  SetPersistentCallback(L, RemoveBackground);

  entry->prev = tail;
  (tail != nullptr ? tail->next : head) = entry;
  tail = entry;
  ++count;
}

} // namespace

bool
StartFile(const char *path)
{
  /* a script that starts itself would nest (or queue) new states
     without end, each with a budget of its own */
  lua_State *const parent = GetRunningState();
  const unsigned depth = parent != nullptr ? GetChainDepth(parent) + 1 : 1;
  if (depth > MAX_SCRIPT_CHAIN) {
    LogFormat("Lua script {} not started: {} scripts started one by another "
              "(from {})", path, depth, GetScriptName(parent));
    return false;
  }

  StatePtr state = NewFullState();
  SetChainDepth(state.get(), depth);
  RunFile(state.get(), path);

  if (!HasPersistentObjects(state.get()))
    return false;

  AddBackground(std::move(state));
  return true;
}

void
StopAllBackground() noexcept
{
  for (LuaBackground *entry = head; entry != nullptr;) {
    LuaBackground *const next = entry->next;
    lua_State *L = entry->state.get();
    if (IsEntered(L)) {
      /* a frame of it is on the stack (a dialog it opened called the
         shutdown): closing it would pull the state from under that
         frame; it stays, with its hooks, until the process ends */
      LogFormat("Lua script {}: still running at shutdown, not closed",
                GetScriptName(L));
      entry = next;
      continue;
    }
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, BACKGROUND);
    Unlink(*entry);
    /* closing collects the timers and handlers: no hook is left */
    delete entry;
    entry = next;
  }
}

unsigned
CountBackground() noexcept
{
  return count;
}

} // namespace Lua
