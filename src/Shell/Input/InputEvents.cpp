#include "InputEvents.hpp"
#include "EventOrigin.hpp"
#include "InputNames.hpp"

#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Shell/Components.hpp"
#include "Shell/LuaHooks.hpp"
#include <atomic>

#include <array>
#include <cstring>
#include <mutex>
#include <string>

namespace InputEvents {

namespace {

InputConfig config;
InputEventsHost *host = nullptr;

unsigned current_mode = 0, overlay_mode = 0;
/* one of the main window's literal names, or null */
const char *flavour = nullptr;
unsigned menu_ticks = 0;
bool full_update_pending = false;
/* a program starts on the ground */
std::atomic<QuickMenuPhase> quick_menu_phase{QuickMenuPhase::GROUND};

constexpr unsigned QUEUE_SIZE = 10;
std::mutex queue_mutex;
std::array<int, QUEUE_SIZE> gce_queue, nmea_queue;
std::uint32_t last_input = 0, last_output = 0;

/* per thread: no other thread ever inherits the pilot's action */
thread_local bool pilot_action = false;
thread_local EventSource event_source = EventSource::BUILT_IN;

bool
IsActive() noexcept
{
  return program_started;
}

bool
HasDialog() noexcept
{
  return host != nullptr && host->HasDialog();
}

bool
IsButtonEnabled(int location) noexcept
{
  return host != nullptr && location >= 0 &&
    host->IsMenuButtonEnabled(unsigned(location));
}

void
UpdateOverlayMode() noexcept
{
  overlay_mode = 0;
  if (flavour == nullptr)
    return;

  std::string name = config.modes[current_mode];
  name += '.';
  name += flavour;
  const int m = config.FindMode(CutUTF8(name, 55));
  if (m > 0)
    overlay_mode = unsigned(m);
}

void
Enqueue(std::array<int, QUEUE_SIZE> &queue, unsigned index) noexcept
{
  for (auto &slot : queue)
    if (slot < 0) {
      slot = int(index);
      return;
    }
}

} // namespace

bool
IsPilotAction() noexcept
{
  return pilot_action;
}

ScopeEventOrigin::ScopeEventOrigin(bool pilot) noexcept
  :previous(pilot_action)
{
  pilot_action = pilot;
}

ScopeEventOrigin::~ScopeEventOrigin() noexcept
{
  pilot_action = previous;
}

EventSource
GetEventSource() noexcept
{
  return event_source;
}

ScopeEventSource::ScopeEventSource(EventSource source) noexcept
  :previous(event_source)
{
  event_source = source;
}

ScopeEventSource::~ScopeEventSource() noexcept
{
  event_source = previous;
}

InputConfig &
GetConfig() noexcept
{
  return config;
}

InputEventsHost *
GetHost() noexcept
{
  return host;
}

void
SetHost(InputEventsHost *_host) noexcept
{
  host = _host;
}

void
Reset() noexcept
{
  current_mode = overlay_mode = 0;
  flavour = nullptr;
  menu_ticks = 0;
  full_update_pending = false;
  last_input = last_output = 0;
  quick_menu_phase = QuickMenuPhase::GROUND;
  ClearQueues();
}

unsigned
GetMenuTicks() noexcept
{
  return menu_ticks;
}

/* flavour */

void
SetFlavour(const char *_flavour) noexcept
{
  if (flavour == nullptr && _flavour == nullptr)
    return;

  flavour = _flavour;
  const unsigned old_overlay = overlay_mode;
  UpdateOverlayMode();
  if (overlay_mode != old_overlay)
    ShowMenuButtons(GetEffectiveMode(), true);
}

bool
IsFlavour(const char *other) noexcept
{
  if (flavour == nullptr || other == nullptr)
    return flavour == other;
  return std::strcmp(flavour, other) == 0;
}

const char *
GetFlavour() noexcept
{
  return flavour;
}

/* keys and gestures */

bool
ProcessKey(unsigned mode, unsigned key_code)
{
  if (!IsActive())
    return false;

  /* the scripts see every key; the key's own event still runs */
  LuaHooks::fire_key(key_code);

  if (overlay_mode > 0)
    if (unsigned e = config.GetKeyEvent(overlay_mode, key_code); e != 0) {
      ProcessEvent(e);
      return true;
    }

  const unsigned e = config.GetKeyEvent(mode, key_code);
  if (e == 0)
    return false;
  ProcessEvent(e);
  return true;
}

bool
ProcessKey(unsigned key_code)
{
  return ProcessKey(GetEffectiveMode(), key_code);
}

bool
ProcessKeyInMode(unsigned mode, unsigned key_code)
{
  if (!IsActive())
    return false;
  const unsigned e = config.GetKeyEventInMode(mode, key_code);
  if (e == 0)
    return false;
  ProcessEvent(e);
  return true;
}

unsigned
LookupGesture(std::string_view gesture) noexcept
{
  return config.GetGesture(gesture);
}

bool
IsGesture(std::string_view gesture) noexcept
{
  return LookupGesture(gesture) != 0 || LuaHooks::has_gesture_handler(gesture);
}

bool
ProcessGesture(std::string_view gesture)
{
  /* a script's handler takes the gesture */
  if (LuaHooks::fire_gesture(gesture))
    return true;

  const unsigned e = LookupGesture(gesture);
  if (e == 0)
    return false;
  const ScopeEventOrigin origin{true};
  RunEventChain(e);
  return true;
}

void
ProcessEvent(unsigned event)
{
  if (event == 0 || event >= config.n_events)
    return;

  const unsigned m = GetEffectiveMode();
  const unsigned o = overlay_mode;

  int d = -1;
  bool run;
  if (o > 0 && (d = config.menus[o].FindByEvent(event)) >= 0) {
    run = IsButtonEnabled(d);
  } else {
    d = config.menus[m].FindByEvent(event);
    if (d < 0)
      run = true;
    else if (o > 0 && config.menus[o][unsigned(d)].IsDefined()) {
      /* the overlay's button covers that place */
      run = true;
      d = -1;
    } else
      run = IsButtonEnabled(d);
  }

  /* keys, menu and quick-menu buttons come here */
  if (run) {
    const ScopeEventOrigin origin{true};
    RunEventChain(event);
  }

  if (d > 0 && GetEffectiveMode() == m)
    ShowMenuButtons(m, false);
}

void
RunEventChain(unsigned event)
{
  /* bounded, so that a looping chain cannot hang the UI */
  for (unsigned n = 0; event != 0 && event < config.n_events &&
         n < InputConfig::MAX_EVENTS && IsActive(); ++n) {
    const auto &e = config.events[event];
    const unsigned next = e.next;
    if (e.handler != nullptr) {
      /* a loaded file's key or label is not the pilot's consent to what
         it does */
      const EventSource source = config.IsBuiltInEvent(event)
        ? EventSource::BUILT_IN
        : pilot_action ? EventSource::LOADED_PRESS
                       : EventSource::LOADED_TRIGGER;
      if (GetEventPermission(e.handler, source) == EventPermission::REFUSE) {
        const char *name = GetEventHandlerName(e.handler);
        LogFormat("Input event {} {}: refused from this source",
                  name != nullptr ? name : "?", e.argument);
      } else {
        const ScopeEventSource scope{source};
        e.handler(e.argument.c_str());
      }
    }
    menu_ticks = 0;
    event = next;
  }
}

/* modes and menus */

unsigned
GetCurrentMode() noexcept
{
  return current_mode;
}

unsigned
GetOverlayMode() noexcept
{
  return overlay_mode;
}

unsigned
GetEffectiveMode() noexcept
{
  if (current_mode == 0 && host != nullptr && host->IsPanning())
    return 1;
  return current_mode;
}

void
SetMode(unsigned mode)
{
  if (mode >= config.n_modes || mode == current_mode)
    return;
  current_mode = mode;
  UpdateOverlayMode();
  ShowMenuButtons(GetEffectiveMode(), true);
}

void
SetModeByName(std::string_view name)
{
  if (const int m = config.FindMode(name); m >= 0)
    SetMode(unsigned(m));
}

void
SetDefaultMode()
{
  SetMode(0);
}

void
ShowMenu()
{
  SetMode(3);
  menu_ticks = 0;
  ProcessMenuTimer();
}

bool
IsMode(std::string_view name) noexcept
{
  return config.modes[current_mode] == name;
}

bool
IsDefaultMode() noexcept
{
  return current_mode == 0;
}

const Menu *
FindMenu(std::string_view mode_name) noexcept
{
  const int m = config.FindMode(mode_name);
  return m >= 0 ? &config.menus[unsigned(m)] : nullptr;
}

void
ShowMenuButtons(unsigned mode, bool full)
{
  if (!IsActive() || host == nullptr || mode >= InputConfig::MAX_MODE)
    return;

  if (host->HasDialog()) {
    if (full)
      full_update_pending = true;
    return;
  }

  full = full || full_update_pending;
  full_update_pending = false;

  host->ShowMenu(config.menus[mode],
                 overlay_mode > 0 ? &config.menus[overlay_mode] : nullptr,
                 full);
  /* the pan mode itself (current mode "default") keeps the full map */
  host->UpdatePanMargin(current_mode != 0);
}

void
RefreshInputMode()
{
  ShowMenuButtons(GetEffectiveMode(), true);
}

void
ProcessMenuTimer()
{
  if (HasDialog())
    return;

  if (menu_ticks == GetUISettings().menu_timeout)
    SetDefaultMode();

  ShowMenuButtons(GetEffectiveMode(), false);
  ++menu_ticks;
}

/* queued events */

void
ClearQueues() noexcept
{
  const std::lock_guard lock{queue_mutex};
  gce_queue.fill(-1);
  nmea_queue.fill(-1);
}

void
QueueGlideComputerEvent(unsigned index) noexcept
{
  if (index >= InputConfig::N_GCE)
    return;
  const std::lock_guard lock{queue_mutex};
  Enqueue(gce_queue, index);
}

void
QueueGlideComputerEvent(const char *name) noexcept
{
  if (name == nullptr)
    return;
  if (const int i = FindGCE(name); i >= 0)
    QueueGlideComputerEvent(unsigned(i));
}

void
QueueNmeaEvent(unsigned index) noexcept
{
  if (index >= InputConfig::N_NE)
    return;
  /* the lock is cheap, and keeps ProcessQueues()'s copy consistent */
  const std::lock_guard lock{queue_mutex};
  Enqueue(nmea_queue, index);
}

void
ProcessSwitches(std::uint32_t input, std::uint32_t output) noexcept
{
  for (unsigned i = 0; i < 32; ++i) {
    const std::uint32_t bit = 1u << i;
    if ((last_input & bit) && !(input & bit))
      QueueNmeaEvent(i);
    else if (!(last_input & bit) && (input & bit))
      QueueNmeaEvent(64 + i);

    if ((last_output & bit) && !(output & bit))
      QueueNmeaEvent(32 + i);
    else if (!(last_output & bit) && (output & bit))
      QueueNmeaEvent(96 + i);
  }
  last_input = input;
  last_output = output;
}

void
ProcessQueues()
{
  std::array<int, QUEUE_SIZE> gce, nmea;
  {
    const std::lock_guard lock{queue_mutex};
    gce = gce_queue;
    nmea = nmea_queue;
    gce_queue.fill(-1);
    nmea_queue.fill(-1);
  }

  for (int i : gce)
    if (i >= 0)
      ProcessGlideComputerEvent(unsigned(i));
  for (int i : nmea)
    if (i >= 0)
      ProcessNmeaEvent(unsigned(i));
}

void
ProcessTimer()
{
  ProcessQueues();
  ProcessMenuTimer();
}

bool
ProcessGlideComputerEvent(unsigned index)
{
  if (!IsActive() || index >= InputConfig::N_GCE)
    return false;

  if (index == unsigned(FindGCE("TAKEOFF")))
    SetQuickMenuPhase(QuickMenuPhase::FLIGHT);
  else if (index == unsigned(FindGCE("LANDING")))
    SetQuickMenuPhase(QuickMenuPhase::AFTER);

  /* also when a modal loop of a pilot's event runs the queues */
  const ScopeEventOrigin origin{false};
  if (const int e = config.gc2event[index]; e > 0) {
    RunEventChain(unsigned(e));
    return true;
  }
  return LuaHooks::fire_event(index);
}

bool
ProcessNmeaEvent(unsigned index)
{
  if (!IsActive() || index >= InputConfig::N_NE)
    return false;

  const ScopeEventOrigin origin{false};
  if (const int e = config.n2event[index]; e > 0) {
    RunEventChain(unsigned(e));
    return true;
  }
  return LuaHooks::fire_event(InputConfig::N_GCE + index);
}

QuickMenuPhase
GetQuickMenuPhase() noexcept
{
  return quick_menu_phase;
}

void
SetQuickMenuPhase(QuickMenuPhase phase) noexcept
{
  quick_menu_phase = phase;
}

} // namespace InputEvents
