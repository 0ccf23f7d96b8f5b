#include "Startup.hpp"
#include "CommandLine.hpp"
#include "Components.hpp"
#include "DivAre.hpp"
#include "EdlGlue.hpp"
#include "RadarGlue.hpp"
#include "SkySightGlue.hpp"
#include "ExitAction.hpp"
#include "BackendAccess.hpp"
#include "MainTimer.hpp"
#include "MainWindow.hpp"
#include "Storage/DataLayoutMigration.hpp"
#include "Pages.hpp"
#include "WeatherGlue.hpp"
#include "XCThermGlue.hpp"
#include "WeatherForecasts/XCTherm/XCThermControls.hpp"
#include "WeatherStationGlue.hpp"
#include "Weather/NOAA/NOAAStore.hpp"
#include "StartupDialogs/SimulatorPrompt.hpp"
#include "StartupDialogs/StartupDialog.hpp"
#include "OS/Priority.hpp"
#include "OS/Signals.hpp"
#include "Device/Config/DeviceConfigProfile.hpp"
#include "Device/Config/DevicePortsFile.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/Profile/PlaneFile.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Device/FLARM/FlarmColors.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/Look.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "Geodata/Waypoint/WaypointGlue.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Canvas/GLCapabilities.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"
#include "Device/Descriptor/PortServices.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Device/Manager/MultipleDevicesSettingsPort.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Language.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Foundation/Units/Units.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Input/InputEvents.hpp"
#include "OnlineServices.hpp"
#include "Storage/Download/BackgroundDownloadProgress.hpp"
#include "Storage/Download/DownloadManager.hpp"
#include "Storage/FileManager/DownloadFilePicker.hpp"
#include "Storage/FileManager/ManagedFileListWidget.hpp"
#include "Forms/List/FilePicker.hpp"
#include "Input/EventSeams.hpp"
#include "OnlineServiceGlue.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "NetClient/Curl/Global.hpp"
#include "MovingMap/BaseMap/TileLayer.hpp"
#include "NetTracking/TrackingGlue.hpp"
#include "LuaHooks.hpp"
#include "NOTAMHooks.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Input/MenuBar.hpp"
#include "Forms/Info/QuickGuideDialog.hpp"
#include "Geodata/Waypoint/HomeGlue.hpp"
#include "Geodata/Waypoint/WaypointDetails.hpp"
#include "GlideComputer/CalculationThread.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "GlideComputer/GlideComputerTaskEvents.hpp"
#include "GlideComputer/MergeThread.hpp"
#include "GlideComputer/Monitors/AllMonitors.hpp"
#include "GlideComputer/Monitors/GlideComputerEvents.hpp"
#include "Device/FLARM/FlarmRangeFile.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/CloudThermals.hpp"
#include "RecordingReplay/Replay.hpp"
#include "RecordingLogger/FlightLogger.hpp"
#include "RecordingLogbook/GlueLogbook.hpp"
#include "RecordingLogbook/GlueRecorderDownload.hpp"
#include "RecordingLogbook/LogbookFile.hpp"
#include "LogbookGlue.hpp"
#include "DeviceDriver/FlightDownload.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "RecordingLogger/Logger.hpp"
#include "RecordingLogger/NMEALogger.hpp"
#include "Device/Job/Declaration.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"
#include "FlightData/ToAircraftState.hpp"
#include "Task/File/DefaultTask.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "Task/Route/RoutePlannerGlue.hpp"

#include "Shell/Audio/AudioVario.hpp"
#include "Shell/Audio/PCMMixer.hpp"
#include "Storage/OS/MountTable.hpp"
#include "Storage/StorageManager.hpp"

#include "Toolkit/Window/Notify.hpp"

#include <SDL_video.h>

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>

static bool startup_cancelled = false;
static bool have_devices = false;

/* the welcome pages and the guide, run from the event loop once start-up
   has returned */
static std::unique_ptr<UI::Notify> welcome_notify;
static bool previous_run_in_flight = false;

bool
HaveDevices() noexcept
{
  return have_devices;
}

bool
IsStartupCancelled() noexcept
{
  return startup_cancelled;
}

void
SetStartupCancelled(bool value) noexcept
{
  startup_cancelled = value;
}

/** Tells the pilot once that the default task was not loaded and where
    the file went: the task he sees is empty, his file is not. */
static void
ShowDefaultTaskProblem(const DefaultTaskProblem &problem) noexcept
try {
  if (!problem.losses.empty()) {
    /* the first loss, and how many more: the log has them all */
    std::string lost = problem.losses.front();
    if (problem.losses.size() > 1)
      lost = fmt::format(fmt::runtime(TranslateText("{} and {} more")), lost,
                         problem.losses.size() - 1);
    const std::string text = problem.kept_as.IsNull()
      ? fmt::format(fmt::runtime(TranslateText("The default task was read in part: {}; it is not saved over")),
                    lost)
      : fmt::format(fmt::runtime(TranslateText("The default task was read in part: {}; kept as {}")),
                    lost, problem.kept_as.GetBase().ToStringView());
    AddStatusMessage(text.c_str());
    return;
  }

  const std::string text = problem.kept_as.IsNull()
    ? fmt::format(fmt::runtime(TranslateText("The default task could not be read: {}; it is not saved over")),
                  problem.error)
    : fmt::format(fmt::runtime(TranslateText("The default task could not be read: {}; kept as {}")),
                  problem.error, problem.kept_as.GetBase().ToStringView());
  AddStatusMessage(text.c_str());
} catch (...) {
  LogError(std::current_exception());
}

/** Whether the start may go on to @p phase; a termination signal or the
    test hook stop it there (counted as a cancel: exit code 0). */
