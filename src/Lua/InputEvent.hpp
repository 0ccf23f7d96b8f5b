#pragma once

#include <map>
#include <string>
#include <string_view>

struct lua_State;
class LuaInputEvent;

/** The handlers of one kind of event by key code or event id; process-wide,
    UI thread only. */
class LuaInputEvents {
  std::multimap<unsigned, LuaInputEvent *> map;

public:
  /** Calls every handler under @p id; true when there was one. */
  bool Fire(unsigned id);
  void Add(unsigned id, LuaInputEvent &handler);
  /** Removes all handlers under @p id from the map and their scripts'
      persistent sets. */
  void Clear(unsigned id);
  /** Removes the first entry of @p handler. */
  void Remove(LuaInputEvent &handler) noexcept;

  [[gnu::pure]] bool Contains(unsigned id) const noexcept {
    return map.contains(id);
  }

  [[gnu::pure]] bool empty() const noexcept {
    return map.empty();
  }
};

namespace Lua {

/* the shell's hooks: true when a script's handler ran */
bool FireKeyEvent(unsigned key_code);
bool FireGesture(std::string_view gesture);
[[gnu::pure]] bool HasGestureHandler(std::string_view gesture) noexcept;
bool FireNMEAEvent(unsigned number);
bool FireGlideComputerEvent(unsigned number);
/** The glide-computer (0..27) and NMEA (number + 28) handlers. */
LuaInputEvents &GetEventHandlers() noexcept;

/** No handler of any kind is registered (tests). */
[[gnu::pure]] bool HasNoInputEventHandlers() noexcept;

} // namespace Lua
