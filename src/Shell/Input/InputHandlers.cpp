#include "InputNames.hpp"
#include "InputEvents.hpp"
#include "InfoDialogEvents.hpp"

#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Shell/InputFlavour.hpp"
#include "Shell/CommandLine.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/Blackboard/UIBlackboard.hpp"
#include "Recording/Logger/LoggerEvents.hpp"
#include "FlightData/Blackboard/SettingsActions.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Shell/GlidePolarActions.hpp"
#include "Shell/LocationMarks.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "GlideComputer/CalculationThread.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/File/TaskFile.hpp"
#include "Task/File/TaskXml.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Shell/DataFileName.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace InputEvents {

namespace {

/* the handlers that do not work yet say what would have run */
template<std::size_t I>
void
LogOnly(const char *argument);

void
eventMode(const char *argument)
{
  /* the key focus goes back to the main content first */
  if (auto *h = GetHost())
    h->FocusMainContent();
  SetModeByName(argument);
}

void
eventStatusMessage(const char *argument)
{
  if (argument != nullptr && *argument != 0)
    AddStatusMessage(TranslateText(argument));
}

/* "Logger" and "AutoLogger" act on the running program's recorder; a
   failure is shown in a box titled "Logger Error" */
template<void (*Event)(LoggerEventContext &, std::string_view)>
void
eventRecorder(const char *argument)
{
  if (backend_components == nullptr || !backend_components->igc_logger ||
      !backend_components->nmea_logger)
    return;

  auto &b = *backend_components;
  const NMEAInfo basic = GetUIBlackboard().Basic();
  LoggerEventContext context{*b.igc_logger, *b.nmea_logger, basic,
                             GetComputerSettings(),
                             b.protected_task_manager.get(),
                             GetCommandLineOptions().simulator,
                             [](const char *text) { AddStatusMessage(text); }};
  try {
    Event(context, argument != nullptr ? argument : "");
  } catch (...) {
    ShowError(std::current_exception(), TranslateText("Logger Error"));
  }
}

void
eventNull(const char *) {}

std::string_view
Argument(const char *argument) noexcept
{
  return argument != nullptr ? argument : "";
}

ProtectedTaskManager *
GetTaskManager() noexcept
{
  return backend_components != nullptr
    ? backend_components->protected_task_manager.get()
    : nullptr;
}

bool
IsAbortMode(ProtectedTaskManager &task_manager)
{
  return ProtectedTaskManager::Lease(task_manager)->GetMode() == TaskType::Abort;
}

void
eventMacCready(const char *argument)
{
  auto *task_manager = GetTaskManager();
  if (task_manager == nullptr)
    return;

  const std::string_view a = Argument(argument);
  ComputerSettings &settings = GetUIBlackboard().SetComputerSettings();
  const bool abort_mode = IsAbortMode(*task_manager);

  if (a == "up" || a == "down") {
    GlidePolarActions::StepMacCreadyByUserStep(settings, a == "up",
                                               abort_mode);
  } else if (a == "auto toggle" || a == "auto on" || a == "auto off") {
    settings.task.auto_mc = a == "auto toggle" ? !settings.task.auto_mc
                                               : a == "auto on";
    SettingsActions::MarkComputerSettingsChanged();
    SettingsActions::PushComputerSettings(settings);
  } else if (a == "auto show") {
    AddStatusMessage(TranslateText(settings.task.auto_mc
                                   ? "Auto. MacCready on"
                                   : "Auto. MacCready off"));
  } else if (a == "show") {
    char value[32];
    FormatUserVerticalSpeed(abort_mode ? settings.task.safety_mc
                                       : settings.polar.glide_polar_task.GetMC(),
                            value, true, false);
    AddStatusMessage(TranslateText("MacCready"), value);
  }
}

void
eventBallast(const char *argument)
{
  const std::string_view a = Argument(argument);
  ComputerSettings &settings = GetUIBlackboard().SetComputerSettings();
  const double b = settings.polar.glide_polar_task.GetBallastFraction();

  if (a == "show") {
    const std::string data = fmt::format("{}", int(100 * b));
    AddStatusMessage(TranslateText("Ballast %"), data.c_str());
  } else if (a == "toggle") {
    if (settings.polar.ballast_timer_active) {
      SettingsActions::SetBallastDumping(settings, false);
      AddStatusMessage(TranslateText("Ballast dump stopped"));
    } else if (settings.polar.glide_polar_task.GetBallastLitres() > 0) {
      if (settings.plane.dump_time > 0) {
        SettingsActions::SetBallastDumping(settings, true);
        AddStatusMessage(TranslateText("Ballast dump started"));
      } else
        AddStatusMessage(TranslateText("Ballast dump time is 0 in plane profile"));
    }
  } else if (const auto next = GlidePolarActions::NextBallast(b, a);
             next && *next != b) {
    SettingsActions::SetBallast(settings, *next, true);
  }
}

/* the panned or centred map location, else the aircraft's position */
std::optional<GeoPoint>
GetMapCurrentLocation() noexcept
{
  if (auto *w = GetMainWindow())
    if (auto *map = w->GetMap())
      if (const auto &p = map->VisibleProjection(); p.IsValid())
        return p.GetGeoLocation();

  const NMEAInfo &basic = GetUIBlackboard().Basic();
  if (basic.location_available)
    return basic.location;
  return std::nullopt;
}

std::optional<double>
GetTerrainElevation(const GeoPoint &location) noexcept
{
  if (data_components == nullptr || !data_components->terrain)
    return std::nullopt;
  const auto h = data_components->terrain->GetTerrainHeight(location);
  if (h.IsSpecial() || h.GetValue() < -29999)
    return std::nullopt;
  return double(h.GetValue());
}

void
eventMarkLocation(const char *argument)
{
  if (data_components == nullptr || !data_components->waypoints)
    return;
  Waypoints &waypoints = *data_components->waypoints;

  if (Argument(argument) == "reset") {
    RemoveMarks(waypoints);
  } else {
    const auto location = GetMapCurrentLocation();
    if (!location)
      return;

    const NMEAInfo &basic = GetUIBlackboard().Basic();
    const BrokenDateTime &utc = basic.date_time_utc;
    DropMark(waypoints, *location, GetTerrainElevation(*location), utc,
             basic.time_available && utc.IsPlausible() ? &utc : nullptr);
  }

  if (auto *w = GetMainWindow())
    w->FullRedraw();
}

/* the calculation runs at once when the UI has no position yet, so the
   new task state shows without waiting for a fix */
void
AfterTaskChange() noexcept
{
  if (!GetUIBlackboard().Basic().location_available &&
      backend_components != nullptr && backend_components->calculation_thread)
    backend_components->calculation_thread->ForceRun();
  if (auto *w = GetMainWindow())
    w->FullRedraw();
}

/* ordered task again, else the goto task; the message says which */
const char *
ResumeTask(TaskManager &tm) noexcept
{
  if (tm.Resume())
    return tm.GetMode() == TaskType::Goto ? "Go to target" : "Task resumed";
  if (tm.GetOrderedTaskPointCount() == 0)
    return "No task to resume";
  return tm.CheckOrderedTask() ? "Task resume failed" : "Ordered task invalid";
}

void
eventAbortTask(const char *argument)
{
  auto *task_manager = GetTaskManager();
  if (task_manager == nullptr)
    return;

  const std::string_view a = Argument(argument);
  const char *message = nullptr;
  bool was_abort, is_abort;
  {
    ProtectedTaskManager::ExclusiveLease tm(*task_manager);
    const TaskType mode = tm->GetMode();
    was_abort = mode == TaskType::Abort;

    if (a == "abort") {
      tm->SetMode(TaskType::Abort);
      message = "Task aborted";
    } else if (a == "resume") {
      message = ResumeTask(*tm);
    } else if (a == "show") {
      message = mode == TaskType::Abort ? "Task aborted"
        : mode == TaskType::Goto ? "Go to target"
        : mode == TaskType::Ordered ? "Ordered task"
        : "No task";
    } else if (mode == TaskType::Abort ||
               (mode == TaskType::Goto && tm->CheckOrderedTask())) {
      message = ResumeTask(*tm);
    } else {
      tm->SetMode(TaskType::Abort);
      message = "Task aborted";
    }
    is_abort = tm->GetMode() == TaskType::Abort;
  }

  if (message != nullptr)
    AddStatusMessage(TranslateText(message));

  if (was_abort != is_abort)
    GlidePolarActions::ApplyAbortMacCready(GetComputerSettings(), is_abort);
  AfterTaskChange();
}

void
eventTaskTransition(const char *argument)
{
  const std::string_view a = Argument(argument);
  if (a == "next")
    AddStatusMessage(TranslateText("Next Turnpoint"));
  else if (a == "finish")
    AddStatusMessage(TranslateText("Task finished"));
}

void
eventResetTask(const char *)
{
  if (auto *task_manager = GetTaskManager()) {
    ProtectedTaskManager::ExclusiveLease tm(*task_manager);
    tm->ResetActiveTask();
  }
}

int32_t
NormaliseTimeOfDay(double s) noexcept
{
  s = std::fmod(s, 86400.);
  if (s < 0)
    s += 86400.;
  return int32_t(s);
}

/* opens the start window that the task's PEV settings give, records
   the event and tells every device */
void
eventPilotEvent(const char *)
{
  if (backend_components == nullptr)
    return;
  auto &b = *backend_components;
  const NMEAInfo basic = GetUIBlackboard().Basic();

  if (auto *task_manager = b.protected_task_manager.get()) {
    unsigned wait, window;
    {
      ProtectedTaskManager::Lease tm(*task_manager);
      const auto &start = tm->GetOrderedTask().GetOrderedTaskSettings()
        .start_constraints;
      wait = start.pev_start_wait_time;
      window = start.pev_start_window;
    }

    const double t = basic.time;
    const int32_t open = NormaliseTimeOfDay(t + wait);
    const int32_t close = window == 0 ? -1 : NormaliseTimeOfDay(t + wait + window);
    ProtectedTaskManager::ExclusiveLease(*task_manager)->SetPevStartWindow(open, close);
  }

  if (b.igc_logger && b.nmea_logger) {
    LoggerEventContext context{*b.igc_logger, *b.nmea_logger, basic,
                               GetComputerSettings(),
                               b.protected_task_manager.get(),
                               GetCommandLineOptions().simulator,
                               [](const char *text) { AddStatusMessage(text); }};
    try {
      PilotEventRecord(context);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "Logger Error");
      return;
    }
  }