static bool
Continue(StartupPhase phase) noexcept
{
  if (IsTerminationRequested() || !startup_step_hook(phase)) {
    startup_cancelled = true;
    return false;
  }
  return true;
}

/** Where a run notes that it ended in the air (quit, restart or a
    termination signal while flying). */
static AllocatedPath
RunEndNotePath() noexcept
{
  return AllocatedPath::Build(LocalPath("logs"), "run-end");
}

/** Whether the flight state or the latest fix says the glider flies. */
static bool
IsFlyingNow() noexcept
{
  const auto &ui = GetUIBlackboard();
  if (ui.Calculated().flight.flying)
    return true;

  const NMEAInfo &basic = ui.Basic();
  const GlidePolar &polar = GetComputerSettings().polar.glide_polar_task;
  const double takeoff_speed = polar.IsValid() ? polar.GetVTakeoff() : 10;
  return basic.location_available &&
    ((basic.ground_speed_available && basic.ground_speed > takeoff_speed) ||
     (basic.airspeed_available && basic.indicated_airspeed > takeoff_speed));
}

/**
 * Whether the run before this one ended in the air, as its own note at
 * the end (in this process or an earlier one), the flight log (a
 * take-off without its landing) or the IGC logger (a file cut off while
 * recording) tells.  Logs which one said so.
 */
static bool
PreviousRunEndedInFlight() noexcept
{
  const std::int64_t now = std::time(nullptr);
  if (RunEndNoteSaysInFlight(RunEndNotePath(), now)) {
    LogString("The last run ended in flight: no welcome dialog");
    return true;
  }
  if (FlightLogEndsInFlight(AllocatedPath::Build(LocalPath("logs"), "flights.log"),
                            now)) {
    LogString("The last run ended in flight (flight log): no welcome dialog");
    return true;
  }
  if (RecordingEndsInFlight(LocalPath("igc"), now)) {
    LogString("The last run ended in flight (IGC file): no welcome dialog");
    return true;
  }
  return false;
}

/** Times one data file's load for the benchmark hook. */
template<typename F>
static void
TimedStep(const char *name, F &&f)
{
  const auto start = std::chrono::steady_clock::now();
  f();
  const std::chrono::duration<double, std::milli> ms =
    std::chrono::steady_clock::now() - start;
  startup_step_timing(name, ms.count());
}

static PixelSize
ComputeWindowSize(const UI::Display &display) noexcept
{
  const auto &o = GetCommandLineOptions();
  /* the window manager draws the frame: no frame or caption here */
  const PixelSize dpi = display.GetDPI();
  unsigned width = o.width * dpi.width / 96;
  unsigned height = o.height * dpi.height / 96;

  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
    width = std::min(width, unsigned(bounds.w));
    height = std::min(height, unsigned(bounds.h));
  }
  return {width, height};
}

static void
LogDisplay(const MainWindow &window, const UI::Display &display)
{
  const PixelSize size = window.GetSize();
  const auto &o = GetCommandLineOptions();
  const PixelSize dpi = o.dpi_x > 0 && o.dpi_y > 0
    ? PixelSize{o.dpi_x, o.dpi_y}
    : display.GetDPI();
  LogFormat("Display: {}x{} dpi={},{} vdpi={} size={:.2f}x{:.2f}in small_screen={}",
            size.width, size.height, dpi.width, dpi.height,
            Layout::font_dpi,
            dpi.width > 0 ? double(size.width) / dpi.width : 0.,
            dpi.height > 0 ? double(size.height) / dpi.height : 0.,
            Layout::small_screen);
}

static void
LogDeviceCapabilities()
{
  const auto touch = GetCommandLineOptions().touch_mode;
  auto yes_no = [](bool b) { return b ? "yes" : "no"; };
  LogFormat("Device capabilities: HasIOIOLib()={}", "no");
  if (touch == 1)
    LogString("Touch input mode: forced on (see command line)");
  else if (touch == 2)
    LogString("Touch input mode: forced off (command line, or no touch screen on the OpenVario)");
  LogFormat("Device capabilities: HasPointer()={}", "yes");
  LogFormat("Device capabilities: HasKeyboard()={}", "yes");
  LogFormat("Device capabilities: HasTouchScreen()={}", yes_no(touch == 1));
  LogFormat("Device capabilities: HasCursorKeys()={}", "yes");
  LogFormat("Device capabilities: HasColors()={}", "yes");
  LogFormat("Device capabilities: HasEPaper()={}", yes_no(HasEPaper()));
  LogFormat("Device capabilities: IsDithered()={}", "no");
  if (const unsigned khz = GetCPUMaxFrequency(); khz > 0)
    LogFormat("Device capabilities: max_cpu_freq={} kHz", khz);
  else
    LogString("Device capabilities: max_cpu_freq=unknown");
  LogFormat("Device capabilities: IsSlowCPU()={}", yes_no(IsSlowCPU()));
}

/** The download manager and the file manager's seams. */
static void
StartDownloadManager()
{
  /* the download manager's thread, for the online services */
  Net::DownloadManager::Initialise();
  InputEvents::InstallEventSeam("FileManager", [](std::string_view) {
    ShowFileManager();
  });
  show_download_file_picker.Install([](FileType type) {
    return ShowDownloadFilePicker(type, nullptr);
  });
}

/** The main window on @p display, with its looks and fonts; false
    when it could not be created or the start stops. */
