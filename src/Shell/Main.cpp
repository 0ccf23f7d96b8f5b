#include "Main.hpp"
#include "WeatherGlue.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "GaugeInstall.hpp"
#include "CommandLine.hpp"
#include "Components.hpp"
#include "DialogHooks.hpp"
#include "Input/InputHooks.hpp"
#include "ExitAction.hpp"
#include "MainLoop.hpp"
#include "MainWindow.hpp"
#include "Startup.hpp"
#include "Foundation/OS/HeldLog.hpp"
#include "Version.hpp"
#include "OS/Priority.hpp"
#include "OS/Signals.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Foundation/Time/TimeZone.hpp"
#include "NetClient/Curl/Global.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "MovingMap/BaseMap/TileLayer.hpp"
#include "Forms/Install.hpp"
#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "DeviceDriver/Install.hpp"
#include "RecordingReplay/IgcMetaCache.hpp"
#include "InfoBoxes/AccessDialog.hpp"
#include "InfoBoxes/Arrange/InfoBoxOverlay.hpp"
#include "InfoBoxes/Hooks.hpp"
#include "InfoBoxes/InfoBoxFactory.hpp"
#include "InfoBoxes/InfoBoxPicker.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Pages.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "PopupMessage.hpp"
#include "ReplayDialogGlue.hpp"
#include "Forms/UIGlobals.hpp"
#include "Storage/StorageHooks.hpp"
#include "Storage/DataLayoutMigration.hpp"
#include "RecordingLogger/Logger.hpp"
#include "RecordingLogger/NMEALogger.hpp"
#include "Shell/Input/GestureSwipeRecognizer.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Controls/LogoView.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"
#include "Toolkit/Look/Look.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Device/Manager/MultipleDevicesSettingsPort.hpp"
#include "FlightDataBlackboard/ApplyExternalSettings.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "Shell/PageConfig/PageDialogs.hpp"
#include "Shell/QuickMenu/QuickMenu.hpp"
#include "Shell/RadioFrequencies.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Geodata/Hooks.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "GlideComputer/Hooks.hpp"
#include "GlideComputer/MergeThread.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapOverlayButton.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Shell/UIState.hpp"
#include "Shell/GaugeDialogHooks.hpp"
#include "Shell/Audio/Install.hpp"

#include <SDL_hints.h>

#include <clocale>
#include <cstdio>
#include <stdexcept>

void
PrintException(std::exception_ptr ep) noexcept
{
  try {
    std::rethrow_exception(ep);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    try {
      std::rethrow_if_nested(e);
    } catch (...) {
      try {
        std::rethrow_exception(std::current_exception());
      } catch (const std::exception &) {
        PrintException(std::current_exception());
      } catch (...) {
        std::fprintf(stderr, "Unrecognized nested exception\n");
      }
    }
  } catch (const char *s) {
    std::fprintf(stderr, "%s\n", s);
  } catch (...) {
    std::fprintf(stderr, "Unrecognized exception\n");
  }
}

/** Tears the I/O thread down at the end of a pass, on all paths. */
struct AsioThreadGuard {
  AsioThreadGuard() { InitialiseAsioThread(); }
  ~AsioThreadGuard() noexcept { DeinitialiseAsioThread(); }
};

/** The HTTP client on the I/O loop for one pass; drained before the I/O
    thread stops, on all paths. */
struct CurlGlobalGuard {
  CurlGlobalGuard() { CreateCurlGlobal(asio_thread->GetEventLoop()); }
  ~CurlGlobalGuard() noexcept { DrainCurl(); }
};