  if (b.devices) {
    MessageOperationEnvironment env;
    b.devices->PutPilotEvent(env);
  }
}

void
eventTaskLoad(const char *argument)
{
  auto *task_manager = GetTaskManager();
  if (task_manager == nullptr)
    return;

  const std::string_view name = Argument(argument);
  if (!name.empty()) {
    if (!IsDataDirectoryName(name)) {
      LogFormat("TaskLoad refused: {}", name);
      return;
    }

    const Waypoints *waypoints = data_components != nullptr
      ? data_components->waypoints.get() : nullptr;
    std::unique_ptr<OrderedTask> task;
    try {
      task = TaskFile::GetTaskByIndex(MakeLocalPath(name),
                                      GetComputerSettings().task, waypoints, 0);
    } catch (...) {
      LogError(std::current_exception());
    }
    if (task) {
      ProtectedTaskManager::ExclusiveLease(*task_manager)->Commit(*task);
    }
  }

  AfterTaskChange();
}

void
eventTaskSave(const char *argument)
{
  auto *task_manager = GetTaskManager();
  const std::string_view name = Argument(argument);
  if (task_manager == nullptr || name.empty())
    return;

  if (!IsDataDirectoryName(name)) {
    LogFormat("TaskSave refused: {}", name);
    return;
  }

  std::unique_ptr<OrderedTask> copy;
  {
    ProtectedTaskManager::Lease tm(*task_manager);
    copy = tm->GetOrderedTask().Clone(tm->GetTaskBehaviour());
  }
  try {
    SaveTask(MakeLocalPath(name), *copy);
  } catch (...) {
    LogError(std::current_exception());
  }
}

