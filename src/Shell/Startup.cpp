#include "Startup.hpp"
#include "CommandLine.hpp"
#include "Components.hpp"
#include "DivAre.hpp"
#include "ExitAction.hpp"
#include "MainLoop.hpp"
#include "MainWindow.hpp"
#include "Pages.hpp"
#include "OS/Priority.hpp"
#include "OS/Signals.hpp"
#include "OS/UsbSerial.hpp"
#include "Device/Config/DeviceConfigProfile.hpp"
#include "Device/Config/DevicePortsFile.hpp"
#include "FlightData/Blackboard/DeviceBlackboard.hpp"
#include "FlightData/Profile/PlaneFile.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "Geodata/Waypoint/WaypointGlue.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Terrain/Display/Topography/TopographyStore.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Canvas/GLCapabilities.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_video.h>

#include <chrono>
#include <filesystem>

static bool startup_cancelled = false;
static bool have_devices = false;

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

/** Whether the start may go on to @p step; a termination signal or the
    test hook stop it there (counted as a cancel: exit code 0). */
static bool
Continue(unsigned step) noexcept
{
  if (IsTerminationRequested() || !startup_step_hook(step)) {
    startup_cancelled = true;
    return false;
  }
  return true;
}

/** Times one data step for the benchmark hook. */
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
  LogFormat("Device capabilities: HasEPaper()={}", "no");
  LogFormat("Device capabilities: IsDithered()={}", "no");
  LogString("Device capabilities: max_cpu_freq=unknown");
  LogFormat("Device capabilities: IsSlowCPU()={}", "no");
}

bool
Startup(UI::Display &display)
{
  /* 1: progress range 1024; download manager thread - online services */

  /* 2: the main window */
  if (!Continue(2))
    return false;
  auto *main_window = new MainWindow(display);
  SetMainWindow(main_window);

  /* 3, 4: its size and the top-level window */
  {
    TopWindowStyle style;
    if (GetCommandLineOptions().full_screen)
      style.FullScreen();
    style.Resizable();
    main_window->Create("Zeplor", ComputeWindowSize(display), style);
  }
  if (main_window->GetSize().width == 0)
    return false;

  /* 5 */
  {
    const auto &c = OpenGL::capabilities;
    LogFormat("OpenGL: mda={} npot={} stencil={:#x}",
              c.multi_draw_elements != nullptr, true,
              unsigned(c.stencil_format));
  }

  /* 6: UI settings */
  /* the touch choice of the command line is read by SetDefaults() */
  GetUISettings().SetDefaults();

  /* 7 */
  main_window->Initialise();

  /* 8: start mode - the simulator prompt (start-up dialogs) keeps the
     mode until it exists */

  /* 9: defaults before the profile */
  if (!Continue(9))
    return false;
  SetDeviceConfigDefaults(GetDeviceConfigs());
  GetComputerSettings().SetDefaults();

  /* 10: data layout migration - storage */

  /* 11: the profile: the one already set, else "default.prf" (the
     profile dialog takes over here once it exists) */
  if (!Continue(11))
    return false;
  if (Profile::GetCurrentPath() == nullptr)
    Profile::SetFiles(nullptr);

  /* 12 */
  Profile::LoadCurrent();
  load_device_config.Install([](const ProfileMap &map) {
    LoadDeviceConfigs(map, GetDeviceConfigs());
  });
  LoadAllSettings(Profile::GetMap(), GetComputerSettings(), GetUISettings());
  LoadDevicePorts(GetDeviceConfigs());
  main_window->Initialise();

  /* 13 */
  if (!Continue(13))
    return false;
  {
    std::error_code ec;
    std::filesystem::create_directories(GetPrimaryDataPath().c_str(), ec);
  }

  /* 14: display orientation - main window layout */

  /* 15, 16 */
  LogDisplay(*main_window, display);
  LogDeviceCapabilities();

  /* 17 */
  main_window->InitialiseConfigured();

  /* 18, 19 */
  primary_data_path_copy = AllocatedPath(GetPrimaryDataPath());
  data_components = new DataComponents();
  data_components->airspaces = std::make_unique<Airspaces>();
  data_components->waypoints = std::make_unique<Waypoints>();
  backend_components = new BackendComponents();

  /* 20: storage manager; 21: language; 22: input events; 23: loggers and
     the device manager; 24: task manager - each with its subsystem */

  /* 25: terrain from the map file - the terrain loader job */

  /* 26-28: glide computer, FLARM range, replay */

  /* 29: welcome, disclaimer and release notes - start-up dialogs */

  /* 30: the glide polar from the settings, then the active plane on it;
     the task manager takes it once it exists */
  {
    ComputerSettings &settings = GetComputerSettings();
    GlidePolar &polar = settings.polar.glide_polar_task;
    settings.polar.ApplyBugs();
    polar.Update();
    PlaneFile::LoadFromProfile(settings.plane, Profile::GetMap());
    PlaneFile::ApplyToSettings(settings.plane, settings, polar);
  }

  NullOperationEnvironment env;

  /* 31: topography */
  if (!Continue(31))
    return false;
  data_components->topography = std::make_unique<TopographyStore>();
  LogString("Loading topography");
  TimedStep("topography", [&]{ data_components->topography->Load(); });

  /* 32: waypoints */
  if (!Continue(32))
    return false;
  LogString("Loading waypoints");
  TimedStep("waypoints", [&]{
    LoadWaypoints(*data_components->waypoints,
                  data_components->terrain.get(), env);
  });

  /* 33-36: airfield details, home, first merge, RASP - their subsystems */

  /* 37: airspaces */
  if (!Continue(37))
    return false;
  TimedStep("airspaces", [&]{
    ReadAirspace(*data_components->airspaces, GetComputerSettings().pressure,
                 env);
  });

  /* 38-40: airspace warnings, weather stations, sound */

  /* 41: DivAre devices */
  ApplyDivAreDiscovery(GetDeviceConfigs(),
                       [](std::uint16_t v, std::uint16_t p) {
                         return FindUsbSerialPort(v, p);
                       });

  /* 42: register the devices; the first timer tick opens them */
  if (!Continue(42))
    return false;
  have_devices = register_devices();
  if (have_devices)
    show_progress_text(TranslateText("Starting devices"));

  /* 43: map set-up - the moving map */

  /* 44: the InfoBoxes are shown through the first page */
  {
    UIState &state = GetUIState();
    state.pages.current_index = 0;
    state.pages.special_page.SetUndefined();
    PageActions::Update(state, GetUISettings().pages, *main_window);
  }

  /* 45-48: merge and calculation threads, monitors, loggers */

  /* 49 */
  if (!Continue(49))
    return false;
  LogString("ProgramStarted");
  main_window->SetFocus();

  /* 50: online services */

  /* 51 */
  program_started = true;
  /* the merge and calculation threads start here, at WORKER_THREAD_NICE */

  /* 52-56: Lua, start events, default task, NOTAM cache */

  /* 57-59 */
  main_window->StartTimer();

  return true;
}

