#include "State.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Lua {

void
InitMap(lua_State *)
{
}

} // namespace Lua