void
eventBugs(const char *argument)
{
  const std::string_view a = Argument(argument);
  ComputerSettings &settings = GetUIBlackboard().SetComputerSettings();
  const double f = settings.polar.bugs;

  if (a == "show") {
    const std::string data = fmt::format("{}", int(100 * f));
    AddStatusMessage(TranslateText("Bugs performance"), data.c_str());
  } else if (const auto next = GlidePolarActions::NextBugs(f, a);
             next && *next != f) {
    SettingsActions::SetBugs(settings, *next, true);
  }
}

void
eventMainMenu(const char *) {}

constexpr std::array<const char *, N_EVENT_HANDLERS> names = {
  "AbortTask", "AdjustForecastTemperature", "AdjustVarioFilter",
  "VarioAudioMode", "VarioVolume", "AdjustWaypoint", "Analysis",
  "ArmAdvance", "AudioDeadband", "Ballast", "Bugs", "Calculator",
  "Checklist", "FrequencyCard", "ClearAirspaceWarnings", "AirspaceWarnings",
  "ClearStatusMessages", "Logbook", "Logger", "MacCready", "MainMenu",
  "MarkLocation", "PilotEvent", "Mode", "NearestAirspaceDetails",
  "NOTAMList", "NearestWaypointDetails", "NearestMapItems", "Null", "Page",
  "Pan", "PlaySound", "ProfileLoad", "ProfileSave", "RepeatStatusMessage",
  "Run", "QuickGuide", "GestureHelp", "ScreenModes", "Device", "SendNMEA",
  "SendNMEAPort1", "SendNMEAPort2", "Setup", "SnailTrail", "AirSpace",
  "AirspaceLabels", "Sounds", "Status", "StatusMessage", "TaskLoad",
  "TaskSave", "TaskTransition", "TerrainTopography", "TerrainTopology",
  "WaypointDetails", "WaypointDetailsPersistent", "WeatherOverlay",
  "WaypointImage", "WaypointEditor", "Zoom", "Brightness",
  "DeclutterLabels", "Exit", "FLARMRadar", "ThermalAssistant", "Beep",
  "UserDisplayModeForce", "AirspaceDisplayMode", "AutoLogger", "GotoLookup",
  "InfoBoxGeometry", "TextSize", "AddWaypoint", "Traffic", "FlarmTraffic",
  "FlarmDetails", "Credits", "DarkMode", "Weather", "QuickMenu",
  "QuickMenuPhase", "ArrangeInfoBoxes", "RecorderDownload", "FileManager",
  "DataManagement", "ExportFlights", "RunLuaFile", "ResetTask",
  "LockScreen", "ExchangeFrequencies", "UploadIGCFile", "OrientationCruise",
  "OrientationCircling", "DistanceRings", "MapDisplay",
};

