#include "State.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Lua {

void
InitLogger(lua_State *)
{
}

} // namespace Lua
