#pragma once

#include "Components.hpp"
#include "Pages.hpp"
#include "Toolkit/Window/SingleWindow.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/Timer.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Foundation/Util/Hook.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Forms/Widget/ManagedWidget.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "MovingMap/MapDataSource.hpp"
#include "Input/Gesture.hpp"
#include "Input/InputEvents.hpp"

#include <atomic>
#include <chrono>
#include <memory>

class FlarmProgressBar;

namespace UI { class Display; }
struct Look;
class PaintWindow;
class GlueMapWindow;
class AsyncTerrainOverviewLoader;
class OperationEnvironment;
class RasterTerrain;
class TopographyStore;
class PopupMessage;
class MenuBar;
class Button;
class MapButton;
class UIBlackboard;
class StorageEventListener;
struct StorageEvent;

/** Builds the full-screen widget of a gauge page (main 1, 2, 3, 6); the
    gauges install it.  Default: none (the map stays). */
// Installed by InstallGauges() (Shell/GaugeInstall.cpp).
inline Hook<std::unique_ptr<Widget>(std::uint8_t main)> create_gauge_page{
  [](std::uint8_t) -> std::unique_ptr<Widget> { return nullptr; }};

/** Builds the "Traffic" page's widget (main 1); the dialogs install it.
    Default: none (the map stays). */
// Installed by InstallDialogs() (Dialogs/InstallDialogs.cpp).
inline Hook<std::unique_ptr<Widget>()> create_traffic_page{
  []() -> std::unique_ptr<Widget> { return nullptr; }};

/** Builds a page's bottom widget (1 cross-section, 2 weather controls).
    Default: none. */
// Installed by InstallAnalysisDialog() (Shell/GaugeDialogHooks.cpp).
inline Hook<std::unique_ptr<Widget>(const PageLayout &layout)>
  create_page_bottom{
  [](const PageLayout &) -> std::unique_ptr<Widget> { return nullptr; }};

/** Builds a floating gauge: 1 the FLARM radar, 2 the thermal
    assistant.  Default: none (the gauges are not built in). */
// Installed by InstallGauges() (Shell/GaugeInstall.cpp).
inline Hook<std::unique_ptr<Widget>(unsigned kind)> create_floating_gauge{
  [](unsigned) -> std::unique_ptr<Widget> { return nullptr; }};

/** Builds the vario gauge of the geometries with a vario place.
    Default: none (the place stays empty). */
// Installed by the gauges (InstallGauges()).
inline Hook<std::unique_ptr<Widget>()> create_vario_gauge{
  []() -> std::unique_ptr<Widget> { return nullptr; }};

/** Whether the aircraft circles and is in final glide (the glide
    computer's records).  Default: neither. */
struct FlightModeFlags {
  bool circling = false, final_glide = false;
};
inline Hook<FlightModeFlags(const UIBlackboard &blackboard)> get_flight_mode{
  [](const UIBlackboard &) { return FlightModeFlags{}; }};

/**
 * The program's top window: the InfoBoxes around the map, the strips of
 * the top, bottom and floating widgets, the full-screen widget of the
 * gauge pages and the status pop-up.  It receives the notifications of
 * the other threads and runs the 500 ms tick.  UI thread only, except
 * the senders.
 */
