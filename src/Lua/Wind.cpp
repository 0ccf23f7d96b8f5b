#include "State.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Lua {

void
InitWind(lua_State *)
{
}

} // namespace Lua
