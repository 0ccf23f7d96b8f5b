#include "MainWindow.hpp"
#include "Storage/StorageManager.hpp"
#include "Gauges/Instruments/GaugeVario.hpp"
#include "MainLayout.hpp"
#include "BackendAccess.hpp"
#include "MainTimer.hpp"
#include "Components.hpp"
#include "ExitAction.hpp"
#include "DeviceDriver/FLARM/FlarmProgressBar.hpp"
#include "InputFlavour.hpp"
#include "Input/InputNames.hpp"
#include "Input/MenuBar.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "PopupMessage.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Widget/Widget.hpp"
#include "InfoBoxes/InfoBoxLayout.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/PaintWindow.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "FlightDataBlackboard/ApplyExternalSettings.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Waypoint/HomeGlue.hpp"
#include "Geodata/Waypoint/WaypointGlue.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "RecordingReplay/Replay.hpp"
#include "Weather/Selection.hpp"
#include "Weather/Rasp/RaspSelection.hpp"
#include "MovingMap/MapOverlayButton.hpp"
#include "Task/File/TaskQRCode.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "TerrainDisplay/AsyncTerrainOverviewLoader.hpp"
#include "TerrainDisplay/TerrainInstall.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "Terrain/RasterTerrain.hpp"

#include <mutex>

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

void
PostRefreshInfoBoxes() noexcept
{
  if (auto *w = GetMainWindow())
    w->PostRefreshInfoBoxes();
}


MainWindow::MainWindow(UI::Display &_display) noexcept
  :display(_display) {}

MainWindow::~MainWindow() noexcept
{
  StopTerrainLoader();
  Deinitialise();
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

  const unsigned height = std::max(12u * Layout::font_scale / 1024, 6u);
  font.Load(FontDescription(height));
  bold_font.Load(FontDescription(height, true));
  topography_look.label_font = &font;
  topography_look.important_label_font = &bold_font;

  if (!look) {
    look = std::make_unique<Look>();
    look->Reinitialise(font);
  }
}

void
MainWindow::InitialiseConfigured()
{
  if (!look)
    Initialise();

  const PixelRect area = GetInfoBoxAreaRect();
  const auto layout =
    InfoBoxLayout::CalculateForArea(area, InfoBoxManager::GetGeometryInEffect());
  look->Initialise(GetUISettings(), font, bold_font, layout.control_width);

  WindowStyle style;
  style.Hide();
  map = std::make_unique<GlueMapWindow>(topography_look, this);
  map->SetLook(*look);
  map->Create(this, area, style);
  RegisterMapWindow(map.get());

  menu_bar = std::make_unique<MenuBar>(*this, look->dialog.button, area);

  popup = std::make_unique<PopupMessage>(this, &look->dialog, [] {
    return unsigned(GetUISettings().popup_message_position);
  });
  popup->Create(area);
  StatusMessageTarget::Install(*popup);

  vario.SetParent(*this);
  vario.Set(create_vario_gauge());

  ReinitialiseLayout();
  map->Show();
  InputEvents::SetHost(this);
}

void
MainWindow::Deinitialise() noexcept
{
  /* no status message may reach the pop-up from here on */
  StatusMessageTarget::Uninstall();
  if (InputEvents::GetHost() == this)
    InputEvents::SetHost(nullptr);
  dragging = false;

  InfoBoxManager::Destroy();
  vario.Clear();
  popup.reset();
  flarm_progress.reset();
  menu_bar.reset();
  menu_button.reset();
  quick_menu_button.reset();
  zoom_in_button.reset();
  zoom_out_button.reset();
  KillWidget(widget);
  KillWidget(top_widget);
  KillWidget(bottom_widget);
  KillWidget(floating_widget);
  KillWidget(traffic_gauge);
  KillWidget(thermal_assistant);
  traffic_gauge_visible = thermal_assistant_visible = false;
  map.reset();
  look.reset();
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
  refresh_info_boxes_pending = false;
  refresh_info_boxes_notify.ClearNotification();
  restore_page_pending = false;
  restore_page_notify.ClearNotification();
  page_actions_update_pending = false;
  page_actions_update_notify.ClearNotification();

  KillFloatingWidget();
  KillTopWidget();
  KillBottomWidget();
}

GlueMapWindow *
MainWindow::GetMapIfActive() const noexcept
{
  return widget == nullptr ? map.get() : nullptr;
}

void
MainWindow::ReadMapData(MapBlackboard &blackboard) noexcept
{
  const UIBlackboard &ui = GetUIBlackboard();
  blackboard.ReadBlackboard(ui.Basic(), ui.Calculated(), GetComputerSettings(),
                            GetUISettings().map);
  MapUIState state;
  state.display_mode = uint8_t(GetUIState().display_mode);
  if (backend_components != nullptr && backend_components->replay &&
      backend_components->replay->IsActive())
    state.replay_time_scale = backend_components->replay->GetTimeScale();
  const UIState &ui_state = GetUIState();
  std::snprintf(state.panel_text, sizeof(state.panel_text), "%s",
                ui_state.panel_name.c_str());
  /* the radar gauge shows the FLARM state itself */
  state.flarm_status = !GetUISettings().traffic.enable_gauge;
  state.page_count = ui_state.page_count_at_switch;
  state.page_index = ui_state.pages.current_index;
  state.page_switched = ui_state.page_switched;
  state.base_map = BaseMapChoice(
    PageActions::GetCurrentLayout(ui_state, GetUISettings().pages).base_map);
  /* the RASP stage draws the field while the map shows RASP */
  if (GetWeatherMapSelection().kind == PageLayout::OVERLAY_RASP)
    state.rasp_field = RaspSelection::GetFieldIndex();
  blackboard.ReadUIState(state);
}

