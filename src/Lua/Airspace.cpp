#include "State.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Lua {

void
InitAirspace(lua_State *)
{
}

} // namespace Lua
