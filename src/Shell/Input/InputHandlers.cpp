#include "InputNames.hpp"
#include "EventOrigin.hpp"
#include "InputEvents.hpp"
#include "EventHandlers.hpp"
#include "EventSeams.hpp"
#include "WindowAccess.hpp"
#include "InfoDialogEvents.hpp"

#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Shell/InputFlavour.hpp"
#include "Shell/CommandLine.hpp"
#include "Shell/Components.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "RecordingLogger/LoggerEvents.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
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
#include "GlideComputer/GlideComputer.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/File/TaskFile.hpp"
#include "Task/File/TaskXml.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Shell/DataFileName.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"

#include <fmt/format.h>

#include "FlightData/ToAircraftState.hpp"
#include "Foundation/Formatter/TimeFormatter.hpp"
#include "Task/Advance/TaskAdvance.hpp"
#include "Task/Points/StartPoint.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace InputEvents {

/* the calculation runs at once when the UI has no position yet, so the
   new task state shows without waiting for a fix */
void
AfterTaskChange() noexcept
{
  if (!GetUIBlackboard().Basic().location_available &&
      backend_components != nullptr && backend_components->calculation_thread)
    backend_components->calculation_thread->ForceRun();
  InputWindow::FullRedraw();
}

namespace {

/* the handlers that run a seam */
template<std::size_t I>
void
DialogSeam(const char *argument);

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
                             [](const char *text) {
                               AddStatusMessage(TranslateText(text));
                             }};
  try {
    Event(context, argument != nullptr ? argument : "");
  } catch (...) {
    ShowError(std::current_exception(), TranslateText("Logger Error"));
  }
}

void
eventNull(const char *) {}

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
    Profile::SetBool("AutoMc", settings.task.auto_mc);
    SettingsActions::MarkComputerSettingsChanged();
    SettingsActions::PushComputerSettings(settings);
  } else if (a == "auto show") {
    AddStatusMessage(settings.task.auto_mc ? TranslateText("Auto. MacCready on")
                      : TranslateText("Auto. MacCready off"));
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

  InputWindow::FullRedraw();
}

/* menus and InfoBoxes see the new task state before the next
   calculation */
void
RefreshCommonStats(TaskManager &tm)
{
  const auto &ui = GetUIBlackboard();
  tm.UpdateCommonStats(ToAircraftState(ui.Basic(), ui.Calculated()));
}

/* ordered task again, else the goto task; the message says which */
const char *
ResumeTask(TaskManager &tm) noexcept
{
  if (tm.Resume())
    return tm.GetMode() == TaskType::Goto ? N_("Go to target") : N_("Task resumed");
  if (tm.GetOrderedTaskPointCount() == 0)
    return N_("No task to resume");
  return tm.CheckOrderedTask() ? N_("Task resume failed") : N_("Ordered task invalid");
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
      message = N_("Task aborted");
    } else if (a == "resume") {
      message = ResumeTask(*tm);
    } else if (a == "show") {
      message = mode == TaskType::Abort ? N_("Task aborted")
        : mode == TaskType::Goto ? N_("Go to target")
        : mode == TaskType::Ordered ? N_("Ordered task")
        : N_("No task");
    } else if (mode == TaskType::Abort ||
               (mode == TaskType::Goto && tm->CheckOrderedTask())) {
      message = ResumeTask(*tm);
    } else {
      tm->SetMode(TaskType::Abort);
      message = N_("Task aborted");
    }
    is_abort = tm->GetMode() == TaskType::Abort;
    RefreshCommonStats(*tm);
  }

  if (message != nullptr)
    AddStatusMessage(TranslateText(message));

  if (was_abort != is_abort)
    GlidePolarActions::ApplyAbortMacCready(GetComputerSettings(), is_abort);
  AfterTaskChange();
}

/* "Task start" with the altitude, speed and time of the start, and the
   delay after the pilot event's window opened when that started it */