void
MainWindow::SetTerrain(RasterTerrain *terrain)
{
  if (map)
    map->SetTerrain(terrain);
}

void
MainWindow::SetTopography(TopographyStore *topography)
{
  if (map)
    map->SetTopography(topography);
}

void
MainWindow::FullRedraw() noexcept
{
  if (map)
    map->FullRedraw();
}

void
MainWindow::SendMapSettings(bool relayout)
{
  if (!map)
    return;

  if (relayout)
    ArrangeMap();
  map->FullRedraw();
}

void
MainWindow::LoadTerrain() noexcept
{
  StopTerrainLoader();

  const AllocatedPath map_path = Profile::GetPath("MapFile");
  if (map_path == nullptr)
    return;

  LogPrintf("Loading terrain: %s", map_path.c_str());
  try {
    /* a map file that does not open fails here, not in the job */
    ZipArchive test(map_path);
  } catch (...) {
    LogPrintf("Failed to open map file: %s", map_path.c_str());
    /* named, so that the pilot knows which file to replace */
    std::string_view name = map_path.ToStringView();
    if (const auto slash = name.find_last_of('/'); slash != name.npos)
      name.remove_prefix(slash + 1);
    AddStatusMessage(TranslateText("Failed to open configured map file"),
                     std::string{name}.c_str());
    return;
  }

  try {
    terrain_loader_env = std::make_unique<PopupOperationEnvironment>();
    terrain_loader = std::make_unique<AsyncTerrainOverviewLoader>();
    /* the cache file "terrain" lies in the primary data directory */
    terrain_loader->Start(GetPrimaryDataPath(), map_path, *terrain_loader_env,
                          &terrain_loader_notify);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "LoadTerrain failed");
    terrain_loader.reset();
  }
}

void
MainWindow::StopTerrainLoader() noexcept
{
  /* the loader's destructor cancels the job and waits for its thread */
  terrain_loader.reset();
  terrain_loader_notify.ClearNotification();
  terrain_loader_env.reset();
}

bool
MainWindow::IsTerrainLoading() const noexcept
{
  return terrain_loader != nullptr;
}

void
MainWindow::InitialiseStorage()
{
  auto *manager = GetStorageManager();
  if (manager == nullptr || storage_listener)
    return;

  struct Adapter final : StorageEventListener {
    MainWindow &window;
    explicit Adapter(MainWindow &_window) noexcept :window(_window) {}
    void OnStorageEvent(const StorageEvent &event) noexcept override {
      window.OnStorageEvent(event);
    }
  };
  storage_listener = std::make_unique<Adapter>(*this);
  manager->AddListener(*storage_listener);
}

void
MainWindow::DeinitialiseStorage() noexcept
{
  if (!storage_listener)
    return;
  if (auto *manager = GetStorageManager())
    manager->RemoveListener(*storage_listener);
  storage_listener.reset();
}

void
MainWindow::OnStorageNotify() noexcept
{
  if (auto *manager = GetStorageManager())
    manager->DeliverPendingEvents();
}

void
MainWindow::OnStorageEvent(const StorageEvent &event) noexcept
try {
  if (map == nullptr || widget != nullptr || HasDialog() || popup == nullptr)
    return;
  const std::string text = FormatStorageEvent(event);
  if (!text.empty())
    popup->AddMessage(text.c_str(), nullptr);
} catch (...) {
  LogError(std::current_exception());
}

void
MainWindow::OnTerrainLoaderNotify() noexcept
{
  if (!terrain_loader)
    return;

  std::unique_ptr<RasterTerrain> terrain =
    FinishTerrainLoader(std::move(terrain_loader));
  terrain_loader_env.reset();
  if (terrain == nullptr || data_components == nullptr)
    /* the failure was logged; the old terrain stays */
    return;

  TerrainInstallActions actions;
  actions.suspend_all = SuspendAllThreads;
  actions.resume_all = ResumeAllThreads;
  actions.unset = [this]{
    SetTerrain(nullptr);
    if (backend_components != nullptr) {
      if (backend_components->glide_computer)
        backend_components->glide_computer->SetTerrain(nullptr);
      if (backend_components->route_planner)
        backend_components->route_planner->SetTerrain(nullptr);
    }
  };
  actions.install = [this](RasterTerrain *t){
    SetTerrain(t);
    if (backend_components != nullptr) {
      if (backend_components->glide_computer)
        backend_components->glide_computer->SetTerrain(t);
      if (backend_components->route_planner)
        backend_components->route_planner->SetTerrain(t);
    }
    ForceCalculation();
    FullRedraw();
  };
  actions.apply = [](const RasterTerrain &t){
    if (data_components->waypoints)
      SetMissingElevations(*data_components->waypoints, t);
    if (data_components->waypoints)
      UpdateHome(*data_components->waypoints, GetComputerSettings(), &t,
                 false);
    if (data_components->airspaces)
      data_components->airspaces->SetGroundLevels(t);
  };

  InstallTerrain(data_components->terrain, std::move(terrain), actions);
}

