#include "State.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Lua {

void
InitSettings(lua_State *)
{
}

} // namespace Lua
