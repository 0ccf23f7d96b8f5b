#pragma once

#include "Toolkit/Window/SingleWindow.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <chrono>

namespace UI { class Display; }

/**
 * The program's top window.  This is its frame: the map, InfoBoxes,
 * gauges, menu and pop-up are optional members that later parts of the
 * program add; without a map a close request takes the base path.
 */
class MainWindow : public UI::SingleWindow {
  UI::Display &display;

  UI::Notify gps_notify{[]{}};
  UI::Notify calculated_notify{[]{}};
  UI::Notify refresh_info_boxes_notify{[]{}};
  UI::Notify restore_page_notify{[]{}};
  UI::Notify page_actions_update_notify{[]{}};
  UI::Notify terrain_loader_notify{[]{}};
  UI::Notify storage_notify_{[]{}};

  UI::PeriodicTimer timer{[this]{ OnTimer(); }};
  UI::Timer safe_area_timer{[]{}};

  /** the devices are opened on the first tick */
  bool first_tick_done = false;

  /** the last "Battery low" message; the epoch = never */
  std::chrono::steady_clock::time_point battery_warning_time{};

public:
  explicit MainWindow(UI::Display &_display) noexcept;
  ~MainWindow() noexcept override;

  UI::Display &GetDisplay() const noexcept {
    return display;
  }

  /** Lays out the UI scale for the window. */
  void Initialise();

  /** Builds the configured parts (none yet). */
  void InitialiseConfigured();

  /** Tears the configured parts down again. */
  void Deinitialise() noexcept;

  void StartTimer() noexcept;
  void StopTimer() noexcept;

  bool IsTimerActive() const noexcept {
    return timer.IsActive();
  }

  /** The map: none yet. */
  bool HasMap() const noexcept {
    return false;
  }

  void SendGPSUpdate() noexcept {
    gps_notify.SendNotification();
  }

  void SendCalculatedUpdate() noexcept {
    calculated_notify.SendNotification();
  }

  bool OnClose() override;

private:
  void OnTimer();
};

/** The main window, or null. */
MainWindow *
GetMainWindow() noexcept;

void
SetMainWindow(MainWindow *window) noexcept;
