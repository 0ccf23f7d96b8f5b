#pragma once

struct lua_State;

namespace Lua {

/** Sets string.find, match, gmatch and gsub of @p L to ours, whose
    steps count against the running call's budget. */
void InstallPatternFunctions(lua_State *L);

} // namespace Lua