void
MainWindow::PostRefreshInfoBoxes() noexcept
{
  if (!refresh_info_boxes_pending.exchange(true))
    refresh_info_boxes_notify.SendNotification();
}

void
MainWindow::PostRestorePage() noexcept
{
  if (!restore_page_pending.exchange(true))
    restore_page_notify.SendNotification();
}

void
MainWindow::PostPageActionsUpdate() noexcept
{
  if (!page_actions_update_pending.exchange(true))
    page_actions_update_notify.SendNotification();
}

void
MainWindow::OnRefreshInfoBoxesNotify() noexcept
{
  refresh_info_boxes_pending = false;
  if (InfoBoxManager::IsCreated()) {
    InfoBoxManager::SetDirty();
    InfoBoxManager::UpdateAll();
  }
}

void
MainWindow::OnRestorePageNotify()
{
  /* a full-screen widget or the map shown since cleared the flag */
  if (!restore_page_pending.exchange(false))
    return;
  PageActions::Restore(GetUIState(), GetUISettings().pages, *this);
}

void
MainWindow::OnPageActionsUpdateNotify()
{
  page_actions_update_pending = false;
  PageActions::Update(GetUIState(), GetUISettings().pages, *this);
}

bool
MainWindow::UpdateDisplayModeFromState()
{
  UIState &state = GetUIState();
  const auto flags = get_flight_mode(GetUIBlackboard());
  const DisplayMode mode =
    GetDisplayModeFromState(state, flags.circling, flags.final_glide,
                            GetUISettings().info_boxes.use_final_glide);
  const unsigned old_panel = state.panel_index;
  PageActions::UpdateDisplayMode(state, mode, GetUISettings().info_boxes, *this);
  return state.panel_index != old_panel;
}

void
MainWindow::OnGpsNotify()
{
  UIBlackboard &blackboard = GetUIBlackboard();
  if (device_blackboard != nullptr) {
    const std::lock_guard lock{device_blackboard->mutex};
    blackboard.SetBasic() = device_blackboard->Basic();
  }
  blackboard.BroadcastGPSUpdate();

  const MoreData &basic = blackboard.Basic();

  InputEvents::ProcessSwitches(basic.switch_state.raw_input,
                               basic.switch_state.raw_output);

  /* settings that the instruments report become the pilot's settings */
  blackboard.ReadComputerSettings(GetComputerSettings());
  ApplyExternalSettings(blackboard);
  GetComputerSettings() = blackboard.GetComputerSettings();

  bool refresh = false;
  if (CheckDisplayModeFromSwitches(GetUIState(),
                                   GetComputerSettings().circling.speed_command_switch,
                                   basic.gps.replay,
                                   basic.switch_state.raw_input,
                                   basic.switch_state.flight_mode)) {
    UpdateDisplayModeFromState();
    refresh = true;
  }

  /* without a location the calculation thread sends nothing */
  if (!basic.location_available)
    refresh = true;

  const bool qnh_available = bool(basic.settings.qnh_available);
  const double qnh = basic.settings.qnh.GetHectoPascal();
  if (qnh_available != last_qnh_available ||
      (qnh_available && qnh != last_qnh)) {
    last_qnh_available = qnh_available;
    last_qnh = qnh;
    refresh = true;
  }

  if (refresh && InfoBoxManager::IsCreated()) {
    InfoBoxManager::SetDirty();
    InfoBoxManager::UpdateAll();
  }

  if (const auto &progress = basic.flarm.progress; progress.available) {
    const std::string text = FormatFlarmProgress(progress);
    UpdateFlarmProgress(flarm_progress, *this, GetClientRect(), look->dialog,
                        text.c_str(), unsigned(std::max(progress.progress, 0)));
  } else
    flarm_progress.reset();

  if (gps_redraw_request.exchange(false) && GetMapIfActive() != nullptr &&
      GetUISettings().map.vario_bar_enabled)
    map->FullRedraw();
}

void
MainWindow::OnCalculatedNotify()
{
  UIBlackboard &blackboard = GetUIBlackboard();
  if (device_blackboard != nullptr) {
    const std::lock_guard lock{device_blackboard->mutex};
    blackboard.SetCalculated() = device_blackboard->Calculated();
    device_blackboard->ReadComputerSettings(GetComputerSettings());
  }
  blackboard.ReadComputerSettings(GetComputerSettings());
  blackboard.BroadcastCalculatedUpdate();

  UpdateDisplayModeFromState();
  PostRefreshInfoBoxes();

  if (backend_components != nullptr && backend_components->devices)
    backend_components->devices->NotifyCalculatedUpdate(blackboard.Basic(),
                                                        blackboard.Calculated());

  /* the map follows the new fix */
  if (auto *m = GetMapIfActive())
    m->FullRedraw();
}

PixelRect
MainWindow::GetInfoBoxAreaRect() const noexcept
{
  /* on the desktop the safe area is the client rectangle */
  const PixelRect client = GetClientRect();
  return MainLayout::GetInfoBoxAreaRect(client, client, 0, 0, full_screen);
}

PixelRect
MainWindow::GetMapRect() const noexcept
{
  return full_screen ? GetClientRect() : map_rect;
}

PixelRect
MainWindow::GetMapAreaRect() const noexcept
{
  if (full_screen || MainLayout::IsEmpty(map_area))
    return GetInfoBoxAreaRect();
  return map_area;
}

PixelRect
MainWindow::GetMainRect() const noexcept
{
  return MainLayout::IsEmpty(main_rect) ? GetMapAreaRect() : main_rect;
}

