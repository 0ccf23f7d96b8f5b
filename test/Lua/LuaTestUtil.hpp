#pragma once

#include "Lua/LuaState.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

namespace LuaTest {

/** Runs @p code in @p L; the error message, or "" on success. */
inline std::string
RunLua(lua_State *L, const std::string &code)
{
  if (luaL_loadbufferx(L, code.data(), code.size(), "=test", "t") != LUA_OK ||
      lua_pcall(L, 0, 0, 0) != LUA_OK) {
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
  }
  return {};
}

/** The global @p name as text ("nil" for nil). */
inline std::string
Global(lua_State *L, const char *name)
{
  lua_getglobal(L, name);
  std::string s = lua_isnil(L, -1) ? "nil" : luaL_tolstring(L, -1, nullptr);
  lua_settop(L, 0);
  return s;
}

/** A chunk precompiled by lua_dump. */
inline std::string
Bytecode(const char *code)
{
  lua_State *L = luaL_newstate();
  luaL_loadstring(L, code);
  std::string out;
  lua_dump(L, [](lua_State *, const void *p, size_t n, void *ud) {
    static_cast<std::string *>(ud)->append(static_cast<const char *>(p), n);
    return 0;
  }, &out, 0);
  lua_close(L);
  return out;
}

/** A data folder with its "lua" folder, the message boxes noted, and a UI
    event queue on a fake clock for the timers. */
class Fixture {
public:
  /* first: the log opens in a folder of its own, not in ours */
  TestUtil::LogWatch log;
  TestUtil::TempDir dir{"lua"};
  std::string lua_dir;
  std::vector<std::string> boxes;
  decltype(show_message_box)::Scoped box_fake{show_message_box,
    [this](const char *text, const char *caption, unsigned) {
      boxes.push_back(std::string(caption) + ": " + text);
      return 1;
    }};

  UI::TimePoint now = UI::TimePoint{} + std::chrono::hours{1};
  std::optional<EventQueue> queue{std::in_place, [this]{ return now; }};
  std::optional<UI::EventLoop> loop{std::in_place, *queue};

  Fixture() {
    SetSingleDataPath(dir.Get().c_str());
    lua_dir = (dir.Get() / "lua").string();
    std::filesystem::create_directories(lua_dir);
  }

  ~Fixture() noexcept {
    Lua::StopAllBackground();
  }

  std::string Write(const std::string &name, std::string_view content) {
    const std::string path = lua_dir + "/" + name;
    TestUtil::WriteFile(path, content);
    return path;
  }

  /** Moves the clock on and runs the timers that are due. */
  unsigned Advance(UI::Duration d) {
    now += d;
    queue->FlushClockCaches();
    unsigned n = 0;
    SDL_Event event;
    while (queue->Poll(event)) {
      loop->Dispatch(event);
      ++n;
    }
    return n;
  }
};

} // namespace LuaTest
