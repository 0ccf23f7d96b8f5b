#pragma once

#include "InputConfig.hpp"
#include "Shell/InputFlavour.hpp"

#include <string_view>

/**
 * What the input events need of the window that shows the menu bar;
 * the main window implements it, tests install a fake.
 */
class InputEventsHost {
public:
  virtual ~InputEventsHost() noexcept = default;

  [[gnu::pure]] virtual bool HasDialog() const noexcept = 0;
  [[gnu::pure]] virtual bool IsMenuButtonEnabled(unsigned i) const noexcept = 0;
  virtual void ShowMenu(const Menu &menu, const Menu *overlay, bool full) = 0;
  /** The map's bottom margin: a menu over the panned map (@p menu_mode
      other than "default") on a portrait screen keeps it clear. */
  virtual void UpdatePanMargin(bool menu_mode) noexcept = 0;
  [[gnu::pure]] virtual bool IsPanning() const noexcept = 0;
  /** Gives the keyboard focus back to the main content. */
  virtual void FocusMainContent() noexcept {}
};

namespace InputEvents {

enum class QuickMenuPhase : unsigned { ALL, GROUND, FLIGHT, AFTER };

/** The process-wide configuration (UI thread only). */
InputConfig &GetConfig() noexcept;

void SetHost(InputEventsHost *host) noexcept;
[[gnu::pure]] InputEventsHost *GetHost() noexcept;

/** Clears the queues and builds the configuration from the defaults
    and the files of "InputFileList". */
void LoadFiles();

/* keys, gestures, events */
bool ProcessKey(unsigned mode, unsigned key_code);
bool ProcessKey(unsigned key_code);
bool ProcessKeyInMode(unsigned mode, unsigned key_code);
bool ProcessGesture(std::string_view gesture);
[[gnu::pure]] unsigned LookupGesture(std::string_view gesture) noexcept;
[[gnu::pure]] bool IsGesture(std::string_view gesture) noexcept;
/** The translated hint of a gesture, or null. */
const char *GetGestureHint(std::string_view gesture) noexcept;
void ProcessEvent(unsigned event);
void RunEventChain(unsigned event);

/* modes and menus */
void SetMode(unsigned mode);
void SetModeByName(std::string_view name);
void SetDefaultMode();
void ShowMenu();
[[gnu::pure]] unsigned GetEffectiveMode() noexcept;
[[gnu::pure]] unsigned GetCurrentMode() noexcept;
[[gnu::pure]] unsigned GetOverlayMode() noexcept;
[[gnu::pure]] bool IsMode(std::string_view name) noexcept;
[[gnu::pure]] bool IsDefaultMode() noexcept;
void ShowMenuButtons(unsigned mode, bool full);
void RefreshInputMode();
[[gnu::pure]] const Menu *FindMenu(std::string_view mode_name) noexcept;
void ProcessMenuTimer();

/* queued events */
/** Any thread; dropped when all 10 slots are taken. */
void QueueGlideComputerEvent(unsigned index) noexcept;
/** By name; an unknown name is dropped. */
void QueueGlideComputerEvent(const char *name) noexcept;
void QueueNmeaEvent(unsigned index) noexcept;
/** Turns changed switch bits into NMEA events (UI thread). */
void ProcessSwitches(std::uint32_t input, std::uint32_t output) noexcept;
void ProcessTimer();
void ProcessQueues();
void ClearQueues() noexcept;
bool ProcessGlideComputerEvent(unsigned index);
bool ProcessNmeaEvent(unsigned index);

[[gnu::pure]] QuickMenuPhase GetQuickMenuPhase() noexcept;
void SetQuickMenuPhase(QuickMenuPhase phase) noexcept;

/** Back to the state of a new pass (modes, flavour, queues, ticks). */
void Reset() noexcept;

/** The menu ticks (500 ms each) since the menu was last used. */
[[gnu::pure]] unsigned GetMenuTicks() noexcept;

} // namespace InputEvents