static MainLayout::Strip
MakeStrip(const Widget *w) noexcept
{
  if (w == nullptr)
    return {};
  return {true, w->GetMinimumSize().height, true};
}

PixelRect
MainWindow::GetFloatingWidgetRect() const noexcept
{
  using namespace MainLayout;
  const auto floating = MakeStrip(floating_widget.get());

  if (HasDialog())
    return GetBottomWidgetRect(GetClientRect(), floating.present,
                               floating.min_height);

  PixelRect base = GetMapAreaRect();
  const auto top = MakeStrip(top_widget.get());
  const auto bottom = MakeStrip(bottom_widget.get());
  base = CutBelow(base, GetTopWidgetRect(base, top.present, top.min_height));
  base = CutAbove(base, GetBottomWidgetRect(base, bottom.present,
                                            bottom.min_height));
  return GetBottomWidgetRect(base, floating.present, floating.min_height);
}

PixelRect
MainWindow::GetVisibleMapRect() const noexcept
{
  if (map)
    return map->GetPosition();

  using namespace MainLayout;
  const auto top = MakeStrip(top_widget.get());
  const auto bottom = MakeStrip(bottom_widget.get());
  const auto floating = MakeStrip(floating_widget.get());
  PixelRect rc = GetMapRect();
  rc = CutBelow(rc, GetTopWidgetRect(rc, top.present, top.min_height));
  rc = CutAbove(rc, GetBottomWidgetRect(rc, bottom.present, bottom.min_height));
  return CutAbove(rc, GetBottomWidgetRect(rc, floating.present,
                                          floating.min_height));
}

void
MainWindow::ReinitialiseLayout()
{
  if (!map)
    return;

  const PixelRect client = GetClientRect();
  const PixelRect area = GetInfoBoxAreaRect();

  InfoBoxManager::Destroy();

  auto layout =
    InfoBoxLayout::CalculateForArea(area, InfoBoxManager::GetGeometryInEffect());
  unsigned mask = 0;
  if (area.left > client.left)
    mask |= InfoBoxLayout::BORDER_LEFT;
  if (area.top > client.top)
    mask |= InfoBoxLayout::BORDER_TOP;
  if (area.right < client.right)
    mask |= InfoBoxLayout::BORDER_RIGHT;
  if (area.bottom < client.bottom)
    mask |= InfoBoxLayout::BORDER_BOTTOM;
  layout.outer_border_mask = mask;

  look->ReinitialiseLayout(layout.control_width);
  InfoBoxManager::Create(*this, layout, look->info_box);
  if (refresh_info_boxes_pending.exchange(false))
    InfoBoxManager::SetDirty();

  map_rect = area == client ? layout.remaining : client;
  const PixelRect &r = layout.remaining;
  map_area = {std::max(r.left, area.left), std::max(r.top, area.top),
              std::min(r.right, area.right), std::min(r.bottom, area.bottom)};

  if (full_screen)
    InfoBoxManager::Hide();
  else {
    InfoBoxManager::Show();
    InfoBoxManager::UpdateAll();
  }

  ArrangeMap();
  map->Invalidate();

  PlaceVarioGauge();
  PlaceFloatingWindows();
  UpdateGaugeVisibility();
  if (menu_bar)
    menu_bar->OnResize(area);
  UpdateMapButtons();
  map->BringToBottom();
  RestackFloatingWindows();
}

void
MainWindow::ReinitialiseLook()
{
  if (!look || !map)
    return;

  Initialise();
  const auto layout = InfoBoxLayout::CalculateForArea(
    GetInfoBoxAreaRect(), InfoBoxManager::GetGeometryInEffect());
  look->Initialise(GetUISettings(), font, bold_font, layout.control_width);
  ReinitialiseLayout();
  Invalidate();
}

void
MainWindow::ApplyDisplayModeChange()
{
  UpdateDisplayModeFromState();
  FullRedraw();
}

void
MainWindow::ArrangeMap()
{
  if (!map)
    return;

  if (suspend_count > 0) {
    arrange_pending = true;
    return;
  }

  auto floating = MakeStrip(floating_widget.get());
  Window *floating_window = GetFloatingWindow();
  floating.visible = floating_window != nullptr && floating_window->IsVisible();
  const auto a = MainLayout::Arrange(GetMapRect(), GetMapAreaRect(),
                                     GetClientRect(),
                                     MakeStrip(top_widget.get()),
                                     MakeStrip(bottom_widget.get()),
                                     floating, HasDialog());

  if (top_widget)
    top_widget->Move(a.top);
  if (bottom_widget)
    bottom_widget->Move(a.bottom);
  if (floating_widget)
    floating_widget->Move(a.floating);

  main_rect = a.main;
  map->Move(a.map);
  if (widget)
    widget->Move(main_rect);

  /* a floating widget shown with a dialog open lies below the dialogs,
     which give it its strip */
  const unsigned reserved = a.floating_under_dialogs
    ? unsigned(a.floating.GetHeight()) : 0;
  if (reserved != floating_reserved) {
    floating_reserved = reserved;
    SetBottomWindow(reserved > 0 ? floating_window : nullptr, reserved);
    Invalidate();
  }

  RestackFloatingWindows();

  /* the map keeps its own symbols off what covers it */
  const auto inset = MainLayout::GetMapInset(a.map, main_rect);
  map->SetMargins(inset.left, inset.top, inset.right, inset.bottom);
}