/** One pass of the restart loop; its exit code. */
static int
RunPass()
{
  auto &options = GetCommandLineOptions();

  /* a start that cannot open its window leaves no data folder behind:
     the log keeps its lines until the display is open */
  HoldProcessLog();
  struct HeldLog {
    bool display_open = false;
    ~HeldLog() noexcept {
      ReleaseProcessLog(display_open);
    }
  } held_log;

  /* 1, 2: the data path */
  if (options.data_path)
    SetSingleDataPath(Path{options.data_path->c_str()});
  InitialiseDataPath();

  /* 3: the command-line profile counts for the first pass only */
  if (options.profile_path) {
    Profile::SetFiles(options.profile_path->c_str());
    options.profile_path.reset();
  }

  /* 4, 5 */
  LoadSystemSettings();
  LogFormat("Starting {}", zeplor_full_version);

  int exit_code = 0;
  {
    /* 6: the display (the last one torn down) */
    UI::Display display;
    if (options.dpi_x > 0 && options.dpi_y > 0)
      display.ForceDPI(options.dpi_x, options.dpi_y);
    if (options.touch_mode != 0)
      display.SetTouchScreen(options.touch_mode == 1);

    /* a folder named on the command line is created when missing, and
       said so, so that a typo is seen */
    if (options.data_path) {
      const Path path{options.data_path->c_str()};
      if (!path.empty() && !Directory::Exists(path) && !File::Exists(path)) {
        Directory::CreateRecursive(path);
        if (Directory::Exists(path)) {
          std::fprintf(stderr, "Created data folder %s\n", path.c_str());
          std::fflush(stderr);
          LogFormat("Created data folder {}", path.c_str());
        }
      }
    }
    held_log.display_open = true;
    ReleaseProcessLog(true);

    /* 7 */
    SetCurrentThreadNice(UI_THREAD_NICE);

    /* 8: the I/O thread with the DNS channel */
    AsioThreadGuard asio;

    /* 9: the HTTP client on the I/O thread's loop */
    CurlGlobalGuard curl;

    /* 10-12: the PCM mixer over the SDL output, the resource player;
       the master volume reaches the mixer through its hook */
    AudioPass audio;

    /* 13 */
    try {
      if (Startup(display)) {
        if (auto *w = GetMainWindow())
          RunMainLoop(*w);
        exit_code = 0;
      } else {
        exit_code = IsStartupCancelled() ? 0 : 1;
      }
    } catch (...) {
      Shutdown();
      DeinitialiseDataPath();
      throw;
    }

    /* 14: the flight lists' background reader */
    GetIgcMetaCache().Cancel();

    /* 15 */
    Shutdown();

    /* 16 */
    DeinitialiseDataPath();

    /* 17: in reverse: audio, DrainCurl, the I/O thread, the display
       (the guards above) */
  }

  return exit_code;
}

int
RunRestartLoop()
{
  try {
    /* no forced close left over from an earlier run in this process:
       it would stop every script at once */
    ResetPassFlags();
    int exit_code;
    while (true) {
      exit_code = RunPass();

      /* 18 */
      if (!ConsumeRestartRequest())
        break;
      LogString("Restart");
      SetStartupCancelled(false);
      Profile::Clear();
      Profile::SetFiles(nullptr);
      ResetPassFlags();
      exit_code = 0;
    }
    return ResetExitAction(exit_code);
  } catch (...) {
    PrintException(std::current_exception());
    ResetExitAction(1);
    return 1;
  }
}

static MergeThread *
GetMergeThread() noexcept
{
  return backend_components != nullptr
    ? backend_components->merge_thread.get()
    : nullptr;
}

/** The back-end's hooks: each finds its object when called, so that
    they can be installed once before any pass. */