static bool
CreateMainWindow(UI::Display &display)
{
  if (!Continue(StartupPhase::MAIN_WINDOW))
    return false;
  auto *main_window = new MainWindow(display);
  SetMainWindow(main_window);

  /* its size and the top-level window */
  {
    TopWindowStyle style;
    if (GetCommandLineOptions().full_screen)
      style.FullScreen();
    style.Resizable();
    main_window->Create("Zeplor", ComputeWindowSize(display), style);
  }
  if (main_window->GetSize().width == 0)
    return false;

  {
    const auto &c = OpenGL::capabilities;
    LogFormat("OpenGL: mda={} npot={} stencil={:#x}",
              c.multi_draw_elements != nullptr, true,
              unsigned(c.stencil_format));
  }

  /* the touch choice of the command line is read by SetDefaults() */
  GetUISettings().SetDefaults();

  main_window->Initialise();

  /* the start-up dialogs come before the profile that names the language:
     they speak the system's language until LoadInputEvents() loads the
     profile's */
  AutoDetectLanguage();
  return true;
}

/** Fly or simulator, when the pilot is to be asked. */
static bool
AskStartMode(MainWindow &main_window)
{
  if (!Continue(StartupPhase::START_MODE))
    return false;
  if (auto &o = GetCommandLineOptions();
      (o.ask_start_mode || GetSystemSettings().zeplor_behaviour) &&
      !o.start_mode_given) {
    switch (SimulatorPromptResult(
              dlgSimulatorPromptShowModal(main_window,
                                          main_window.GetLook()->dialog))) {
    case SimulatorPromptResult::FLY:
      o.simulator = false;
      break;

    case SimulatorPromptResult::SIMULATOR:
      o.simulator = true;
      break;

    case SimulatorPromptResult::QUIT:
      startup_cancelled = true;
      return false;
    }
  }
  return true;
}

/** The defaults, the data folder's layout, then the profile the pilot
    chose, with the settings it holds. */
static bool
LoadProfile(MainWindow &main_window)
{
  /* defaults before the profile */
  if (!Continue(StartupPhase::SETTINGS_DEFAULTS))
    return false;
  SetDeviceConfigDefaults(GetDeviceConfigs());
  GetComputerSettings().SetDefaults();

  if (!Continue(StartupPhase::DATA_LAYOUT))
    return false;
  MigrateDataLayout(GetPrimaryDataPath());

  if (!Continue(StartupPhase::PROFILE))
    return false;
  if (!(GetSystemSettings().zeplor_behaviour &&
        !Profile::GetCurrentPath().IsNull()) &&
      !ShowStartupDialog(main_window, main_window.GetLook()->dialog)) {
    LogString("LoadProfile: the startup dialog was cancelled");
    startup_cancelled = true;
    return false;
  }

  Profile::LoadCurrent();
  load_device_config.Install([](const ProfileMap &map) {
    LoadDeviceConfigs(map, GetDeviceConfigs());
  });
  LoadAllSettings(Profile::GetMap(), GetComputerSettings(), GetUISettings());
  LoadDevicePorts(GetDeviceConfigs());
  Units::SetUserUnits(GetUISettings().units);
  SetUserCoordinateFormat(CoordinateFormat(GetUISettings().coordinate_format));
  SetDisplayMode(GetUISettings().display.display_type);
  main_window.Initialise();
  return true;
}

/** The data folder, the display's orientation and the window's
    configured parts. */
static bool
ConfigureDisplay(MainWindow &main_window, const UI::Display &display)
{
  if (!Continue(StartupPhase::DATA_FOLDER))
    return false;
  {
    std::error_code ec;
    std::filesystem::create_directories(GetPrimaryDataPath().c_str(), ec);
  }

  /* display orientation; rotating always succeeds here */
  if (const unsigned o = GetUISettings().display.orientation;
      o != unsigned(ScreenOrientation::DEFAULT) &&
      o <= unsigned(ScreenOrientation::REVERSE_LANDSCAPE)) {
    main_window.SetDisplayOrientation(ScreenOrientation(o));
    LogString("Display rotated");
    main_window.Initialise();
    DeleteGlobalPopupWindow();
  }

  LogDisplay(main_window, display);
  LogDeviceCapabilities();

  main_window.InitialiseConfigured();
  /* the log may have nowhere to go: say so where the pilot looks */
  if (const auto problem = CheckDataPath())
    AddStatusMessage(problem->c_str());
  return true;
}

/** The empty records of this pass and the storage manager. */
static void
CreateComponents(MainWindow &main_window)
{
  primary_data_path_copy = AllocatedPath(GetPrimaryDataPath());
  data_components = new DataComponents();
  data_components->airspaces = std::make_unique<Airspaces>();
  data_components->waypoints = std::make_unique<Waypoints>();
  backend_components = new BackendComponents();

  /* the storage manager lists the volumes and follows their mounts;
     its worker tells the main window, which hands the changes to the
     listeners on this thread */
  if (const char *roots = Profile::Get("StorageMountRoots"))
    GetMountTableConfig().roots = ParseMountRoots(roots);
  try {
    backend_components->storage_manager = std::make_unique<StorageManager>(
      [&main_window]{ main_window.SendStorageNotification(); });
    SetStorageManager(backend_components->storage_manager.get());
    backend_components->storage_manager->Start();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to start the storage manager");
  }
  main_window.InitialiseStorage();
}

/** The profile's language, then the input events. */
static void
LoadInputEvents()
{
  LoadLanguage();

  LogString("Loading input events file");
  InputEvents::Reset();
  try {
    InputEvents::LoadFiles();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to load input events");
  }
}