Window *
MainWindow::GetFloatingWindow() const noexcept
{
  auto *w = dynamic_cast<WindowWidget *>(floating_widget.get());
  return w != nullptr && w->IsDefined() ? &w->GetWindow() : nullptr;
}

void
MainWindow::CheckInfoBoxGeometry()
{
  if (!map || !InfoBoxManager::IsCreated())
    return;

  const auto layout = InfoBoxLayout::Calculate(GetClientRect(),
                                               InfoBoxManager::GetGeometryInEffect(),
                                               100);
  if (layout.geometry != InfoBoxManager::GetLayout().geometry)
    ReinitialiseLayout();
}

void
MainWindow::UpdateGaugeVisibility() noexcept
{
  /* floating windows only on a page that allows them */
  const UIState &state = GetUIState();
  const PageLayout &special = state.pages.special_page;
  const bool allowed = !special.valid ||
    (IsMapOnlyPageMode(special.main) && special.bottom == 3);
  const bool v = widget == nullptr && map != nullptr && allowed;

  if (v)
    map->BringToBottom();
}

void
MainWindow::RestackFloatingWindows() noexcept
{
  /* with a dialog open the floating widget lies over the dialogs that
     were open before it came, which keep their place; the later ones
     are laid out above its strip */
  if (HasDialog()) {
    if (Window *w = GetFloatingWindow(); w != nullptr && w->IsVisible())
      w->BringToTop();
    return;
  }

  /* the menu buttons above the floating widget; the pop-up stays on
     top */
  if (menu_bar)
    for (unsigned i = 0; i < MenuBar::MAX_BUTTONS; ++i)
      if (auto &b = const_cast<MenuBar::MenuButton &>(menu_bar->GetButton(i));
          b.IsDefined() && b.IsVisible())
        b.BringToTop();
  if (popup && popup->IsVisible())
    popup->BringToTop();
}

void
MainWindow::PlaceFloatingWindows() noexcept
{
  if (widget)
    widget->Move(GetMainRect());
  if (popup)
    popup->UpdateLayout(GetPopupArea());
}

PixelRect
MainWindow::GetPopupArea() const noexcept
{
  PixelRect area = GetMainRect();
  for (const auto *b : {menu_button.get(), quick_menu_button.get(),
                        zoom_in_button.get(), zoom_out_button.get()})
    if (b != nullptr && b->IsVisible()) {
      const PixelRect rc = b->GetPosition();
      if (rc.left > area.left)
        area.right = std::min(area.right, rc.left);
    }
  return area;
}

void
MainWindow::KillWidget(std::unique_ptr<Widget> &w) noexcept
{
  if (!w)
    return;
  w->Hide();
  w->Unprepare();
  w.reset();
}

void
MainWindow::SetWidget(std::unique_ptr<Widget> w)
{
  if (!map || !w)
    /* before the map exists it is deleted here */
    return;

  restore_page_pending = false;
  KillWidget();
  map->Hide();

  widget = std::move(w);
  widget->Initialise(*this, GetMapAreaRect());
  widget->Prepare(*this, GetMapAreaRect());
  ArrangeMap();
  widget->Show(GetMainRect());
  RestackFloatingWindows();
  UpdateGaugeVisibility();

  if (!widget->SetFocus())
    SetFocus();
}

void
MainWindow::KillWidget() noexcept
{
  if (!widget)
    return;
  KillWidget(widget);
  InputEvents::SetFlavour(nullptr);
}

void
MainWindow::ActivateMap()
{
  restore_page_pending = false;
  if (!map)
    return;

  if (widget) {
    KillWidget();
    ArrangeMap();
    map->Show();
    RestackFloatingWindows();
    map->SetFocus();
    UpdateGaugeVisibility();
  } else if (!map->IsVisible())
    map->Show();
}

void
MainWindow::SetTopWidget(std::unique_ptr<Widget> w)
{
  if (!map)
    return;

  KillTopWidget();
  if (w) {
    top_widget = std::move(w);
    const PixelRect rc = MainLayout::GetTopWidgetRect(
      GetMapRect(), true, top_widget->GetMinimumSize().height);
    top_widget->Initialise(*this, rc);
    top_widget->Prepare(*this, rc);
    top_widget->Show(rc);
  }

  ArrangeMap();
  map->Invalidate();
  UpdateGaugeVisibility();
}

void
MainWindow::KillTopWidget() noexcept
{
  KillWidget(top_widget);
}

void
MainWindow::SetBottomWidget(std::unique_ptr<Widget> w)
{
  if (!map)
    return;

  KillBottomWidget();
  if (w) {
    bottom_widget = std::move(w);
    using namespace MainLayout;
    const auto top = MakeStrip(top_widget.get());
    PixelRect base = GetMapRect();
    base = CutBelow(base, GetTopWidgetRect(base, top.present, top.min_height));
    const PixelRect rc =
      GetBottomWidgetRect(base, true, bottom_widget->GetMinimumSize().height);
    bottom_widget->Initialise(*this, rc);
    bottom_widget->Prepare(*this, rc);
    bottom_widget->Show(rc);
  }

  ArrangeMap();
  map->Invalidate();
  UpdateGaugeVisibility();
}

void
MainWindow::KillBottomWidget() noexcept
{
  KillWidget(bottom_widget);
}