static void
InstallBackendHooks() noexcept
{
  InstallGauges();

  SettingsActions::GetDeviceSettingsPort.Install([]() -> DeviceSettingsPort * {
    return backend_components != nullptr
      ? backend_components->device_settings_port.get()
      : nullptr;
  });
  SettingsActions::PushComputerSettings.Install(PushComputerSettingsToBackend);
  SettingsActions::MarkComputerSettingsChanged.Install(MarkComputerSettingsDirty);
  RadioFrequencies::InstallHooks();
  InstallDialogHooks();
  InstallAudioHooks();

  get_active_waypoint.Install([]() -> WaypointPtr {
    if (backend_components == nullptr ||
        !backend_components->protected_task_manager)
      return nullptr;
    return backend_components->protected_task_manager->GetActiveWaypoint();
  });

  /* the worker threads reach the UI thread only through notifications */
  send_data_notify.Install([]{
    if (auto *w = GetMainWindow()) {
      w->SendGPSUpdate(false);
      w->SendCalculatedUpdate();
    }
  });
  vario_bar_notify.Install([](bool redraw){
    if (auto *w = GetMainWindow())
      w->SendGPSUpdate(redraw);
  });

  suspend_merge_thread.Install([]{
    if (auto *t = GetMergeThread(); t != nullptr && t->IsDefined())
      t->Suspend();
  });
  resume_merge_thread.Install([]{
    if (auto *t = GetMergeThread(); t != nullptr && t->IsDefined())
      t->Resume();
  });
  suspend_all_threads.Install(SuspendAllThreads);
  resume_all_threads.Install(ResumeAllThreads);

  register_devices.Install([]{
    if (backend_components == nullptr || !backend_components->devices)
      return false;
    auto &devices = *backend_components->devices;
    devices.Configure(GetDeviceConfigs());
    for (unsigned i = 0; i < MultipleDevices::COUNT; ++i)
      if (devices[i].GetConfig().IsAvailable())
        return true;
    return false;
  });
  open_all_devices.Install([]{
    if (backend_components != nullptr && backend_components->devices) {
      static PopupOperationEnvironment env;
      backend_components->devices->Open(env);
    }
  });
  close_all_devices.Install([]{
    if (backend_components != nullptr && backend_components->devices)
      backend_components->devices->Close();
  });

  /* the map's input reaches the input events and the simulator */
  map_process_gesture.Install([](std::string_view gesture) {
    return InputEvents::ProcessGesture(gesture);
  });
  map_gesture_bound.Install([](std::string_view gesture) {
    return InputEvents::IsGesture(gesture);
  });
  map_gesture_label.Install([](std::string_view gesture) {
    return InputEvents::GetGestureHint(gesture);
  });
  map_input_default_mode.Install([] { return InputEvents::IsDefaultMode(); });
  map_input_set_default_mode.Install([] {
    InputEvents::SetDefaultMode();
    InputEvents::RefreshInputMode();
  });
  map_set_orientation.Install([](bool circling, unsigned orientation) {
    MapSettings &settings = GetUISettings().map;
    (circling ? settings.circling_orientation : settings.cruise_orientation) =
      uint8_t(orientation);
    if (auto *w = GetMainWindow())
      w->FullRedraw();
  });
  map_store_scales.Install([](double cruise, double circling) {
    MapSettings &settings = GetUISettings().map;
    settings.cruise_scale = cruise;
    settings.circling_scale = circling;
  });
  map_disable_auto_zoom.Install([] {
    GetUISettings().map.auto_zoom_enabled = false;
  });
  is_touch_screen.Install([] {
    auto *w = GetMainWindow();
    return w != nullptr && w->GetDisplay().IsTouchScreen();
  });
  map_activate_for_pan.Install([](bool for_pan) -> GlueMapWindow * {
    auto *w = GetMainWindow();
    GlueMapWindow *map = w != nullptr ? w->GetMap() : nullptr;
    if (map == nullptr || (for_pan && map->IsPanning()))
      return nullptr;
    /* the map page in front */
    w->ActivateMap();
    return w->GetMap();
  });
  get_page_layout_override.Install([]() -> const PageLayout * {
    const PageLayout &special = GetUIState().pages.special_page;
    return special.valid ? &special : nullptr;
  });
  get_simulator_blackboard.Install([]() -> DeviceBlackboard * {
    return device_blackboard.get();
  });

  get_flight_mode.Install([](const UIBlackboard &blackboard) {
    const DerivedInfo &calculated = blackboard.Calculated();
    FlightModeFlags flags;
    flags.circling = calculated.circling.circling;
    flags.final_glide = calculated.task_stats.flight_mode_final_glide;
    return flags;
  });

  /* dialogs take the main window's looks once it has them */
  get_dialog_look.Install([]() -> const DialogLook & {
    if (auto *w = GetMainWindow(); w != nullptr && w->GetLook() != nullptr)
      return w->GetLook()->dialog;
    return GetDefaultDialogLook();
  });
  get_icon_look.Install([]() -> const IconLook & {
    if (auto *w = GetMainWindow(); w != nullptr && w->GetLook() != nullptr)
      return w->GetLook()->icon;
    return GetDefaultIconLook();
  });

  make_swipe_recognizer.Install([]() -> std::unique_ptr<SwipeRecognizer> {
    return std::make_unique<GestureSwipeRecognizer>();
  });

  logo_version_text.Install([]{ return std::string(zeplor_full_version); });
  Curl::user_agent_version.Install([]{ return zeplor_version; });
  BaseMap::user_agent.Install([]{ return zeplor_full_version; });
}

