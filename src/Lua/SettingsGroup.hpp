#pragma once

// The tables over one group of the UI's computer settings
// (zeplor.logger, zeplor.tracking): read by key, set by functions.

#include "LuaState.hpp"
#include "Shell/Components.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <optional>
#include <string_view>

namespace Lua {

/** The group at @p group of the UI's computer settings. */
template<auto group>
struct SettingsGroup {
  static auto &Get() noexcept {
    return GetComputerSettings().*group;
  }

  /** The table's __index: @p push pushes the value of the key and
      says whether the group has it. */
  template<auto push>
  static int l_index(lua_State *L) {
    const IndexKey key{L};
    return key && push(L, key, Get()) ? 1 : 0;
  }

  /** A function without arguments that sets the flag at @p path
      (members from the group down) to @p value. */
  template<bool value, auto... path>
  static int l_set_flag(lua_State *L) {
    CheckArgs(L, 0);
    (Get() .* ... .* path) = value;
    return 0;
  }
};

/** The one argument of a setter as whole seconds; below 0 gives 0. */
unsigned
CheckSeconds(lua_State *L);

/** The one argument of a setter as text; nothing when it holds a NUL
    or is not UTF-8, so that the setting keeps its old value. */
std::optional<std::string_view>
CheckSettingText(lua_State *L);

} // namespace Lua