static void
CreateLoggersAndDevices()
{
  /* the IGC and NMEA loggers, then the device manager over the I/O
     thread's loop and resolver, handing it the NMEA logger */
  {
    auto &b = *backend_components;
    b.igc_logger = std::make_unique<Logger>();
    b.igc_logger->SetSimulatorMode(GetCommandLineOptions().simulator);
    b.igc_logger->SetDevices({
      [] () -> std::optional<unsigned> {
        const std::lock_guard lock{device_blackboard->mutex};
        for (unsigned i = 0; i < Logger::MAX_DEVICES; ++i) {
          const NMEAInfo &state = device_blackboard->RealState(i);
          if (state.alive && state.location_available)
            return i;
        }
        return std::nullopt;
      },
      [] (unsigned i) -> std::string {
        const DeviceConfig &config = GetDeviceConfigs()[i];
        return config.UsesDriver() ? config.driver_name.c_str() : "Unknown";
      },
    });
    b.logger_timer = std::make_unique<LoggerTimer>(*b.igc_logger);
    b.nmea_logger = std::make_unique<NMEALogger>();
  }
  if (asio_thread != nullptr && global_cares_channel != nullptr) {
    backend_components->port_services =
      std::make_unique<EventLoopPortServices>(asio_thread->GetEventLoop(),
                                              *global_cares_channel);
    backend_components->devices =
      std::make_unique<MultipleDevices>(*device_blackboard,
                                        backend_components->nmea_logger.get(),
                                        *backend_components->port_services);
    static PopupOperationEnvironment settings_env;
    backend_components->device_settings_port =
      std::make_unique<MultipleDevicesSettingsPort>(*backend_components->devices,
                                                    settings_env);
  }
}

static void
CreateTaskManager()
{
  {
    auto &b = *backend_components;
    b.task_events = std::make_unique<GlideComputerTaskEvents>();
    b.task_manager =
      std::make_unique<TaskManager>(GetComputerSettings().task,
                                    *data_components->waypoints);
    b.task_manager->SetTaskEvents(*b.task_events);
    b.task_manager->Reset();
    b.protected_task_manager =
      std::make_unique<ProtectedTaskManager>(*b.task_manager,
                                             GetComputerSettings().task);
  }
}

/** The terrain, the glide computer with the logger's seams, the FLARM
    range and the replay. */
static bool
CreateGlideComputer(MainWindow &main_window)
{
  /* the terrain loads in the background */
  if (!Continue(StartupPhase::TERRAIN))
    return false;
  main_window.LoadTerrain();

  {
    auto &b = *backend_components;
    b.route_glue = std::make_unique<RoutePlannerGlue>();
    b.route_planner =
      std::make_unique<ProtectedRoutePlanner>(*b.route_glue,
                                              *data_components->airspaces);
    b.protected_task_manager->SetRoutePlanner(b.route_planner.get());

    b.glide_computer =
      std::make_unique<GlideComputer>(GetComputerSettings(),
                                      data_components->waypoints.get(),
                                      data_components->terrain.get(),
                                      b.protected_task_manager.get(),
                                      b.route_planner.get());
    b.task_events->SetGlideComputer(b.glide_computer.get());

    /* the IGC logger's seams in the glide computer: the tick runs on the
       merge thread, once a fix; the task start and the fast ticks on the
       calculation thread */
    LoggerTimer &timer = *b.logger_timer;
    Logger &logger = *b.igc_logger;
    logger_tick.Install([&timer](const MoreData &basic,
                                 const DerivedInfo &calculated,
                                 const ComputerSettings &settings) {
      timer.Tick(basic, calculated, settings.logger);
    });
    logger_start_task.Install([&logger](const MoreData &basic) {
      logger.LogStartEvent(basic);
    });
    logger_fast_ticks.Install([&timer] { timer.FastTicks(); });

    /* the log book after a download, and the automatic download */
    update_logbook.Install([] {
      if (GetComputerSettings().logger.enable_flight_logger)
        UpdateLogbookFromFiles();
    });
    run_automatic_flight_download.Install([](DeviceDescriptor &device,
                                             unsigned recorder,
                                             OperationEnvironment &) {
      const LoggerSettings &logger = GetComputerSettings().logger;
      return AutoDownloadFlight(device, recorder == 0 ? logger.recorder1.c_str()
                                : logger.recorder2.c_str());
    });
    logger_reset.Install([&timer] { timer.Reset(); });

    b.glide_computer->ResetFlight(true);
  }

  /* the FLARM range estimate of earlier flights */
  ReadFlarmRangeFile(backend_components->glide_computer->GetFlarmRangeStore(),
                     LocalPath("flarm-range.txt"));

  /* the replay, which clears the IGC logger's buffer */
  {
    auto &b = *backend_components;
    b.replay = std::make_unique<Replay>(*device_blackboard,
                                        b.protected_task_manager.get());
    b.replay->SetLogger(b.igc_logger.get());
    b.replay->SetStartCallback([]{
      /* a replay that a live GPS ends at once must not wipe the flight
         in progress */
      if (ReplayGivesWayToGPS())
        return;
      if (auto *t = backend_components->calculation_thread.get())
        t->ResetFlight();
    });
    b.replay->SetPlayRestCallback([]{
      if (auto *w = GetMainWindow()) {
        w->SendGPSUpdate();
        w->SendCalculatedUpdate();
        w->FullRedraw();
      }
    });
  }
  return true;
}

static bool
AcceptDisclaimer()
{
  /* the safety disclaimer of a first start; one that is not accepted
     ends the program.  The welcome pages and the guide follow after
     start-up, so that no instrument, warning or logger waits for them */
  if (!Continue(StartupPhase::DISCLAIMER))
    return false;
  if (!dlgQuickGuideShowModal(false, WelcomeScope::DISCLAIMER)) {
    LogString("Safety disclaimer not accepted");
    startup_cancelled = true;
    return false;
  }
  /* asked before this run's own devices and loggers write anything */
  previous_run_in_flight = PreviousRunEndedInFlight();
  return true;
}