void
MainWindow::SetFloatingWidget(std::unique_ptr<Widget> w)
{
  if (!map)
    return;

  KillFloatingWidget();
  if (w) {
    floating_widget = std::move(w);
    const PixelRect rc = GetFloatingWidgetRect();
    floating_widget->Initialise(*this, rc);
    floating_widget->Prepare(*this, rc);
    floating_widget->Show(rc);
  }

  ArrangeMap();
  RestackFloatingWindows();
}

void
MainWindow::KillFloatingWidget() noexcept
{
  if (floating_reserved > 0) {
    floating_reserved = 0;
    SetBottomWindow(nullptr, 0);
  }
  KillWidget(floating_widget);
}

void
MainWindow::SetFullScreen(bool _full_screen)
{
  if (_full_screen == full_screen)
    return;

  full_screen = _full_screen;
  if (full_screen)
    InfoBoxManager::Hide();
  else {
    InfoBoxManager::Show();
    InfoBoxManager::SetDirty();
  }

  if (map) {
    ArrangeMap();
    map->Invalidate();
    UpdateGaugeVisibility();
  }

  PlaceVarioGauge();
  PlaceFloatingWindows();
  RestackFloatingWindows();
}

void
MainWindow::Suspend() noexcept
{
  ++suspend_count;
}

void
MainWindow::Resume() noexcept
{
  if (suspend_count == 0 || --suspend_count > 0)
    return;

  if (arrange_pending) {
    arrange_pending = false;
    ArrangeMap();
    UpdateGaugeVisibility();
    PlaceFloatingWindows();
  }
}

void
MainWindow::ShowGaugePage(std::uint8_t main)
{
  const char *flavour = main == 1 ? "Traffic"
    : main == 2 ? "TA"
    : main == 3 ? "Horizon"
    : main == 6 ? "Vario"
    : nullptr;
  if (flavour == nullptr || InputEvents::IsFlavour(flavour))
    return;

  auto w = create_gauge_page(main);
  if (!w)
    /* that gauge is not built into this program: the map stays */
    return;

  SetWidget(std::move(w));
  InputEvents::SetFlavour(flavour);
}

void
MainWindow::CreatePageBottomWidget(const PageLayout &layout)
{
  switch (layout.bottom) {
  case 0:
    KillBottomWidget();
    ArrangeMap();
    break;

  case 1:
  case 2:
    SetBottomWidget(create_page_bottom(layout));
    break;

  default:
    /* a custom widget stays */
    break;
  }
}

void
MainWindow::UpdateGaugesAndButtons()
{
  UpdateGaugeVisibility();
  UpdateMapButtons();
}

bool
MainWindow::IsMenuButtonEnabled(unsigned i) const noexcept
{
  return menu_bar && menu_bar->IsButtonEnabled(i);
}

void
MainWindow::ShowMenu(const Menu &menu, const Menu *overlay, bool full)
{
  if (!menu_bar)
    return;
  menu_bar->OnResize(GetInfoBoxAreaRect());
  menu_bar->ShowMenu(menu, overlay, full);
  RestackFloatingWindows();
}

void
MainWindow::UpdatePanMargin(bool menu_mode) noexcept
{
  if (!map)
    return;

  const PixelRect rc = map->GetPosition();
  const int height = rc.bottom - rc.top, width = rc.right - rc.left;
  int margin = 0;
  if (menu_mode && map->IsPanning() && width <= height)
    margin = std::clamp(height / 6, 1,
                        std::max(int(56 * Layout::scale_1024 / 1024), 1));
  map->SetBottomMargin(margin);
}

bool
MainWindow::IsPanning() const noexcept
{
  return map && map->IsPanning();
}

void
MainWindow::FocusMainContent() noexcept
{
  if (map && map->IsVisible())
    map->SetFocus();
  else
    SetFocus();
}

void
MainWindow::UpdateMapButtons()
{
  if (!map || !look)
    return;

  const UISettings &ui = GetUISettings();
  const ButtonLook &button_look = look->dialog.button;

  const PixelRect main = GetMainRect(), m = map->GetPosition();
  const PixelRect q{std::max(main.left, m.left), std::max(main.top, m.top),
                    std::min(main.right, m.right),
                    std::min(main.bottom, m.bottom)};
  const auto rects = GetMapButtonRects(q, std::max(Layout::min_control_height, 1u),
                                       Layout::GetTextPadding(),
                                       ui.show_menu_button,
                                       ui.show_quick_menu_button);

  /* hidden while a full-screen widget or a page without the map shows,
     and under a page override other than a map with a custom bottom */
  const bool visible = widget == nullptr && map->IsVisible() &&
    AreMapOverlayButtonsVisible();

  auto place = [&](std::unique_ptr<MapButton> &b, bool wanted,
                   const char *symbol, const PixelRect &rc,
                   Button::Callback action) {
    if (!wanted) {
      b.reset();
      return;
    }
    if (!b) {
      b = std::make_unique<MapButton>(*this, button_look, symbol, rc,
                                      std::move(action));
      /* a new child lies on top: keep it below the open dialogs */
      if (HasDialog()) {
        b->BringToBottom();
        map->BringToBottom();
      }
    } else
      b->Move(rc);
    b->SetEnabled(visible);
    if (visible) {
      b->Show();
      /* above the map, below dialogs and the progress dialog */
      if (!HasDialog())
        b->BringToTop();
    } else
      b->Hide();
  };

  place(menu_button, ui.show_menu_button, "h", rects.menu,
        [] { InputEvents::ShowMenu(); });
  place(quick_menu_button, ui.show_quick_menu_button, "q", rects.quick_menu,
        [] {
          if (auto h = InputEvents::FindEventHandler("QuickMenu"))
            h("");
        });
  place(zoom_in_button, ui.show_zoom_button, "+", rects.zoom_in, [] {
    if (auto h = InputEvents::FindEventHandler("Zoom"))
      h("in");
  });
  place(zoom_out_button, ui.show_zoom_button, "-", rects.zoom_out, [] {
    if (auto h = InputEvents::FindEventHandler("Zoom"))
      h("out");
  });

  /* the compass and the pan texts at the map's top right stay clear of
     the buttons */
  int inset = 0;
  for (const auto *b : {menu_button.get(), quick_menu_button.get(),
                        zoom_in_button.get(), zoom_out_button.get()})
    if (b != nullptr && b->IsVisible())
      inset = std::max(inset, m.right - b->GetPosition().left);
  map->SetRightInset(inset);

  if (popup)
    popup->UpdateLayout(GetPopupArea());
}

