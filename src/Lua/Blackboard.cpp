#include "State.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Lua {

void
InitBlackboard(lua_State *)
{
}

} // namespace Lua