void
InstallProgramHooks() noexcept
{
  GetCommandLineTouchScreen() =
    CommandLineTouchScreen(GetCommandLineOptions().touch_mode);
  is_simulator_mode.Install([]{ return GetCommandLineOptions().simulator; });
  /* local time from a named zone works without the dialogs */
  InstallTimeZoneRules();

  /* dialogs and message boxes open over the main window */
  get_main_window.Install([]() -> UI::SingleWindow * { return GetMainWindow(); });
  /* the background download bar stands above the map */
  set_main_top_widget.Install([](std::unique_ptr<Widget> w) {
    MainWindow *main_window = GetMainWindow();
    if (main_window == nullptr)
      return false;
    const bool remove = w == nullptr;
    main_window->SetTopWidget(std::move(w));
    return remove || main_window->GetTopWidget() != nullptr;
  });
  get_main_top_widget.Install([]() -> const Widget * {
    const MainWindow *main_window = GetMainWindow();
    return main_window != nullptr ? main_window->GetTopWidget() : nullptr;
  });
  get_input_mode.Install([]() -> unsigned {
    return GetCommandLineOptions().touch_mode;
  });
  get_dialog_settings.Install([]() -> const DialogSettings & {
    return GetUISettings().dialog;
  });
  InstallFormsHooks();
  InstallWeatherHooks();

  /* the device slots find their drivers and the spectate port */
  InstallDeviceDriverHooks();
  confirm_restart.Install([](const char *text) { return ConfirmRestart(text); });
  announce_restart.Install([](const char *text) { AnnounceRestart(text); });

  /* backup and restore: the files being recorded, the type folders of
     an older layout, the flying state */
  get_files_being_written.Install([] {
    std::vector<AllocatedPath> paths;
    if (backend_components == nullptr)
      return paths;
    if (auto *nmea = backend_components->nmea_logger.get())
      if (auto path = nmea->GetPath(); !path.IsNull())
        paths.push_back(std::move(path));
    if (auto *igc = backend_components->igc_logger.get();
        igc != nullptr && igc->IsLoggerActive())
      if (auto path = igc->GetFilename(); !path.IsNull())
        paths.push_back(std::move(path));
    return paths;
  });
  guess_data_file_directory.Install([](Path file) {
    return GetMigrationTarget(file);
  });
  is_flying.Install([] {
    return GetUIBlackboard().Calculated().flight.flying;
  });

  /* the InfoBoxes read the UI settings and the page state */
  InfoBoxHooks::get_settings.Install([]() -> InfoBoxSettings & {
    return GetUISettings().info_boxes;
  });
  InfoBoxHooks::get_panel_in_effect.Install([] {
    return GetUIState().panel_index;
  });
  InfoBoxHooks::is_display_suppressed.Install([] {
    return GetUIState().screen_blanked;
  });
  InfoBoxHooks::get_profile.Install([]() -> ProfileMap * {
    return &Profile::GetMap();
  });
  InfoBoxHooks::get_ui_blackboard.Install([]() -> UIBlackboard & {
    return GetUIBlackboard();
  });
  InfoBoxHooks::get_computer_settings.Install([]() -> ComputerSettings & {
    return GetComputerSettings();
  });
  InfoBoxHooks::get_task_manager.Install([]() -> ProtectedTaskManager * {
    return backend_components != nullptr
      ? backend_components->protected_task_manager.get()
      : nullptr;
  });
  InfoBoxHooks::get_flight_statistics.Install([]() -> const FlightStatistics * {
    return backend_components != nullptr &&
      backend_components->glide_computer != nullptr
      ? &backend_components->glide_computer->GetFlightStatistics()
      : nullptr;
  });
  InfoBoxHooks::get_waypoints.Install([]() -> Waypoints * {
    return data_components != nullptr ? data_components->waypoints.get()
      : nullptr;
  });
  InfoBoxHooks::get_look.Install([]() -> const Look * {
    const auto *w = GetMainWindow();
    return w != nullptr ? w->GetLook() : nullptr;
  });
  InfoBoxHooks::get_airspaces.Install([]() -> const Airspaces * {
    return data_components != nullptr ? data_components->airspaces.get()
      : nullptr;
  });
  /* the InfoBox access dialog sits over the map it shrinks */
  InfoBoxHooks::get_map_area.Install([] {
    const auto *w = GetMainWindow();
    return w != nullptr ? w->GetMapRect() : PixelRect{0, 0, 0, 0};
  });
  InfoBoxHooks::get_map_view.Install(
    []() -> std::optional<InfoBoxHooks::MapView> {
      const auto *w = GetMainWindow();
      const GlueMapWindow *map = w != nullptr ? w->GetMap() : nullptr;
      if (map == nullptr)
        return std::nullopt;
      const ContainerWindow *parent = map->GetParent();
      return InfoBoxHooks::MapView{
        map->GetPosition(),
        parent != nullptr ? parent->GetClientRect() : map->GetPosition(),
        map->IsPanning()};
    });
  InfoBoxHooks::set_map_bottom_margin.Install([](int margin) {
    if (auto *w = GetMainWindow())
      if (GlueMapWindow *map = w->GetMap())
        map->SetBottomMargin(margin);
  });
  InfoBoxHooks::get_device_blackboard.Install([]() -> DeviceBlackboard * {
    return device_blackboard.get();
  });
  InfoBoxHooks::show_access_dialog.Install(dlgInfoBoxAccessShowModeless);
  InfoBoxHooks::relayout_main_window.Install([] {
    if (auto *w = GetMainWindow())
      w->ReinitialiseLayout();
  });
  InfoBoxHooks::open_arrange_overlay.Install(InfoBoxOverlay::OpenAt);
  InfoBoxHooks::close_arrange_overlay.Install(InfoBoxOverlay::Close);
  InfoBoxHooks::destroy_arrange_overlay.Install(InfoBoxOverlay::Destroy);
  InstallQuickMenu();
  InstallPageDialogs();
  InputEvents::InstallEventSeam("ArrangeInfoBoxes", [](std::string_view) {
    InfoBoxOverlay::Open();
  });
  InfoBoxHooks::pick_type.Install(
    [](const char *caption, unsigned current) -> std::optional<unsigned> {
      unsigned type = current;
      if (!InfoBoxPicker(caption, type))
        return std::nullopt;
      return type;
    });
  InfoBoxHooks::get_airspace_warnings.Install([] {
    return GetAirspaceWarnings();
  });
  InfoBoxHooks::get_power_status.Install([] {
    const PowerInfo info = GetRealPowerSource().Read();
    InfoBoxHooks::PowerStatus status;
    status.battery_percent = info.percent;
    status.external = info.source == PowerInfo::Source::BATTERY ? 1
      : info.source == PowerInfo::Source::MAINS ? 2 : 0;
    return status;
  });
  InfoBoxHooks::get_page_status.Install([] {
    const auto &pages = GetUISettings().pages;
    InfoBoxHooks::PageStatus status;
    status.index = GetUIState().pages.current_index;
    status.count = pages.n_pages;
    if (status.index < PageSettings::MAX_PAGES) {
      char title[sizeof(status.title)];
      MakePageTitle(pages.pages[status.index], title, sizeof(title), true,
                    GetUISettings().info_boxes);
      status.title = title;
    }
    return status;
  });
  /* the InfoBox clicks open the analysis dialog */
  InstallAnalysisDialog();
  InstallFlarmRangeDialogs();
  InstallReplayDialog();
  /* profiles keep the extended InfoBox types and their replacements */
  InfoBoxFactory::InstallProfileTypeResolver();

  /* before any other thread: status messages go to the pop-up while
     one exists, else to the log */
  StatusMessageTarget::InstallHook();

  /* keys, menus, queued events and the progress text */
  InputEvents::InstallHooks();


  InstallBackendHooks();
}

int
ZeplorMain(int argc, char **argv)
{
  /* before any thread: signals are ours to wait for, not SDL's */
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  BlockTerminationSignals();

  /* sorted lists follow the user's language; numbers stay in the C
     locale, their parsers never read it */
  std::setlocale(LC_COLLATE, "");

  {
    Args args;
    args.usage = usage_text;
    ArgsFromArgv(args, argc, argv);
    ParseCommandLine(args, GetCommandLineOptions());
  }

  InstallProgramHooks();

  StartTerminationSignalThread();
  const int code = RunRestartLoop();
  StopTerminationSignalThread();
  return code;
}
