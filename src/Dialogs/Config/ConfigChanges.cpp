#include "ConfigChanges.hpp"

#include "Shell/Components.hpp"
#include "Shell/BackendAccess.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/SoundHooks.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/Input/MenuBar.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileFileChanges.hpp"
#include "FlightData/Profile/Language.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Toolkit/Job/VerboseOperationEnvironment.hpp"
#include "Toolkit/Controls/ProgressWindow.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Info/ChecklistDialog.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Geodata/Waypoint/WaypointGlue.hpp"
#include "Geodata/Waypoint/WaypointDetails.hpp"
#include "Geodata/Waypoint/HomeGlue.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"

static ConfigChanges config_changes;

namespace {

/** The progress of the reloads, in the shell's pop-up window. */
class ApplyProgressDisplay final : public StartupProgressDisplay {
public:
  bool IsProgressEnabled() const noexcept override {
    return GetMainWindow() != nullptr;
  }

  bool HasProgressWindow() const noexcept override {
    return GetGlobalPopupWindow() != nullptr;
  }

  void CreateProgressWindow() override {
    if (!HasProgressWindow())
      ShowProgressText("");
  }

  void SetProgressMessage(const char *text) noexcept override {
    try {
      GetGlobalPopupWindow()->SetMessage(text);
    } catch (...) {
    }
  }

  void SetProgressWindowRange(unsigned range) noexcept override {
    try {
      GetGlobalPopupWindow()->SetRange(0, range);
    } catch (...) {
    }
  }

  void SetProgressWindowValue(unsigned value) noexcept override {
    try {
      GetGlobalPopupWindow()->SetValue(value);
    } catch (...) {
    }
  }

  void RedrawProgress() noexcept override {
    if (MainWindow *main = GetMainWindow()) {
      main->Invalidate();
      try {
        main->RefreshIfInvalidated();
      } catch (...) {
      }
    }
  }
};

/**
 * Shows the loads' progress; a loader's error becomes a status message
 * rather than a message box, which would hold the suspended calculation
 * thread until the pilot answers it.
 */
class ApplyOperationEnvironment final : public VerboseOperationEnvironment {
public:
  using VerboseOperationEnvironment::VerboseOperationEnvironment;

  void SetErrorMessage(const char *text) noexcept override {
    LogString(text);
    AddStatusMessage(text);
  }
};

} // namespace

ConfigChanges &
GetConfigChanges() noexcept
{
  return config_changes;
}

void
ResetChangeFlags() noexcept
{
  config_changes = {};
}

void
RaiseFileChangeFlags(const ProfileFileChanges &files) noexcept
{
  ConfigChanges &c = config_changes;
  c.map_file |= files.map;
  c.waypoints |= files.waypoints;
  c.airfield_details |= files.airfields;
  c.airspace |= files.airspace;
  c.flarm_db |= files.flarm;
  c.rasp |= files.rasp;
  c.checklist |= files.checklist;
  c.input_events |= files.input;
}

LookRebuild
CheckLookRebuild(const UISettings &before, const UISettings &after) noexcept
{
  if (before.dark_mode != after.dark_mode ||
      before.info_boxes.theme != after.info_boxes.theme)
    return LookRebuild::LOOK_AND_LAYOUT;

  if (before.info_boxes.use_colors != after.info_boxes.use_colors ||
      before.map.trail.scaling_enabled != after.map.trail.scaling_enabled ||
      before.map.trail.type != after.map.trail.type ||
      before.map.waypoint.landable_style != after.map.waypoint.landable_style)
    return LookRebuild::LOOK;

  return LookRebuild::NONE;
}

static void
ReloadWaypoints(OperationEnvironment &env)
{
  Waypoints &waypoints = *data_components->waypoints;
  LoadWaypoints(waypoints, data_components->terrain.get(), env);
  try {
    ReadWaypointDetails(waypoints, env);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to read airfield details");
  }
}

/** The task keeps its points: those missing from the new files are
    added to the database. */
static void
RelinkTask(Waypoints &waypoints)
{
  if (backend_components == nullptr ||
      backend_components->protected_task_manager == nullptr)
    return;

  ProtectedTaskManager::ExclusiveLease lease{
    *backend_components->protected_task_manager};
  auto clone = lease->GetOrderedTask().Clone(lease->GetTaskBehaviour());
  clone->RelinkWaypoints(waypoints);
  waypoints.Optimise();
}