void
ShowTaskStart()
{
  auto *task_manager = GetTaskManager();
  if (task_manager == nullptr)
    return;

  AircraftState start;
  TaskStartStats stats;
  {
    ProtectedTaskManager::Lease tm(*task_manager);
    stats = tm->GetOrderedTaskStats().start;
    const StartPoint *point = tm->GetOrderedTask().GetStartPoint();
    if (!stats.HasStarted() || point == nullptr)
      return;
    start = point->GetScoredState();
  }

  char altitude[32], speed[32], time[32];
  FormatUserAltitude(start.altitude, altitude);
  FormatUserSpeed(start.ground_speed, speed);
  FormatLocalTimeHHMM(time, stats.time, GetComputerSettings().GetUTCOffset());

  char data[256];
  if (stats.has_start_window) {
    char offset[64];
    FormatTimeSpan(offset, std::chrono::seconds(stats.window_delay), 3);
    std::snprintf(data, sizeof(data),
                  "\r\n%s: %s\r\n%s: %s\r\n%s: %s\r\n%s: %s",
                  TranslateText("Altitude"), altitude,
                  TranslateText("Speed"), speed,
                  TranslateTextInContext("Status", "Time"), time,
                  TranslateText("PEV offset at start"), offset);
  } else
    std::snprintf(data, sizeof(data), "\r\n%s: %s\r\n%s: %s\r\n%s: %s",
                  TranslateText("Altitude"), altitude,
                  TranslateText("Speed"), speed,
                  TranslateTextInContext("Status", "Time"), time);
  AddStatusMessage(TranslateText("Task start"), data);
}

void
eventTaskTransition(const char *argument)
{
  const std::string_view a = Argument(argument);
  if (a == "start")
    ShowTaskStart();
  else if (a == "next")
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
    RefreshCommonStats(*tm);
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
                               [](const char *text) {
                                 AddStatusMessage(TranslateText(text));
                               }};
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

/* every point refers to the database's copy of its waypoint, which
   is added when the database lacks it */