static void
ApplyGlidePolar()
{
  /* the glide polar from the settings, then the active plane on it */
  {
    ComputerSettings &settings = GetComputerSettings();
    GlidePolar &polar = settings.polar.glide_polar_task;
    settings.polar.ApplyBugs();
    polar.Update();
    PlaneFile::LoadFromProfile(settings.plane, Profile::GetMap());
    PlaneFile::ApplyToSettings(settings.plane, settings, polar);
    backend_components->protected_task_manager->SetGlidePolar(polar);
  }
}

/** Topography, waypoints and airfield details, home, and one merge. */
static bool
LoadDataFiles()
{
  NullOperationEnvironment env;

  if (!Continue(StartupPhase::TOPOGRAPHY))
    return false;
  data_components->topography = std::make_unique<TopographyStore>();
  LogString("Loading topography");
  TimedStep("topography", [&]{
    try {
      data_components->topography->Load();
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "Failed to load topography");
    }
  });

  if (!Continue(StartupPhase::WAYPOINTS))
    return false;
  LogString("Loading waypoints");
  TimedStep("waypoints", [&]{
    LoadWaypoints(*data_components->waypoints,
                  data_components->terrain.get(), env);
  });

  /* airfield details */
  try {
    ReadWaypointDetails(*data_components->waypoints, env);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to read airfield details");
  }

  /* home and the start location */
  {
    HomeSettings home = HomeSettings::From(GetComputerSettings());
    SetHome(*data_components->waypoints, home, false);
    home.CopyTo(GetComputerSettings());
    SetStartupLocation(*device_blackboard, home,
                       data_components->terrain.get());
  }

  /* one merge, copied to the UI */
  {
    const std::lock_guard lock{device_blackboard->mutex};
    device_blackboard->Merge();
    GetUIBlackboard().SetBasic() = device_blackboard->Basic();
  }
  return true;
}

static void
StartOverlays()
{
  /* RASP and SkySight, the weather overlays */
  StartWeatherOverlays();
  StartSkySight(global_curl);
  RegisterEdlOverlay();
  RegisterRadarOverlay();
  RegisterXCThermOverlay();
  XCTherm::RegisterXCThermFrame();
}

static bool
LoadAirspaces()
{
  NullOperationEnvironment env;

  if (!Continue(StartupPhase::AIRSPACES))
    return false;
  TimedStep("airspaces", [&]{
    ReadAirspace(*data_components->airspaces, GetComputerSettings().pressure,
                 env);
  });
  if (data_components->terrain)
    data_components->airspaces->SetGroundLevels(*data_components->terrain);

  /* the airspace warnings, reset for the aircraft's state */
  backend_components->glide_computer
    ->CreateAirspaceWarnings(*data_components->airspaces);
  if (auto *warnings = backend_components->glide_computer->GetAirspaceWarnings()) {
    ProtectedAirspaceWarningManager::ExclusiveLease lease(*warnings);
    lease->Reset(ToAircraftState(GetUIBlackboard().Basic(),
                                 GetUIBlackboard().Calculated()));
  }
  return true;
}

static void
StartSound()
{
  SetMasterVolume(GetUISettings().sound.master_volume);
  InitialiseAudioVario();
  ApplyVarioSoundSettings(GetUISettings().vario_sound);
}

static bool
StartDevices()
{
  /* the DivAre devices' ports */
  ApplyDivAreDiscovery(GetDeviceConfigs(),
                       [](std::uint16_t v, std::uint16_t p)
                         -> std::optional<std::string> {
                         if (auto port = DivAre::FindPort(v, p))
                           return std::move(port->name);
                         return std::nullopt;
                       });

  /* register the devices; the first timer tick opens them */
  if (!Continue(StartupPhase::DEVICES))
    return false;
  have_devices = register_devices();
  if (have_devices)
    show_progress_text(TranslateText("Starting devices"));
  return true;
}

static void
ConnectMap(MainWindow &main_window)
{
  if (auto *map = main_window.GetMap()) {
    map->SetGlideComputer(backend_components->glide_computer.get());
    map->SetAirspaces(data_components->airspaces.get());
    map->SetWaypoints(data_components->waypoints.get());
    map->SetTask(backend_components->protected_task_manager.get());
    map->SetRoutePlanner(backend_components->route_planner.get());
    map->SetTopography(data_components->topography.get());
    map->SetTerrain(data_components->terrain.get());
    map->SetNOAAStore(GetNOAAStore());
    /* the street-map tiles, when the HTTP client runs */
    if (global_curl != nullptr) {
      try {
        const char *server = Profile::Get("BaseMapTileServer");
        map->SetBaseMap(std::make_unique<BaseMap::TileLayer>(
          MakeOsmTileSource(server != nullptr && *server != 0
                              ? server : kDefaultTileServer),
          *global_curl, [map]{ map->InvalidateSoon(); }));
      } catch (...) {
        LogError(std::current_exception());
      }
    }
    const auto &home = GetComputerSettings();
    if (home.home_location_available)
      map->SetLocation(home.home_location);
    else if (GetUIBlackboard().Basic().location_available)
      map->SetLocation(GetUIBlackboard().Basic().location);
    map->WarmUp();
  }
}

static void
ShowFirstPage(MainWindow &main_window)
{
  /* the InfoBoxes are shown through the first page */
  {
    UIState &state = GetUIState();
    state.pages.current_index = 0;
    state.pages.special_page.SetUndefined();
    PageActions::Update(state, GetUISettings().pages, main_window);
  }
}