const Button *
MainWindow::GetMapMenuButton() const noexcept
{
  return menu_button.get();
}

bool
MainWindow::OnClose()
{
  if (HasDialog() || !HasMap())
    /* the base closes the top dialog, or the bare window */
    return SingleWindow::OnClose();

  if (ConfirmQuit())
    if (auto *queue = EventQueue::GetInstance())
      queue->Quit();
  return true;
}

void
MainWindow::OnResize(PixelSize new_size)
{
  SingleWindow::OnResize(new_size);

  if (!map)
    return;

  const UISettings &ui = GetUISettings();
  const unsigned custom = ui.custom_dpi != 0
    ? ui.custom_dpi
    : GetSystemSettings().custom_dpi;
  Layout::InitialiseForDisplay(display, new_size,
                               ui.scale != 0 ? ui.scale : 100,
                               {custom, custom}, Layout::SIZE_AUTOMATIC);
  ReinitialiseLayout();
  MoveGlobalPopupWindow(GetClientRect());
}

void
MainWindow::OnDestroy() noexcept
{
  timer.Cancel();
  flarm_progress.reset();
  KillFloatingWidget();
  KillWidget();
  KillTopWidget();
  KillBottomWidget();
  SingleWindow::OnDestroy();
}

bool
MainWindow::OnMouseDown(PixelPoint p)
{
  last_input = std::chrono::steady_clock::now();
  idle_redrawn = false;
  if (!SingleWindow::OnMouseDown(p) && !dragging && !HasDialog()) {
    dragging = true;
    gestures.Start(p, int(20 * Layout::scale_1024 / 1024));
  }
  return true;
}

bool
MainWindow::OnMouseMove(PixelPoint p, unsigned keys)
{
  SingleWindow::OnMouseMove(p, keys);
  if (dragging)
    gestures.Update(p);
  return true;
}

bool
MainWindow::OnMouseUp(PixelPoint p)
{
  if (SingleWindow::OnMouseUp(p))
    return true;

  if (dragging) {
    dragging = false;
    if (const char *g = gestures.Finish()) {
      const std::string gesture = g;
      InputEvents::ProcessGesture(gesture);
    }
  }
  return true;
}

void
MainWindow::OnCancelMode() noexcept
{
  SingleWindow::OnCancelMode();
  dragging = false;
  gestures.Finish();
}

bool
MainWindow::OnMouseDouble(PixelPoint p)
{
  if (SingleWindow::OnMouseDouble(p))
    return true;

  dragging = false;
  gestures.Finish();

  if (!HasDialog())
    InputEvents::show_menu();
  return true;
}

bool
MainWindow::OnKeyDown(unsigned key_code)
{
  last_input = std::chrono::steady_clock::now();
  idle_redrawn = false;

  for (Widget *w : {floating_widget.get(), widget.get(), top_widget.get(),
                    bottom_widget.get()})
    if (w != nullptr && w->KeyPress(key_code))
      return true;

  return InputEvents::process_key(key_code) || SingleWindow::OnKeyDown(key_code);
}

void
MainWindow::OnPaint(Canvas &canvas)
{
  SingleWindow::OnPaint(canvas);
  PaintSeparators(canvas);
}

void
MainWindow::OnDialogsChanged() noexcept
{
  if (floating_widget) {
    ArrangeMap();
    UpdateGaugeVisibility();
  }
}

void
MainWindow::OnSafeAreaTimer() noexcept
{
  if (!map)
    return;

  const PixelRect client = GetClientRect();
  if (client != last_safe_area) {
    last_safe_area = client;
    ReinitialiseLayout();
  }
}

bool
MainWindow::IsPacedWhenIdle() const noexcept
{
  if (HasDialog())
    return false;
  const GlueMapWindow *map = GetMapIfActive();
  /* each warm-up paint asks for the next at once */
  return map != nullptr && !map->IsWarmingUp();
}