class MainWindow : public UI::SingleWindow, public PageHost,
                   public InputEventsHost, public MapDataSource {
  UI::Display &display;

  std::unique_ptr<Look> look;
  Font font, bold_font;

  /** the map's label fonts */
  TopographyLook topography_look;

  std::unique_ptr<GlueMapWindow> map;

  /** the background load of the map file's terrain */
  std::unique_ptr<AsyncTerrainOverviewLoader> terrain_loader;
  std::unique_ptr<OperationEnvironment> terrain_loader_env;

  std::unique_ptr<Widget> top_widget, bottom_widget, floating_widget, widget;

  std::unique_ptr<PopupMessage> popup;

  /** the input events' buttons and the map buttons */
  std::unique_ptr<MenuBar> menu_bar;
  std::unique_ptr<MapButton> menu_button, quick_menu_button,
    zoom_in_button, zoom_out_button;

  /** the pointer drag between button-down and -up, as a gesture */
  GestureManager gestures;
  bool dragging = false;

  /** a FLARM operation's progress, while the unit reports one */
  std::unique_ptr<FlarmProgressBar> flarm_progress;

  /** the vario gauge at the InfoBox layout's vario place */
  ManagedWidget vario;

  /** the floating gauges, made on first need */
  std::unique_ptr<Widget> traffic_gauge, thermal_assistant;
  bool traffic_gauge_visible = false, thermal_assistant_visible = false;
  bool suppress_traffic_gauge = false, force_traffic_gauge = false;

  UI::Notify gps_notify{[this]{ OnGpsNotify(); }};
  UI::Notify calculated_notify{[this]{ OnCalculatedNotify(); }};
  UI::Notify refresh_info_boxes_notify{[this]{ OnRefreshInfoBoxesNotify(); }};
  UI::Notify restore_page_notify{[this]{ OnRestorePageNotify(); }};
  UI::Notify page_actions_update_notify{[this]{ OnPageActionsUpdateNotify(); }};
  UI::Notify terrain_loader_notify{[this]{ OnTerrainLoaderNotify(); }};
  UI::Notify storage_notify_{[this]{ OnStorageNotify(); }};

  /** the storage manager's listener, between InitialiseStorage() and
      DeinitialiseStorage() */
  std::unique_ptr<StorageEventListener> storage_listener;

  UI::PeriodicTimer timer{[this]{ OnTimer(); }};
  UI::Timer safe_area_timer{[this]{ OnSafeAreaTimer(); }};

  PixelRect map_rect{}, map_area{}, main_rect{}, last_safe_area{};

  bool full_screen = false;
  int suspend_count = 0;
  bool arrange_pending = false;

  std::atomic_bool restore_page_pending{false};
  std::atomic_bool refresh_info_boxes_pending{false};
  std::atomic_bool page_actions_update_pending{false};
  std::atomic_bool gps_redraw_request{false};

  /** the floating widget's reservation below the dialogs */
  unsigned floating_reserved = 0;

  /** the devices are opened on the first tick */
  bool first_tick_done = false;

  /** the idle redraw ran since the last input */
  bool idle_redrawn = false;
  std::chrono::steady_clock::time_point last_input{};

  /** the last "Battery low" message; the epoch = never */
  std::chrono::steady_clock::time_point battery_warning_time{};

  /** a device-reported value the GPS handler tracks: the QNH */
  bool last_qnh_available = false;
  double last_qnh = 0;

public:
  explicit MainWindow(UI::Display &_display) noexcept;
  ~MainWindow() noexcept override;

  UI::Display &GetDisplay() const noexcept {
    return display;
  }

  /** Lays out the UI scale for the window and builds the look. */
  void Initialise();

  /** Builds the InfoBoxes, the map and the pop-up. */
  void InitialiseConfigured();

  /** Tears the configured parts down again (the pop-up's status
      messages go to the log from here on). */
  void Deinitialise() noexcept;

  void StartTimer() noexcept;
  void StopTimer() noexcept;

  bool IsTimerActive() const noexcept {
    return timer.IsActive();
  }

  bool HasMap() const noexcept override {
    return map != nullptr;
  }

  /** The map while no full-screen widget is shown. */
  GlueMapWindow *GetMapIfActive() const noexcept;

  /**
   * Hands the map what it draws before each frame: the UI blackboard's
   * records, the settings and the page, replay and weather state.
   */
  void ReadMapData(MapBlackboard &blackboard) noexcept override;

  /** The moving map, or null. */
  GlueMapWindow *GetMap() const noexcept {
    return map.get();
  }

  /** The look the map's topography is drawn with, also for the small
      maps of the dialogs. */
  const TopographyLook &GetTopographyLook() const noexcept {
    return topography_look;
  }

  /** Opens the configured map file and loads its terrain in the
      background; the terrain reaches the program through the terrain
      loader's notification. */
  void LoadTerrain() noexcept;

  /** Cancels a running terrain load and waits for it. */
  void StopTerrainLoader() noexcept;

  /** Whether the terrain load still runs. */
  bool IsTerrainLoading() const noexcept;

  /* map pass-through; nothing without a map */
  void SetTerrain(RasterTerrain *terrain);
  void SetTopography(TopographyStore *topography);
  void FullRedraw() noexcept;

  PopupMessage *GetPopupMessage() const noexcept {
    return popup.get();
  }

  const Look *GetLook() const noexcept {
    return look.get();
  }

  /* senders: any thread */

  /** @p redraw: the map redraws for its vario bar */
  void SendGPSUpdate(bool redraw = true) noexcept {
    if (redraw)
      gps_redraw_request = true;
    gps_notify.SendNotification();
  }

  void SendCalculatedUpdate() noexcept {
    calculated_notify.SendNotification();
  }

  /** The storage manager stored a change set. */
  void SendStorageNotification() noexcept {
    storage_notify_.SendNotification();
  }

  /** Listens to the storage manager: volumes that come and go pop up. */
  void InitialiseStorage();
  void DeinitialiseStorage() noexcept;

  /** A storage event as a pop-up message, while the map is shown and
      no dialog is open; otherwise it is dropped. */
  void OnStorageEvent(const StorageEvent &event) noexcept;

  void PostRefreshInfoBoxes() noexcept override;
  void PostRestorePage() noexcept;
  void PostPageActionsUpdate() noexcept;

  /* rectangles */

  PixelRect GetInfoBoxAreaRect() const noexcept;
  PixelRect GetMapRect() const noexcept;
  PixelRect GetMapAreaRect() const noexcept;
  PixelRect GetMainRect() const noexcept;
  PixelRect GetFloatingWidgetRect() const noexcept;
  PixelRect GetVisibleMapRect() const noexcept;

  bool IsFullScreen() const noexcept {
    return full_screen;
  }

  void ReinitialiseLayout();
  /** The map follows changed map settings; @p relayout arranges it
      again. */
  void SendMapSettings(bool relayout);
  void ArrangeMap();
  void CheckInfoBoxGeometry() override;
  void UpdateGaugeVisibility() noexcept;
  void RestackFloatingWindows() noexcept;
  void PlaceFloatingWindows() noexcept;

  /* widgets: each takes ownership; null removes */

  void SetWidget(std::unique_ptr<Widget> w);
  void KillWidget() noexcept;
  void ActivateMap() override;
  Widget *GetWidget() const noexcept {
    return widget.get();
  }

  /** Without a map (before start-up, after shutdown) the widget is
      dropped. */
  void SetTopWidget(std::unique_ptr<Widget> w);
  void KillTopWidget() noexcept;
  Widget *GetTopWidget() const noexcept {
    return top_widget.get();
  }
  void SetBottomWidget(std::unique_ptr<Widget> w);
  void KillBottomWidget() noexcept;
  Widget *GetBottomWidget() const noexcept {
    return bottom_widget.get();
  }
  void SetFloatingWidget(std::unique_ptr<Widget> w);
  void KillFloatingWidget() noexcept;

  void SetFullScreen(bool full_screen) override;

  void Suspend() noexcept override;
  void Resume() noexcept override;

  int GetSuspendCount() const noexcept {
    return suspend_count;
  }

  /** The vario and the FLARM radar (each tick and after settings
      changes). */
  void UpdateGauges() noexcept;

  /** The vario gauge, when the layout has a vario place and it is
      shown (tests). */
  Widget *GetVarioGauge() const noexcept {
    return vario.IsVisible() ? vario.Get() : nullptr;
  }

  /** Input event "FLARMRadar": hides the radar until the next alarm. */
  void ToggleSuppressTrafficGauge() noexcept {
    suppress_traffic_gauge = !suppress_traffic_gauge;
  }

  void SetForceTrafficGauge(bool value) noexcept {
    force_traffic_gauge = value;
  }

  /** The FLARM radar floating over the map, when shown (tests). */
  Widget *GetTrafficGauge() const noexcept {
    return traffic_gauge_visible ? traffic_gauge.get() : nullptr;
  }

  bool IsTrafficGaugeForced() const noexcept {
    return force_traffic_gauge;
  }

  /** Builds the UI scale, the fonts and the looks again from the UI
      settings (dark mode, text size) and lays the window out anew. */
  void ReinitialiseLook();

  /** The display mode from the forced and the flight state, applied. */
  void ApplyDisplayModeChange();

  /** Applies the display mode of the UI blackboard's records. */
  bool UpdateDisplayModeFromState();

  /* InputEventsHost */
  /* the map follows new data many times a second; a dialog, a page
     of its own or the map's warm-up is painted as it changes */
  bool IsPacedWhenIdle() const noexcept override;

  bool HasDialog() const noexcept override {
    return UI::SingleWindow::HasDialog();
  }
  bool IsMenuButtonEnabled(unsigned i) const noexcept override;
  void ShowMenu(const Menu &menu, const Menu *overlay, bool full) override;
  void UpdatePanMargin(bool menu_mode) noexcept override;
  bool IsPanning() const noexcept override;
  void FocusMainContent() noexcept override;

  const MenuBar *GetMenuBar() const noexcept {
    return menu_bar.get();
  }

  /** Creates, places or removes the map buttons by their settings. */
  void UpdateMapButtons();

  /**
   * Where status messages go: the main rect, ending left of the map
   * buttons while they show, so that a message never hides them.
   */
  [[gnu::pure]] PixelRect GetPopupArea() const noexcept;

  /** The menu button over the map, or null when the settings have none. */
  [[gnu::pure]] const Button *GetMapMenuButton() const noexcept;

  /* PageHost */
  void ShowGaugePage(std::uint8_t main) override;
  void CreatePageBottomWidget(const PageLayout &layout) override;
  void UpdateGaugesAndButtons() override;

  /* the handlers, public for the benchmark */
  void OnGpsNotify();
  void OnCalculatedNotify();

  bool OnClose() override;

protected:
  void OnResize(PixelSize new_size) override;
  void OnDestroy() noexcept override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override;
  bool OnMouseDouble(PixelPoint p) override;
  bool OnKeyDown(unsigned key_code) override;
  void OnPaint(Canvas &canvas) override;
  void OnDialogsChanged() noexcept override;

private:
  void OnTimer();
  void OnSafeAreaTimer() noexcept;
  void OnRefreshInfoBoxesNotify() noexcept;
  void OnRestorePageNotify();
  void OnPageActionsUpdateNotify();
  void OnTerrainLoaderNotify() noexcept;
  void OnStorageNotify() noexcept;

  void IdleRedraw(std::chrono::steady_clock::time_point now) noexcept;

  /** Shows or hides a floating gauge at @p rc, creating it first. */
  void ShowFloatingGauge(std::unique_ptr<Widget> &slot, bool &visible,
                         unsigned kind, bool show,
                         const PixelRect &rc) noexcept;
  void UpdateThermalAssistant() noexcept;

  /** Places the vario gauge at the layout's vario rectangle; hidden
      without one and in full screen. */
  void PlaceVarioGauge() noexcept;

  static void KillWidget(std::unique_ptr<Widget> &w) noexcept;

  /** The floating widget's window, when it has one. */
  Window *GetFloatingWindow() const noexcept;

  /** The separator bands (in MainWindowPaint.cpp). */
  void PaintSeparators(Canvas &canvas) const noexcept;
};

/** The main window, or null. */
MainWindow *
GetMainWindow() noexcept;

void
SetMainWindow(MainWindow *window) noexcept;

/** Posts an InfoBox refresh on the main window (nothing without one). */
void
PostRefreshInfoBoxes() noexcept;
