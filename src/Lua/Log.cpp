#include "LuaState.hpp"
#include "Foundation/OS/LogFile.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <string>

namespace Lua {

namespace {

/* one log line: the values through tostring, joined by blanks, control
   characters as blanks */
int
l_print(lua_State *L)
{
  const int n = lua_gettop(L);
  lua_getglobal(L, "tostring");

  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, n + 1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (lua_tostring(L, -1) == nullptr)
      return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1)
      luaL_addchar(&b, ' ');
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);

  std::size_t length;
  const char *text = lua_tolstring(L, -1, &length);
  std::string line(text, length);
  for (char &c : line)
    if ((unsigned char)c < 32)
      c = ' ';
  LogPrintf("%s", line.c_str());
  return 0;
}

} // namespace

void
InitLog(lua_State *L)
{
  lua_register(L, "print", l_print);
}

} // namespace Lua