static void
ReloadAirspaces(OperationEnvironment &env)
{
  if (backend_components != nullptr &&
      backend_components->glide_computer != nullptr) {
    if (auto *warnings = backend_components->glide_computer->GetAirspaceWarnings())
      warnings->Clear();
    /* its copy of the old airspaces must not outlive them */
    if (backend_components->route_planner != nullptr)
      backend_components->route_planner->Reset();
  }

  Airspaces &airspaces = *data_components->airspaces;
  airspaces.Clear();
  ReadAirspace(airspaces, GetComputerSettings().pressure, env);
  if (data_components->terrain != nullptr)
    airspaces.SetGroundLevels(*data_components->terrain);
}

static void
ReloadTopography(MainWindow *main_window)
{
  if (main_window != nullptr)
    main_window->SetTopography(nullptr);

  auto &topography = data_components->topography;
  if (topography == nullptr)
    topography = std::make_unique<TopographyStore>();
  topography->Reset();
  try {
    topography->Load();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to load topography");
  }

  if (main_window != nullptr)
    main_window->SetTopography(topography.get());
}

/** Terrain for the map file: the new one, or the configured one when
    none was loaded yet. */
static void
ReloadTerrain(MainWindow *main_window, bool map_changed)
{
  if (main_window == nullptr)
    return;

  if (map_changed) {
    main_window->LoadTerrain();
    return;
  }

  if (data_components->terrain != nullptr || main_window->IsTerrainLoading())
    return;

  const AllocatedPath path = Profile::GetPath("MapFile");
  if (path != nullptr && File::IsRegular(path))
    main_window->LoadTerrain();
}

void
ApplyConfigurationChanges(const UISettings &before)
{
  if (!program_started || data_components == nullptr)
    return;

  ConfigChanges &changes = config_changes;
  MainWindow *main_window = GetMainWindow();

  SuspendAllThreads();

  try {
    ApplyProgressDisplay display;
    ApplyOperationEnvironment env{display};

    if (changes.language) {
      LoadLanguage();
      InfoBoxManager::ScheduleFullRefresh();
    }

    if (changes.map_file) {
      changes.waypoints = true;
      changes.airfield_details = true;
      changes.airspace = true;
    }
    ReloadTerrain(main_window, changes.map_file);

    if (data_components->waypoints != nullptr &&
        (changes.waypoints || changes.airfield_details)) {
      ReloadWaypoints(env);

      if (changes.waypoints) {
        RelinkTask(*data_components->waypoints);

        UpdateHome(*data_components->waypoints, GetComputerSettings(),
                   data_components->terrain.get(), true);
      }
    }

    if (changes.map_file)
      ReloadTopography(main_window);

    if (changes.airspace && data_components->airspaces != nullptr)
      ReloadAirspaces(env);

    if (changes.flarm_db)
      LoadFlarmDatabases();

    if (changes.rasp)
      reload_rasp();

    if (changes.checklist)
      GetChecklistMemory() = {};

    if (changes.repositories)
      update_user_repositories();

    const UISettings &ui = GetUISettings();
    Units::SetUserUnits(ui.units);
    SetUserCoordinateFormat(CoordinateFormat(ui.coordinate_format));

    if (main_window != nullptr) {
      switch (CheckLookRebuild(before, ui)) {
      case LookRebuild::NONE:
        break;
      case LookRebuild::LOOK:
        main_window->ReinitialiseLook();
        break;
      case LookRebuild::LOOK_AND_LAYOUT:
        main_window->ReinitialiseLook();
        main_window->ReinitialiseLayout();
        break;
      }
    }
  } catch (...) {
    ResumeAllThreads();
    throw;
  }

  ResumeAllThreads();

  const UISettings &ui = GetUISettings();
  set_master_volume(ui.sound.master_volume);
  InputEvents::apply_vario_sound_settings(ui.vario_sound);
  DeleteGlobalPopupWindow();
  SettingsActions::MarkComputerSettingsChanged();

  if (main_window != nullptr) {
    main_window->SendMapSettings(true);
    main_window->FullRedraw();
    main_window->FocusMainContent();
  }
}

void
ShowConfigPanelDialog(std::string_view caption, PageFactory factory)
{
  const UISettings before = GetUISettings();
  ResetChangeFlags();

  bool changed = false;
  try {
    UI::SingleWindow *parent = get_main_window();
    if (parent != nullptr) {
      WidgetDialog dialog(WidgetDialog::Full{}, *parent, get_dialog_look(),
                          caption, factory());
      dialog.AddButton(TranslateText("Close"), 2);
      dialog.ShowModal();
      changed = dialog.GetChanged();
    }
  } catch (...) {
    ApplyConfigurationChanges(before);
    throw;
  }

  if (changed)
    Profile::Save();

  ApplyConfigurationChanges(before);
}
