#pragma once

#include "Foundation/Util/Hook.hpp"

#include <functional>

class Button;
class Window;

/** What a page of the configuration dialog borrows from the dialog
    around it. */
class ConfigDialogSlots {
public:
  /** Whether the side slots 1..4 exist (the landscape layout). */
  [[gnu::pure]] virtual bool HasSideSlots() const noexcept = 0;

  /** Lends side slot @p slot (1..4) with @p caption and @p callback. */
  virtual Button &AcquireSideButton(unsigned slot, const char *caption,
                                    std::function<void()> callback) = 0;

  virtual void ReleaseSideButton(unsigned slot) noexcept = 0;

  /** The dialog's own control that follows the borrowed buttons in
      the keyboard order, or null. */
  [[gnu::pure]] virtual Window *GetOwnControl() const noexcept = 0;

protected:
  ~ConfigDialogSlots() noexcept = default;
};

/** The open configuration dialog's slots.  Default: null (no dialog
    open; the pages keep to their own buttons). */
// Installed by the dialogs: InstallConfigurationDialogHooks().
inline Hook<ConfigDialogSlots *()> get_config_dialog_slots{
  []() -> ConfigDialogSlots * { return nullptr; }};
