#pragma once

#include "Shell/ExitAction.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Controls/ProgressBar.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <array>
#include <chrono>
#include <string_view>

class WidgetDialog;
struct DialogLook;

/**
 * The exit dialog's widget: one button per exit action this platform
 * supports and a progress bar that counts down to the action of the
 * focused button (or to "Cancel").  While the flight state says
 * flying it always counts down to "Cancel": ending the program in flight
 * takes a press on its button.
 */
class PowerWidget final : public NullWidget {
public:
  static constexpr std::size_t MAX_ACTIONS = 4;

  struct Entry {
    ExitAction action;
    const char *caption;
  };

private:
  WidgetDialog &dialog;
  const DialogLook &look;
  ExitAction &result;
  const ExitAction default_action;

  std::array<Entry, MAX_ACTIONS> entries{};
  std::size_t n_entries = 0;
  std::array<Button, MAX_ACTIONS> buttons;

  Button *cancel_button = nullptr;

  ProgressBar progress;

  /** the button the count-down runs for; -1 is "Cancel" */
  int countdown_index = 0;
  unsigned remaining = 0;

  /** the flight state said flying at the last tick: the count-down
      then runs to "Cancel" whatever has the focus */
  bool flying = false;

  UI::PeriodicTimer timer{[this]{ OnTimer(); }};

public:
  PowerWidget(WidgetDialog &_dialog, const DialogLook &_look,
              ExitAction &_result, ExitAction _default_action) noexcept;

  /** The dialog's "Cancel" button, for the focus and the keys. */
  void SetCancelButton(Button &button) noexcept {
    cancel_button = &button;
  }

  /** 1000 ms on e-paper (a slow refresh), else 250 ms. */
  [[gnu::pure]] static std::chrono::milliseconds TickPeriod() noexcept;

  /** The ticks of one count-down: 10 s. */
  [[gnu::pure]] static unsigned CountdownTicks() noexcept;

  std::size_t GetActionCount() const noexcept { return n_entries; }
  const Entry &GetEntry(std::size_t i) const noexcept { return entries[i]; }
  Button &GetButton(std::size_t i) noexcept { return buttons[i]; }
  int GetCountdownIndex() const noexcept { return countdown_index; }
  std::string_view GetProgressText() const noexcept {
    return progress.GetText();
  }

  /** Ends the dialog with @p i's action (OK). */
  void Choose(std::size_t i) noexcept;

  /** Where each button and the progress bar go in @p rc. */
  struct LayoutResult {
    std::array<PixelRect, MAX_ACTIONS> buttons;
    PixelRect progress;
  };

  [[gnu::pure]] static LayoutResult
  CalculateLayout(const PixelRect &rc, std::size_t n, unsigned padding,
                  unsigned control_height) noexcept;

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;

private:
  [[gnu::pure]] int FocusedIndex() const noexcept;
  void StartCountdown() noexcept;
  void UpdateTickDisplay() noexcept;
  void OnTimer() noexcept;
  void DoLayout(const PixelRect &rc) noexcept;
  bool FocusButton(std::size_t i) noexcept;
};

/**
 * Asks how to end the program, counting down to @p default_action (or
 * the first button; to "Cancel" in flight).  On a chosen action stores it (SetExitAction()),
 * shows its progress text and returns true.
 */
bool
ShowExitDialog(ExitAction default_action);

/** The action an "Exit" event's argument names ("system", "quit", ...). */
[[gnu::pure]] ExitAction
ParseExitArgument(std::string_view argument) noexcept;
