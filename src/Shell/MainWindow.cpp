#include "MainWindow.hpp"
#include "MainLoop.hpp"
#include "Components.hpp"
#include "ExitAction.hpp"
#include "Startup.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/EventQueue.hpp"

static MainWindow *main_window;

MainWindow *
GetMainWindow() noexcept
{
  return main_window;
}

void
SetMainWindow(MainWindow *window) noexcept
{
  main_window = window;
}

MainWindow::MainWindow(UI::Display &_display) noexcept
  :display(_display) {}

MainWindow::~MainWindow() noexcept
{
  StopTimer();
}

void
MainWindow::Initialise()
{
  const UISettings &ui = GetUISettings();
  unsigned custom = ui.custom_dpi != 0
    ? ui.custom_dpi
    : GetSystemSettings().custom_dpi;
  Layout::InitialiseForDisplay(display, GetSize(),
                               ui.scale != 0 ? ui.scale : 100,
                               {custom, custom}, Layout::SIZE_AUTOMATIC);
}

void
MainWindow::InitialiseConfigured()
{
  /* InfoBoxes, menu bar, gauges, buttons, map and pop-up come here */
}

void
MainWindow::Deinitialise() noexcept
{
  /* destroys what InitialiseConfigured() built */
}

void
MainWindow::StartTimer() noexcept
{
  timer.Schedule(std::chrono::milliseconds{500});
}

void
MainWindow::StopTimer() noexcept
{
  timer.Cancel();
  safe_area_timer.Cancel();
  gps_notify.ClearNotification();
  calculated_notify.ClearNotification();
  refresh_info_boxes_notify.ClearNotification();
  restore_page_notify.ClearNotification();
  page_actions_update_notify.ClearNotification();
}

bool
MainWindow::OnClose()
{
  if (HasDialog() || !HasMap())
    /* without a map nothing is lost by closing: the base path */
    return SingleWindow::OnClose();

  if (ConfirmQuit())
    if (auto *queue = EventQueue::GetInstance())
      queue->Quit();
  return true;
}

void
MainWindow::OnTimer()
{
  if (!first_tick_done) {
    /* the devices registered during start-up open now, once */
    first_tick_done = true;
    open_all_devices();
  }

  ProcessTimer();

  CheckBattery(battery_warning_time, GetRealPowerSource(),
               std::chrono::steady_clock::now());
}