static void
CreateWorkerThreads()
{
  /* not started yet */
  {
    auto &b = *backend_components;
    {
      const std::lock_guard lock{device_blackboard->mutex};
      device_blackboard->ReadComputerSettings(GetComputerSettings());
    }
    b.merge_thread = std::make_unique<MergeThread>(*device_blackboard,
                                                   b.devices.get(),
                                                   &b.glide_computer->GetTraceRecorder());
    b.merge_thread->MergeWithoutLock();
    GetUIBlackboard().SetBasic() = device_blackboard->Basic();

    b.glide_computer->settings = GetComputerSettings();
    b.glide_computer->basic = device_blackboard->Basic();
    b.glide_computer->ProcessGPS();
    GetUIBlackboard().SetCalculated() = b.glide_computer->calculated;

    b.calculation_thread =
      std::make_unique<CalculationThread>(*device_blackboard,
                                          *b.glide_computer);
    b.calculation_thread->SetComputerSettings(GetComputerSettings());
    b.merge_thread->SetCalculationThread(b.calculation_thread.get());
  }
}

static void
CreateMonitorsAndLoggers()
{
  /* glide-computer events and the monitors on the UI blackboard */
  {
    auto &b = *backend_components;
    b.glide_computer_events = std::make_unique<GlideComputerEvents>();
    GetUIBlackboard().AddListener(*b.glide_computer_events);
    b.all_monitors = std::make_unique<AllMonitors>(GetUIBlackboard(),
                                                   b.protected_task_manager.get());
  }

  /* the EDL listener; it attaches to its download glue once the
     online services exist */
  InstallEdlListener();

  /* the flight log, only for real flights */
  if (GetComputerSettings().logger.enable_flight_logger &&
      !GetCommandLineOptions().simulator) {
    try {
      backend_components->flight_logger =
        std::make_unique<GlueFlightLogger>(GetUIBlackboard(),
                                           AllocatedPath::Build(CreateLocalDirectory("logs"), "flights.log"));
    } catch (...) {
      LogError(std::current_exception());
    }

    /* the live log book */
    backend_components->logbook =
      std::make_unique<GlueLogbook>(GetUIBlackboard(),
                                    data_components->waypoints.get(),
                                    backend_components->igc_logger.get(),
                                    GetLogbookPath());
  }

  /* the download of the recorders' flights after the landing */
  if (!GetCommandLineOptions().simulator)
    backend_components->recorder_download =
      std::make_unique<GlueRecorderDownload>(GetUIBlackboard(),
                                             backend_components->devices.get());

  /* the NMEA log from the start when so configured */
  if (GetComputerSettings().logger.enable_nmea_logger)
    backend_components->nmea_logger->Enable();
}

static bool
FocusWindow(MainWindow &main_window)
{
  if (!Continue(StartupPhase::PROGRAM_STARTED))
    return false;
  LogString("ProgramStarted");
  main_window.SetFocus();
  return true;
}

static void
StartOnlineServices()
{
  /* the merge thread imports the online traffic from here on */
  if (asio_thread != nullptr && global_cares_channel != nullptr) {
    try {
      backend_components->online_services =
        CreateOnlineServiceGlue(asio_thread->GetEventLoop(), global_curl,
                                *global_cares_channel,
                                GetComputerSettings().tracking,
                                GetTrackingServers(),
                                GetComputerSettings().airspace.notam);
      if (TrackingGlue *tracking = GetTrackingGlue())
        tracking_import_traffic.Install([tracking](TrafficList &traffic,
                                                   const NMEAInfo &basic) {
          tracking->ImportTraffic(traffic, basic);
        });

      /* loaded NOTAMs replace the NOTAM airspaces; the ground under
         them is taken when terrain is there */
      if (NOTAMGlue *notam = GetNOTAMGlue())
        notam->SetAirspaces(data_components->airspaces.get(),
                            [](Airspaces &airspaces) {
                              if (data_components->terrain)
                                airspaces.SetGroundLevels(*data_components->terrain);
                            });

      AttachEdlListener();
      AttachRadarOverlay();
      AttachXCThermOverlay();

      /* the pilot hears of finished loads from now on */
      if (NOTAMGlue *notam = GetNOTAMGlue())
        attach_notam_messages(*notam);

      /* the map lists the cloud's thermals while they are shown */
      get_cloud_thermals.Install([] {
        std::vector<ThermalSource> result;
        const TrackingGlue *tracking = GetTrackingGlue();
        if (tracking == nullptr ||
            !GetComputerSettings().tracking.cloud.show_thermals)
          return result;
        for (const auto &t : tracking->GetThermals())
          result.push_back({t.bottom.location, 0, t.lift, 0});
        return result;
      });
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "Failed to start the online services");
    }
  }
}

static void
StartWorkerThreads()
{
  /* below normal priority */
  program_started = true;
  try {
    auto &b = *backend_components;
    device_blackboard->SetMergeThread(b.merge_thread.get());
    b.merge_thread->Start();
    b.calculation_thread->Start();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to start the worker threads");
  }
}

static void
RunInitScript()
{
  /* "init.lua" of the data folder's "lua" folder; a failing script is
     logged and start-up goes on */
  {
    const auto init = AllocatedPath::Build(
      MakeLocalPath(GetFileTypeSubdirectory(FileType::LUA)), "init.lua");
    std::error_code ec;
    if (std::filesystem::is_regular_file(init.c_str(), ec)) {
      try {
        LuaHooks::start_file(init.c_str());
      } catch (...) {
        LogErrorWithMessage(std::current_exception(), "Lua init script failed");
      }
    }
  }
}

static void
QueueStartupEvent()
{
  InputEvents::QueueGlideComputerEvent(GetCommandLineOptions().simulator
                                       ? "STARTUP_SIMULATOR"
                                       : "STARTUP_REAL");
}

