#pragma once

#include "InputConfig.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace InputEvents {

/** Where the event that runs now comes from. */
enum class EventSource : std::uint8_t {
  /** a Lua script (zeplor.fire_legacy_event) */
  SCRIPT,
  /** a glide-computer or NMEA ("gce", "ne") binding of a loaded file */
  LOADED_TRIGGER,
  /** a key, gesture or menu button of a loaded file */
  LOADED_PRESS,
  /** the built-in configuration, and the program's own code */
  BUILT_IN,
};

constexpr unsigned N_EVENT_SOURCES = 4;

/** What an event may do when it comes from a source. */
enum class EventPermission : std::uint8_t {
  RUN,
  /** acts only after the pilot's yes (the handler asks) */
  ASK,
  /** does nothing but log */
  REFUSE,
};

/** The permissions of one event, indexed by EventSource. */
using EventPermissions = std::array<EventPermission, N_EVENT_SOURCES>;

/** The source of the event that runs now; BUILT_IN outside every
    dispatcher. */
[[gnu::pure]] EventSource GetEventSource() noexcept;

/** Marks what runs in its lifetime as coming from @p source. */
class ScopeEventSource {
  EventSource previous;

public:
  explicit ScopeEventSource(EventSource source) noexcept;
  ~ScopeEventSource() noexcept;
  ScopeEventSource(const ScopeEventSource &) = delete;
  ScopeEventSource &operator=(const ScopeEventSource &) = delete;
};

/** The event table's permission of @p handler from @p source; REFUSE
    for a handler that is not in the table. */
[[gnu::pure]] EventPermission
GetEventPermission(Handler handler, EventSource source) noexcept;

/** The same by the event's name; REFUSE for an unknown name. */
[[gnu::pure]] EventPermission
GetEventPermission(std::string_view name, EventSource source) noexcept;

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

/**
 * May event @p event act now, from the source that runs it?  RUN: yes;
 * ASK: AskPilot() with @p what; REFUSE: no.  A no is logged as "WHAT:
 * NOT_DONE, the pilot did not agree" or "WHAT: refused from this
 * source".
 */
bool MayAct(std::string_view event, std::string_view what,
            const char *question, const char *caption,
            std::string_view not_done);

/** Forgets every yes of AskPilot(): a new run asks again. */
void ForgetPilotAnswers() noexcept;

} // namespace InputEvents