void
LinkTaskWaypoints(OrderedTask &task, Waypoints &waypoints)
{
  for (unsigned i = 0; i < task.TaskSize(); ++i) {
    Waypoint copy = task.GetPoint(i)->GetWaypoint();
    task.Relocate(i, waypoints.CheckExistsOrAppend(std::move(copy)));
  }
  for (unsigned i = 0; i < task.GetOptionalStartPointCount(); ++i) {
    Waypoint copy = task.GetOptionalStartPoint(i)->GetWaypoint();
    task.RelocateOptionalStart(i, waypoints.CheckExistsOrAppend(std::move(copy)));
  }
  waypoints.Optimise();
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
      if (data_components != nullptr && data_components->waypoints) {
        const ScopeSuspendAllThreads suspend;
        LinkTaskWaypoints(*task, *data_components->waypoints);
      }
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

  /* only a task file of the data folder, found where "TaskLoad" finds
     it: an event file must not write over a flight, a profile or the
     log book */
  if (!IsTaskFileName(name)) {
    LogFormat("TaskSave refused: {}", name);
    return;
  }

  const AllocatedPath path = MakeLocalPath(name);
  if (!MayWriteFile("TaskSave", path,
                    TranslateText("Replace the task file \"{}\"?"), name))
    return;

  std::unique_ptr<OrderedTask> copy;
  {
    ProtectedTaskManager::Lease tm(*task_manager);
    copy = tm->GetOrderedTask().Clone(tm->GetTaskBehaviour());
  }
  try {
    SaveTask(path, *copy);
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

void
eventWaypointDetailsPersistent(const char *)
{
  eventWaypointDetails("select");
}

} // namespace

void
eventArmAdvance(const char *argument)
{
  auto *task_manager = GetTaskManager();
  if (task_manager == nullptr)
    return;

  static constexpr const char *states[] = {
    N_("Advance manually"), N_("Advance automatically"), N_("Ready to start"),
    N_("Hold start"), N_("Ready to turn"), N_("Hold turn"),
  };

  const std::string_view a = Argument(argument);
  const char *message = nullptr;
  {
    ProtectedTaskManager::ExclusiveLease tm(*task_manager);
    TaskAdvance &advance = tm->GetTaskAdvance();
    if (a == "on") {
      advance.SetArmed(true);
      message = N_("Armed start activated");
    } else if (a == "off") {
      advance.SetArmed(false);
    } else if (a == "toggle" || a == "show") {
      if (a == "toggle")
        advance.SetArmed(!advance.IsArmed());
      message = states[std::min(unsigned(advance.GetState()), 5u)];
    }
    RefreshCommonStats(*tm);
  }

  if (message != nullptr)
    AddStatusMessage(TranslateText(message));
}

void
eventAdjustWaypoint(const char *argument)
{
  auto *task_manager = GetTaskManager();
  if (task_manager == nullptr)
    return;

  const std::string_view a = Argument(argument);
  {
    ProtectedTaskManager::ExclusiveLease tm(*task_manager);
    if (a == "next" || a == "nextwrap")
      tm->IncrementActiveTaskPoint(1);
    else if (a == "previous" || a == "previouswrap")
      tm->IncrementActiveTaskPoint(-1);
    else if (a == "nextarm" || a == "previousarm") {
      const bool next = a == "nextarm";
      TaskAdvance &advance = tm->GetTaskAdvance();
      switch (advance.GetState()) {
      case TaskAdvance::State::Manual:
      case TaskAdvance::State::Auto:
        tm->IncrementActiveTaskPoint(next ? 1 : -1);
        break;
      case TaskAdvance::State::StartArmed:
      case TaskAdvance::State::TurnArmed:
        if (next)
          tm->IncrementActiveTaskPoint(1);
        else
          advance.SetArmed(false);
        break;
      case TaskAdvance::State::StartDisarmed:
      case TaskAdvance::State::TurnDisarmed:
        if (next)
          advance.SetArmed(true);
        else
          tm->IncrementActiveTaskPoint(-1);
        break;
      }
    }
    RefreshCommonStats(*tm);
  }

  AfterTaskChange();
}

void
eventWaypointDetails(const char *argument)
{
  const std::string_view a = Argument(argument);
  if (a == "current") {
    bool active = false;
    if (auto *task_manager = GetTaskManager())
      active = ProtectedTaskManager::Lease(*task_manager)->GetActiveTaskPoint() != nullptr;
    if (!active) {
      AddStatusMessage(TranslateText("No active waypoint!"));
      return;
    }
    RunEventSeam("WaypointDetails", a);
  } else if (a == "select")
    RunEventSeam("WaypointDetails", a);
}

void
eventAddWaypoint(const char *argument)
{
  if (Argument(argument) == "goto") {
    if (data_components == nullptr || !data_components->waypoints)
      return;
    const auto location = GetMapCurrentLocation();
    if (!location)
      return;
    {
      const ScopeSuspendAllThreads suspend;
      data_components->waypoints->PlaceTemporaryPoint(
        *location, GetTerrainElevation(*location), "(goto)");
    }
  } else
    /* the editor adds the point the pilot confirms */
    RunEventSeam("AddWaypoint", Argument(argument));

  AfterSettingsChange();
}

void
eventNearestWaypointDetails(const char *)
{
  if (data_components == nullptr || !data_components->waypoints)
    return;
  const auto location = GetMapCurrentLocation();
  if (!location)
    return;
  if (const auto w = data_components->waypoints->GetNearest(*location, 100000))
    RunEventSeam("NearestWaypointDetails", std::to_string(w->id));
}

void
eventCalculator(const char *argument)
{
  RunEventSeam("Calculator", Argument(argument));
  AfterTaskChange();
}

void
eventRecorderDownload(const char *argument)
{
  RunEventSeam("RecorderDownload", Argument(argument) == "2" ? "2" : "1");
}

/* the upload needs the pilot's WeGlide account, else its settings open */
void
eventUploadIGCFile(const char *)
{
  const auto &weglide = GetComputerSettings().logger.weglide;
  if (weglide.enabled && weglide.pilot_id != 0 &&
      weglide.pilot_birthdate.IsPlausible())
    RunEventSeam("UploadIGCFile", "upload");
  else
    RunEventSeam("UploadIGCFile", "zeplor://config/weglide");
}

void
eventFlarmDetails(const char *argument)
{
  EnsureFlarmDatabasesLoaded();
  RunEventSeam("FlarmDetails", Argument(argument));
}

/* with warnings, the warnings; else the nearest airspace's details */
void
eventNearestAirspaceDetails(const char *argument)
{
  bool warnings = false;
  if (backend_components != nullptr && backend_components->glide_computer)
    if (auto *w = backend_components->glide_computer->GetAirspaceWarnings())
      warnings = ProtectedAirspaceWarningManager::Lease(*w)->size() > 0;

  RunEventSeam(warnings ? "AirspaceWarnings" : "NearestAirspaceDetails",
               Argument(argument));
}

void
eventAirspaceWarnings(const char *argument)
{
  if (backend_components != nullptr && backend_components->glide_computer)
    RunEventSeam("AirspaceWarnings", Argument(argument));
}

void
GotoChosenWaypoint(WaypointPtr waypoint)
{
  auto *task_manager = GetTaskManager();
  if (task_manager == nullptr || waypoint == nullptr)
    return;

  if (data_components != nullptr && data_components->waypoints) {
    const ScopeSuspendAllThreads suspend;
    data_components->waypoints->RemoveGotoPoint();
  }
  ProtectedTaskManager::ExclusiveLease(*task_manager)->DoGoto(std::move(waypoint));
  AfterTaskChange();
}

void
eventClearAirspaceWarnings(const char *)
{
  if (backend_components == nullptr || !backend_components->glide_computer)
    return;
  if (auto *warnings = backend_components->glide_computer->GetAirspaceWarnings())
    warnings->AcknowledgeAll();
}

namespace {

constexpr auto R = EventPermission::RUN;
constexpr auto A = EventPermission::ASK;
constexpr auto X = EventPermission::REFUSE;

/* by source: script, loaded gce/ne, loaded key/gesture/menu, built-in */
constexpr EventPermissions ANY{R, R, R, R};
/* a sentence or command to an instrument can switch its output off, and
   with it the traffic warnings, or overwrite its calibration */
constexpr EventPermissions INSTRUMENT{X, A, A, R};
/* the built-in bindings start no program: it comes from a file */
constexpr EventPermissions STARTS_PROGRAM{X, A, A, A};
/* only one of the lua folder, and only on the pilot's yes */
constexpr EventPermissions STARTS_SCRIPT{A, A, A, A};
/* scripts come from restores, imports and downloads */
constexpr EventPermissions READS_PROFILE{X, R, R, R};
/* into its own folder; an existing file only on the pilot's yes */
constexpr EventPermissions WRITES_FILE{X, A, A, A};

/** An entry of the event table: every event names what it may do from
    each source, so that none is added without. */
struct EventEntry {
  const char *name;
  EventPermissions permissions;

  constexpr EventEntry(const char *_name,
                       EventPermissions _permissions) noexcept
    :name(_name), permissions(_permissions) {}
};

/* in the table order, which the name lookup follows */
constexpr std::array<EventEntry, N_EVENT_HANDLERS> table = {{
  {"AbortTask", ANY},
  {"AdjustForecastTemperature", ANY},
  {"AdjustVarioFilter", INSTRUMENT},
  {"VarioAudioMode", ANY},
  {"VarioVolume", ANY},
  {"AdjustWaypoint", ANY},
  {"Analysis", ANY},
  {"ArmAdvance", ANY},
  {"AudioDeadband", ANY},
  {"Ballast", ANY},
  {"Bugs", ANY},
  {"Calculator", ANY},
  {"Checklist", ANY},
  {"FrequencyCard", ANY},
  {"ClearAirspaceWarnings", ANY},
  {"AirspaceWarnings", ANY},
  {"ClearStatusMessages", ANY},
  {"Logbook", ANY},
  {"Logger", ANY},
  {"MacCready", ANY},
  {"MainMenu", ANY},
  {"MarkLocation", ANY},
  {"PilotEvent", ANY},
  {"Mode", ANY},
  {"NearestAirspaceDetails", ANY},
  {"NOTAMList", ANY},
  {"NearestWaypointDetails", ANY},
  {"NearestMapItems", ANY},
  {"Null", ANY},
  {"Page", ANY},
  {"Pan", ANY},
  {"PlaySound", ANY},
  {"ProfileLoad", READS_PROFILE},
  {"ProfileSave", WRITES_FILE},
  {"RepeatStatusMessage", ANY},
  {"Run", STARTS_PROGRAM},
  {"QuickGuide", ANY},
  {"GestureHelp", ANY},
  {"ScreenModes", ANY},
  {"Device", ANY},
  {"SendNMEA", INSTRUMENT},
  {"SendNMEAPort1", INSTRUMENT},
  {"SendNMEAPort2", INSTRUMENT},
  {"Setup", ANY},
  {"SnailTrail", ANY},
  {"AirSpace", ANY},
  {"AirspaceLabels", ANY},
  {"Sounds", ANY},
  {"Status", ANY},
  {"StatusMessage", ANY},
  {"TaskLoad", ANY},
  {"TaskSave", WRITES_FILE},
  {"TaskTransition", ANY},
  {"TerrainTopography", ANY},
  {"TerrainTopology", ANY},
  {"WaypointDetails", ANY},
  {"WaypointDetailsPersistent", ANY},
  {"WeatherOverlay", ANY},
  {"WaypointImage", ANY},
  {"WaypointEditor", ANY},
  {"Zoom", ANY},
  {"Brightness", ANY},
  {"DeclutterLabels", ANY},
  {"Exit", ANY},
  {"FLARMRadar", ANY},
  {"ThermalAssistant", ANY},
  {"Beep", ANY},
  {"UserDisplayModeForce", ANY},
  {"AirspaceDisplayMode", ANY},
  {"AutoLogger", ANY},
  {"GotoLookup", ANY},
  {"InfoBoxGeometry", ANY},
  {"TextSize", ANY},
  {"AddWaypoint", ANY},
  {"Traffic", ANY},
  {"FlarmTraffic", ANY},
  {"FlarmDetails", ANY},
  {"Credits", ANY},
  {"DarkMode", ANY},
  {"Weather", ANY},
  {"QuickMenu", ANY},
  {"QuickMenuPhase", ANY},
  {"ArrangeInfoBoxes", ANY},
  {"RecorderDownload", ANY},
  {"FileManager", ANY},
  {"DataManagement", ANY},
  {"ExportFlights", ANY},
  {"RunLuaFile", STARTS_SCRIPT},
  {"ResetTask", ANY},
  {"LockScreen", ANY},
  {"ExchangeFrequencies", INSTRUMENT},
  {"UploadIGCFile", ANY},
  {"OrientationCruise", ANY},
  {"OrientationCircling", ANY},
  {"DistanceRings", ANY},
  {"MapDisplay", ANY},
}};


/* dialogs and views of the libraries above the shell: their seam, which
   logs while none is installed */
template<std::size_t I>
void
DialogSeam(const char *argument)
{
  RunEventSeam(table[I].name, Argument(argument));
}

constexpr std::size_t
IndexOf(std::string_view name) noexcept
{
  for (std::size_t i = 0; i < table.size(); ++i)
    if (name == table[i].name)
      return i;
  return table.size();
}

template<std::size_t... I>
constexpr std::array<Handler, N_EVENT_HANDLERS>
MakeHandlers(std::index_sequence<I...>) noexcept
{
  return {&DialogSeam<I>...};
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
  h[IndexOf("Zoom")] = eventZoom;
  h[IndexOf("Pan")] = eventPan;
  h[IndexOf("NearestMapItems")] = eventNearestMapItems;
  h[IndexOf("SnailTrail")] = eventSnailTrail;
  h[IndexOf("AirSpace")] = eventAirSpace;
  h[IndexOf("AirspaceLabels")] = eventAirspaceLabels;
  h[IndexOf("AirspaceDisplayMode")] = eventAirspaceDisplayMode;
  h[IndexOf("TerrainTopography")] = eventTerrainTopography;
  h[IndexOf("TerrainTopology")] = eventTerrainTopography;
  h[IndexOf("DeclutterLabels")] = eventDeclutterLabels;
  h[IndexOf("DistanceRings")] = eventDistanceRings;
  h[IndexOf("OrientationCruise")] = eventOrientationCruise;
  h[IndexOf("OrientationCircling")] = eventOrientationCircling;
  h[IndexOf("UserDisplayModeForce")] = eventUserDisplayModeForce;
  h[IndexOf("ScreenModes")] = eventScreenModes;
  h[IndexOf("Page")] = eventPage;
  h[IndexOf("DarkMode")] = eventDarkMode;
  h[IndexOf("TextSize")] = eventTextSize;
  h[IndexOf("InfoBoxGeometry")] = eventInfoBoxGeometry;
  h[IndexOf("Brightness")] = eventBrightness;
  h[IndexOf("FLARMRadar")] = eventFLARMRadar;
  h[IndexOf("FlarmTraffic")] = eventFlarmTraffic;
  h[IndexOf("ThermalAssistant")] = eventThermalAssistant;
  h[IndexOf("Traffic")] = eventTraffic;
  h[IndexOf("AdjustForecastTemperature")] = eventAdjustForecastTemperature;
  h[IndexOf("ArmAdvance")] = eventArmAdvance;
  h[IndexOf("AdjustWaypoint")] = eventAdjustWaypoint;
  h[IndexOf("WaypointDetails")] = eventWaypointDetails;
  h[IndexOf("WaypointDetailsPersistent")] = eventWaypointDetailsPersistent;
  h[IndexOf("ClearAirspaceWarnings")] = eventClearAirspaceWarnings;
  h[IndexOf("AddWaypoint")] = eventAddWaypoint;
  h[IndexOf("Calculator")] = eventCalculator;
  h[IndexOf("RecorderDownload")] = eventRecorderDownload;
  h[IndexOf("UploadIGCFile")] = eventUploadIGCFile;
  h[IndexOf("FlarmDetails")] = eventFlarmDetails;
  h[IndexOf("WeatherOverlay")] = eventWeatherOverlay;
  h[IndexOf("NearestAirspaceDetails")] = eventNearestAirspaceDetails;
  h[IndexOf("AirspaceWarnings")] = eventAirspaceWarnings;
  h[IndexOf("LockScreen")] = eventLockScreen;
  h[IndexOf("NearestWaypointDetails")] = eventNearestWaypointDetails;
  h[IndexOf("Setup")] = eventSetup;
  h[IndexOf("Exit")] = eventExit;
  h[IndexOf("Run")] = eventRun;
  h[IndexOf("RunLuaFile")] = eventRunLuaFile;
  h[IndexOf("ProfileLoad")] = eventProfileLoad;
  h[IndexOf("ProfileSave")] = eventProfileSave;
  h[IndexOf("QuickMenu")] = eventQuickMenu;
  h[IndexOf("QuickMenuPhase")] = eventQuickMenuPhase;
  h[IndexOf("Sounds")] = eventSounds;
  h[IndexOf("VarioVolume")] = eventVarioVolume;
  h[IndexOf("VarioAudioMode")] = eventVarioAudioMode;
  h[IndexOf("AudioDeadband")] = eventAudioDeadband;
  h[IndexOf("PlaySound")] = eventPlaySound;
  h[IndexOf("Beep")] = eventBeep;
  h[IndexOf("AdjustVarioFilter")] = eventAdjustVarioFilter;
  h[IndexOf("SendNMEA")] = eventSendNMEA;
  h[IndexOf("SendNMEAPort1")] = eventSendNMEAPort1;
  h[IndexOf("SendNMEAPort2")] = eventSendNMEAPort2;
  h[IndexOf("Device")] = eventDevice;
  h[IndexOf("ExchangeFrequencies")] = eventExchangeFrequencies;
  h[IndexOf("ClearStatusMessages")] = eventClearStatusMessages;
  h[IndexOf("RepeatStatusMessage")] = eventRepeatStatusMessage;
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
      return table[i].name;
  return nullptr;
}

const char *
GetEventTableName(unsigned index) noexcept
{
  return index < table.size() ? table[index].name : nullptr;
}

EventPermission
GetEventPermission(Handler handler, EventSource source) noexcept
{
  for (std::size_t i = 0; i < handlers.size(); ++i)
    if (handlers[i] == handler)
      return table[i].permissions[unsigned(source)];
  return EventPermission::REFUSE;
}

EventPermission
GetEventPermission(std::string_view name, EventSource source) noexcept
{
  const std::size_t i = IndexOf(name);
  return i < table.size() ? table[i].permissions[unsigned(source)]
                          : EventPermission::REFUSE;
}

} // namespace InputEvents