static void
LoadTask()
{
  DefaultTaskProblem task_problem;
  auto task = LoadDefaultTask(GetComputerSettings().task,
                              data_components->waypoints.get(), &task_problem);
  if (!task_problem.error.empty() || !task_problem.losses.empty())
    ShowDefaultTaskProblem(task_problem);
  if (task) {
    SuspendAllThreads();
    try {
      task->RelinkWaypoints(*data_components->waypoints);
      data_components->waypoints->Optimise();
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "Failed to load the default task");
    }
    ResumeAllThreads();
    backend_components->protected_task_manager->Commit(*task);
  }

  /* the ordered task when it has points, else the goto */
  {
    ProtectedTaskManager::ExclusiveLease lease(*backend_components->protected_task_manager);
    lease->Resume();
  }
  InfoBoxManager::SetDirty();
  ForceCalculation();
}

static void
ApplyCachedNOTAMs()
{
  /* the NOTAM cache that fits the settings and the position */
  if (NOTAMGlue *notam = GetNOTAMGlue(); notam != nullptr &&
      data_components->airspaces) {
    const NMEAInfo &basic = GetUIBlackboard().Basic();
    const GeoPoint location = basic.location_available
      ? basic.location
      : GeoPoint::Invalid();
    SuspendAllThreads();
    try {
      if (notam->ReplayStartupCache(*data_components->airspaces, location) &&
          data_components->terrain)
        data_components->airspaces->SetGroundLevels(*data_components->terrain);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "Failed to apply the cached NOTAMs");
    }
    ResumeAllThreads();
  }
}

/** The progress box goes, the timer starts, the log book catches up
    and the welcome pages wait for the main loop. */
static void
StartUserInterface(MainWindow &main_window)
{
  DeleteGlobalPopupWindow();

  main_window.StartTimer();
  main_window.PostPageActionsUpdate();

  /* the recorded files not yet in the log book */
  if (GetComputerSettings().logger.enable_flight_logger)
    UpdateLogbookFromFiles();

  /* the welcome pages and the guide, from the main loop: not in the
     air, where the pilot needs the map */
  welcome_notify = std::make_unique<UI::Notify>([]{
    if (previous_run_in_flight)
      return;
    if (IsFlyingNow()) {
      LogString("Flying: no welcome dialog");
      return;
    }
    /* a take-off while it is open closes it, with the answers kept */
    dlgQuickGuideShowModal(false, WelcomeScope::AFTER_DISCLAIMER, []{
      if (!IsFlyingNow())
        return false;
      LogString("Flying: welcome dialog closed");
      return true;
    });
  });
  welcome_notify->SendNotification();
}

bool
Startup(UI::Display &display)
{
  /* the order is the one later phases rely on; a phase that fails ends
     the start there */
  StartDownloadManager();

  /* the window and the profile */
  if (!CreateMainWindow(display))
    return false;
  MainWindow &main_window = *GetMainWindow();
  if (!AskStartMode(main_window) ||
      !LoadProfile(main_window) ||
      !ConfigureDisplay(main_window, display))
    return false;

  /* the back-end, its loggers and devices, the task and the glide
     computer */
  CreateComponents(main_window);
  LoadInputEvents();
  CreateLoggersAndDevices();
  CreateTaskManager();
  if (!CreateGlideComputer(main_window) ||
      !AcceptDisclaimer())
    return false;
  ApplyGlidePolar();

  /* the data files */
  if (!LoadDataFiles())
    return false;
  StartOverlays();
  if (!LoadAirspaces())
    return false;

  /* the METAR/TAF stations */
  CreateWeatherStations();
  StartSound();

  /* the devices, the map and the threads */
  if (!StartDevices())
    return false;
  ConnectMap(main_window);
  ShowFirstPage(main_window);
  CreateWorkerThreads();
  CreateMonitorsAndLoggers();
  if (!FocusWindow(main_window))
    return false;
  StartOnlineServices();
  StartWorkerThreads();

  /* the scripts, the task and the user interface */
  RunInitScript();
  QueueStartupEvent();
  LoadTask();
  ApplyCachedNOTAMs();
  StartUserInterface(main_window);
  return true;
}

/** Stops the worker threads: calculation first, each join waiting at
    most 10 s (a thread that hangs is logged and left behind). */
static void
StopWorkerThreads() noexcept
{
  auto &b = *backend_components;
  if (b.calculation_thread && b.calculation_thread->IsDefined())
    b.calculation_thread->BeginStop();
  if (b.merge_thread && b.merge_thread->IsDefined())
    b.merge_thread->BeginStop();

  LogString("Waiting for calculation thread");
  if (b.merge_thread && b.merge_thread->IsDefined())
    b.merge_thread->Join();
  if (device_blackboard != nullptr)
    device_blackboard->SetMergeThread(nullptr);
  if (b.calculation_thread && b.calculation_thread->IsDefined())
    b.calculation_thread->Join();
}

/** The ordered task as the default task; a failure is logged. */
static void
SaveDefaultTask() noexcept
{
  if (backend_components == nullptr ||
      !backend_components->protected_task_manager)
    return;

  show_progress_text(TranslateText("Shutdown, saving task..."));
  LogString("Save default task");
  try {
    backend_components->protected_task_manager->TaskSaveDefault();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to save the default task");
  }
}

namespace {

/** The download queue as the first online service that stops. */
class DownloadManagerService final : public OnlineService {
protected:
  void OnStop() noexcept override {
    Net::DownloadManager::BeginDeinitialise();
  }
};

} // namespace

/** The program no longer counts as started; the online services stop. */
static void
StopServices() noexcept
{
  program_started = false;
  welcome_notify.reset();

  /* the online services stop before anything they report to goes;
     the download bar goes with them while the main window still
     exists (its timer is stopped next) */
  detach_notam_messages();
  DownloadManagerService download_manager;
  StopOnlineServices(&download_manager,
                     backend_components != nullptr
                     ? backend_components->online_services.get()
                     : nullptr,
                     /* SkySight client */ GetSkySightService());
  background_download_progress.Hide();
  have_devices = false;
}

