#include "SettingsGroup.hpp"
#include "Foundation/Util/UTF8.hpp"

namespace Lua {

unsigned
CheckSeconds(lua_State *L)
{
  CheckArgs(L, 1);
  const lua_Number n = luaL_checknumber(L, 1);
  return n > 0 ? unsigned(n) : 0u;
}

std::optional<std::string_view>
CheckSettingText(lua_State *L)
{
  CheckArgs(L, 1);
  std::size_t length;
  const char *text = luaL_checklstring(L, 1, &length);
  const std::string_view s{text, length};
  if (s.find('\0') != s.npos || !ValidateUTF8View(s))
    return std::nullopt;
  return s;
}

} // namespace Lua