void
MainWindow::ShowFloatingGauge(std::unique_ptr<Widget> &slot, bool &visible,
                              unsigned kind, bool show,
                              const PixelRect &rc) noexcept
{
  if (!show || MainLayout::IsEmpty(rc)) {
    if (slot && visible)
      slot->Hide();
    visible = false;
    return;
  }

  try {
    if (!slot) {
      slot = create_floating_gauge(kind);
      if (!slot)
        return;
      slot->Initialise(*this, rc);
      slot->Prepare(*this, rc);
    }

    if (visible)
      slot->Move(rc);
    else {
      slot->Show(rc);
      /* a new window lies below its siblings: the gauge goes above the
         map, the menu buttons and the pop-up above the gauge */
      if (auto *w = dynamic_cast<WindowWidget *>(slot.get());
          w != nullptr && w->IsDefined() && !HasDialog()) {
        w->GetWindow().BringToTop();
        RestackFloatingWindows();
      }
    }
    visible = true;
  } catch (...) {
    /* a gauge that cannot be built stays away; the map goes on */
    slot.reset();
    visible = false;
  }
}

static unsigned
GaugeSize(const PixelRect &main) noexcept
{
  const auto &layout = InfoBoxManager::GetLayout();
  return MainLayout::GetGaugeSize(main, layout.control_width,
                                  layout.control_height);
}

void
MainWindow::UpdateGauges() noexcept
{
  if (!map)
    return;

  const MoreData &basic = GetUIBlackboard().Basic();
  const auto &traffic = basic.flarm.traffic;

  MainLayout::TrafficGaugeState s;
  s.force = force_traffic_gauge;
  s.enabled = GetUISettings().traffic.enable_gauge;
  s.have_traffic = !traffic.IsEmpty();
  s.blanked = GetUIState().screen_blanked;
  s.traffic_page = InputEvents::IsFlavour("Traffic");
  s.flarm_available = basic.flarm.IsDetected();
  s.alarm_level = basic.flarm.status.alarm_level;
  s.dialog_open = HasDialog();
  for (const auto &t : traffic)
    if (t.distance < 4000)
      s.near_target = true;

  const auto change = MainLayout::UpdateTrafficGauge(s, suppress_traffic_gauge);
  if (change == MainLayout::GaugeChange::KEEP)
    return;

  const PixelRect main = GetMainRect();
  const auto &layout = InfoBoxManager::GetLayout();
  const PixelRect rc =
    MainLayout::GetFlarmRect(GetUISettings().traffic.gauge_location,
                             layout.geometry, layout.landscape,
                             GetInfoBoxAreaRect(), main, GaugeSize(main));
  ShowFloatingGauge(traffic_gauge, traffic_gauge_visible, 1,
                    change == MainLayout::GaugeChange::SHOW, rc);
  if (traffic_gauge_visible)
    traffic_gauge->Move(rc);
}

void
MainWindow::PlaceVarioGauge() noexcept
{
  if (!vario.IsDefined())
    return;

  const PixelRect rc = InfoBoxManager::IsCreated()
    ? InfoBoxManager::GetLayout().vario : PixelRect{0, 0, 0, 0};
  if (full_screen || rc.right <= rc.left || rc.bottom <= rc.top) {
    /* no place: the gauge goes until a layout has one again */
    if (rc.right <= rc.left || rc.bottom <= rc.top)
      vario.Unprepare();
    else
      vario.Hide();
    return;
  }

  try {
    vario.Move(rc);
    vario.Show();
    /* the look may have been re-scaled for the same rectangle */
    if (auto *glue = dynamic_cast<GlueGaugeVario *>(vario.Get()))
      glue->UpdateLayout();
  } catch (...) {
    /* a gauge that cannot be built stays away; the InfoBoxes go on */
    vario.Unprepare();
  }
}

void
MainWindow::UpdateThermalAssistant() noexcept
{
  if (!map)
    return;

  const unsigned position = GetUISettings().thermal_assistant_position;
  const bool show = position != 0 && !HasDialog() &&
    MainLayout::IsThermalAssistantVisible(get_flight_mode(GetUIBlackboard()).circling,
                                          InputEvents::IsFlavour("TA"));
  const PixelRect main = GetMainRect();
  ShowFloatingGauge(thermal_assistant, thermal_assistant_visible, 2, show,
                    MainLayout::GetThermalAssistantRect(position,
                                                        GetInfoBoxAreaRect(),
                                                        main, GaugeSize(main)));
}

void
MainWindow::IdleRedraw(std::chrono::steady_clock::time_point now) noexcept
{
  auto *m = GetMapIfActive();
  if (m == nullptr)
    return;

  using std::chrono::milliseconds;
  const auto idle = now - last_input;
  if (idle < milliseconds{750}) {
    idle_redrawn = false;
    return;
  }

  if (idle < milliseconds{1500}) {
    m->Invalidate();
    return;
  }

  if (!idle_redrawn) {
    idle_redrawn = true;
    m->Invalidate();
  }
}

void
MainWindow::OnTimer()
{
  if (!first_tick_done) {
    /* the devices registered during start-up open now, once */
    first_tick_done = true;
    open_all_devices();
  }

  OnSafeAreaTimer();

  ProcessTimer();

  /* a new message counts as user activity: idle timers start again */
  if (popup && popup->Render())
    ResetUserIdle();

  if (InfoBoxManager::IsCreated())
    InfoBoxManager::UpdateAll();

  const auto now = std::chrono::steady_clock::now();
  IdleRedraw(now);

  UpdateGauges();
  UpdateThermalAssistant();

  /* a received task that waited behind a dialog */
  if (map != nullptr && !HasDialog() && HasPendingTask())
    PostTaskChangedNotification();

  CheckBattery(battery_warning_time, GetRealPowerSource(), now);
}
