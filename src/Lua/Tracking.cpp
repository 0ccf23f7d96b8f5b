#include "State.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Lua {

void
InitTracking(lua_State *)
{
}

} // namespace Lua