void
Shutdown() noexcept
{
  /* 1 */
  program_started = false;

  /* 2: online services */
  have_devices = false;

  /* 3 */
  ShowExitProgress(ExitAction::NONE);
  LogString("Entering shutdown...");

  /* 4 */
  if (auto *w = GetMainWindow())
    w->StopTimer();

  /* 5-7: Lua, IGC logger, monitors */

  /* 8: the profile (saved only when it was loaded) */
  show_progress_text(TranslateText("Shutdown, saving profile..."));
  Profile::Save();
  show_progress_text(TranslateText("Shutdown, please wait..."));

  /* 10 */
  if (backend_components != nullptr) {
    LogString("Stop devices");
    close_all_devices();
  }

  /* 11, 12: the worker threads are joined before anything they use is
     deleted; a join keeps waiting (and logs) rather than free a live
     thread's data */
  LogString("Stop threads");
  if (backend_components != nullptr)
    LogString("Waiting for calculation thread");

  /* 14 */
  LogString("delete MapWindow");
  if (auto *w = GetMainWindow())
    w->Deinitialise();

  /* 15-21: sound, task, terrain loader, devices, weather, downloads */

  /* 22 */
  LogString("Close Progress Dialog");

  /* 24 */
  delete backend_components;
  backend_components = nullptr;
  delete data_components;
  data_components = nullptr;
  primary_data_path_copy = nullptr;

  /* 26 */
  LogString("Close Windows - main");
  if (auto *w = GetMainWindow()) {
    SetMainWindow(nullptr);
    w->Destroy();
    delete w;
  }

  /* 29 */
  LogString("Finished shutdown");
}
