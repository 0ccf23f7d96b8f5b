#include "State.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Lua {

void
InitReplay(lua_State *)
{
}

} // namespace Lua