template<std::size_t I>
void
LogOnly(const char *argument)
{
  LogFormat("Input event {} {}", names[I], argument != nullptr ? argument : "");
}

constexpr std::size_t
IndexOf(std::string_view name) noexcept
{
  for (std::size_t i = 0; i < names.size(); ++i)
    if (name == names[i])
      return i;
  return names.size();
}

template<std::size_t... I>
constexpr std::array<Handler, N_EVENT_HANDLERS>
MakeHandlers(std::index_sequence<I...>) noexcept
{
  return {&LogOnly<I>...};
}

const std::array<Handler, N_EVENT_HANDLERS> handlers = [] {
  auto h = MakeHandlers(std::make_index_sequence<N_EVENT_HANDLERS>{});
  h[IndexOf("Mode")] = eventMode;
  h[IndexOf("StatusMessage")] = eventStatusMessage;
  h[IndexOf("Null")] = eventNull;
  h[IndexOf("MainMenu")] = eventMainMenu;
  h[IndexOf("MacCready")] = eventMacCready;
  h[IndexOf("Ballast")] = eventBallast;
  h[IndexOf("Bugs")] = eventBugs;
  h[IndexOf("MarkLocation")] = eventMarkLocation;
  h[IndexOf("AbortTask")] = eventAbortTask;
  h[IndexOf("TaskTransition")] = eventTaskTransition;
  h[IndexOf("ResetTask")] = eventResetTask;
  h[IndexOf("PilotEvent")] = eventPilotEvent;
  h[IndexOf("TaskLoad")] = eventTaskLoad;
  h[IndexOf("TaskSave")] = eventTaskSave;
  h[IndexOf("Logger")] = eventRecorder<LoggerInputEvent>;
  h[IndexOf("AutoLogger")] = eventRecorder<AutoLoggerInputEvent>;
  h[IndexOf("Checklist")] = eventChecklist;
  h[IndexOf("Credits")] = eventCredits;
  h[IndexOf("QuickGuide")] = eventQuickGuide;
  h[IndexOf("GestureHelp")] = eventGestureHelp;
  return h;
}();

} // namespace

Handler
FindEventHandler(std::string_view name) noexcept
{
  const std::size_t i = IndexOf(name);
  return i < handlers.size() ? handlers[i] : nullptr;
}

const char *
GetEventHandlerName(Handler handler) noexcept
{
  for (std::size_t i = 0; i < handlers.size(); ++i)
    if (handlers[i] == handler)
      return names[i];
  return nullptr;
}

} // namespace InputEvents
