#include "State.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Lua {

void
InitTask(lua_State *)
{
}

} // namespace Lua
