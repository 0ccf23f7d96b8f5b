#pragma once

namespace InputEvents {

/**
 * Was the event chain that runs now fired by the pilot's own action (a
 * key, a menu or quick-menu button, a gesture)?  Glide-computer, NMEA
 * and start-up events and scripts are not: an event file from elsewhere
 * may bind anything to them.
 */
[[gnu::pure]] bool IsPilotAction() noexcept;

/** Marks what runs in its lifetime as the pilot's own action, or not. */
class ScopeEventOrigin {
  bool previous;

public:
  explicit ScopeEventOrigin(bool pilot) noexcept;
  ~ScopeEventOrigin() noexcept;
  ScopeEventOrigin(const ScopeEventOrigin &) = delete;
  ScopeEventOrigin &operator=(const ScopeEventOrigin &) = delete;
};

} // namespace InputEvents
