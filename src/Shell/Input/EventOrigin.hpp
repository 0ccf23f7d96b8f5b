#pragma once

#include <string_view>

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

/**
 * Asks the pilot @p question ("Yes" and "No", "No" the default) before
 * an event starts @p what, unless he agreed to the same @p what earlier
 * in this run.  True on his yes.  While another such question is open
 * nothing is asked and the answer is no: events that fire meanwhile
 * must not stack questions.
 */
bool AskPilot(std::string_view what, const char *question,
              const char *caption);

/** Forgets every yes of AskPilot(): a new run asks again. */
void ForgetPilotAnswers() noexcept;

} // namespace InputEvents