static void
StopTimerAndScripts() noexcept
{
  ShowExitProgress(ExitAction::NONE);
  LogString("Entering shutdown...");

  if (auto *w = GetMainWindow())
    w->StopTimer();

  /* the background scripts end, before the logs are saved */
  LuaHooks::stop_all_background();
}

/** The IGC file is closed; the monitors and the log book go. */
static void
EndRecording() noexcept
{
  /* the next start (or the restart in this process) shows no welcome
     dialog after an end in the air; a replay is not a flight.  A start
     that did not get as far as the data keeps the note it found */
  if (backend_components != nullptr) {
    const auto &ui = GetUIBlackboard();
    const bool flying = ui.Calculated().flight.flying && !ui.Basic().gps.replay;
    if (flying)
      CreateLocalDirectory("logs");
    NoteRunEnd(RunEndNotePath(), flying, std::time(nullptr));
  }

  /* the recording ends without asking, with the last fix */
  if (backend_components != nullptr && backend_components->igc_logger) {
    show_progress_text(TranslateText("Shutdown, saving logs..."));
    try {
      NMEAInfo basic;
      {
        const std::lock_guard lock{device_blackboard->mutex};
        basic = device_blackboard->Basic();
      }
      backend_components->igc_logger->GUIStopLogger(basic, true);
    } catch (...) {
      LogError(std::current_exception());
    }
  }

  /* the monitors, the log book (an open flight is not written) */
  if (backend_components != nullptr) {
    auto &b = *backend_components;
    b.recorder_download.reset();
    b.logbook.reset();
    b.all_monitors.reset();
    if (b.glide_computer_events != nullptr) {
      GetUIBlackboard().RemoveListener(*b.glide_computer_events);
      b.glide_computer_events.reset();
    }
  }
  DeinstallEdlListener();
  DeinstallRadarOverlay();
  DeinstallXCThermOverlay();
}

static void
SaveProfileAndTask() noexcept
{
  /* the profile (saved only when it was loaded), and the task with
     it, before any thread that may change them is stopped: a thread
     that hangs in its join must not cost the pilot the task */
  show_progress_text(TranslateText("Shutdown, saving profile..."));
  SaveFlarmColors();
  SaveFlarmMessagingAtExit();
  Profile::Save();
  SaveDefaultTask();
  show_progress_text(TranslateText("Shutdown, please wait..."));
}

/** The devices close, the worker threads are joined, the FLARM range
    is saved. */
static void
StopDevicesAndThreads() noexcept
{
  if (backend_components != nullptr) {
    LogString("Stop devices");
    close_all_devices();
  }

  /* the worker threads are joined before anything they use is
     deleted; a join keeps waiting (and logs) rather than free a live
     thread's data */
  LogString("Stop threads");
  if (backend_components != nullptr)
    StopWorkerThreads();

  /* the pending FLARM range samples into the estimate, saved */
  if (backend_components != nullptr && backend_components->glide_computer) {
    auto &range = backend_components->glide_computer->GetFlarmRange();
    range.CommitAll();
    SaveFlarmRangeEstimate(range.GetStore());
  }
}

static void
DeleteMapAndSound() noexcept
{
  /* the map goes before the terrain and the glide computer it
     reads */
  LogString("delete MapWindow");
  StopWeatherOverlays();
  StopSkySight();
  if (auto *w = GetMainWindow()) {
    w->StopTerrainLoader();
    w->Deinitialise();
  }

  DeinitialiseAudioVario();

  /* the task was saved with the profile; the terrain loader went with
     the map; the devices, the task manager and the route planner go
     with the back-end */
}

/** The METAR/TAF stations, the download queue and the progress box. */
static void
DeleteServices() noexcept
{
  DeleteWeatherStations();

  /* the download queue, after its last transfer was cancelled */
  Net::DownloadManager::Deinitialise();

  LogString("Close Progress Dialog");
  DeleteGlobalPopupWindow();
}

/** The storage watch, the logger's seams, then the records of this
    pass. */
static void
DeleteComponents() noexcept
{
  /* the main window stops listening, then the hot-plug watch stops
     (the manager goes with the back-end) */
  if (auto *w = GetMainWindow())
    w->DeinitialiseStorage();
  if (backend_components != nullptr && backend_components->storage_manager)
    backend_components->storage_manager->StopHotplugMonitor();
  SetStorageManager(nullptr);

  /* the glide computer's logger seams go with the logger */
  logger_tick.Reset();
  logger_start_task.Reset();
  logger_fast_ticks.Reset();
  update_logbook.Reset();
  run_automatic_flight_download.Reset();
  logger_reset.Reset();
  /* the merge thread is joined: the import goes before the glue */
  tracking_import_traffic.Reset();
  delete backend_components;
  backend_components = nullptr;
  if (data_components != nullptr && data_components->topography)
    data_components->topography->Reset();
  delete data_components;
  data_components = nullptr;
  primary_data_path_copy = nullptr;
}

static void
DeleteMainWindow() noexcept
{
  LogString("Close Windows - main");
  if (auto *w = GetMainWindow()) {
    SetMainWindow(nullptr);
    w->Destroy();
    delete w;
  }
}

void
Shutdown() noexcept
{
  StopServices();
  StopTimerAndScripts();
  EndRecording();
  SaveProfileAndTask();
  StopDevicesAndThreads();
  DeleteMapAndSound();
  DeleteServices();
  DeleteComponents();
  DeleteMainWindow();
  LogString("Finished shutdown");
}
