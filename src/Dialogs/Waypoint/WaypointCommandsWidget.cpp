#include "WaypointCommandsWidget.hpp"
#include "WaypointDetailsDialog.hpp"
#include "WaypointEditor.hpp"
#include "Dialogs/Task/WaypointTaskCommands.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Geodata/Waypoint/HomeGlue.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/Components.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Forms/Form/Form.hpp"
#include "Foundation/OS/Translation.hpp"

static constexpr int RESULT_OK = 2;

static bool
IsInOrderedTask(ProtectedTaskManager &task_manager, const Waypoint &waypoint)
{
  const ProtectedTaskManager::Lease tm(task_manager);
  const OrderedTask &task = tm->GetOrderedTask();
  for (unsigned i = 0; i < task.TaskSize(); ++i)
    if (task.GetPoint(i)->GetWaypoint().id == waypoint.id)
      return true;
  return false;
}

void
WaypointCommandsWidget::Close()
{
  result.changed = true;
  if (form != nullptr)
    form->SetModalResult(RESULT_OK);
}

void
WaypointCommandsWidget::Prepare(ContainerWindow &, const PixelRect &)
{
  const bool navigation = task_manager != nullptr;
  for (const auto command : {WaypointTaskCommand::REPLACE, WaypointTaskCommand::INSERT,
                             WaypointTaskCommand::APPEND, WaypointTaskCommand::REMOVE})
    AddButton(TranslateText(GetWaypointTaskCommandCaption(command)), [this, command]{
      if (task_manager != nullptr &&
          RunWaypointTaskCommand(command, *task_manager, waypoint))
        Close();
    });
  SetRowEnabled(REPLACE, navigation);
  SetRowEnabled(INSERT, navigation);
  SetRowEnabled(APPEND, navigation);
  SetRowEnabled(REMOVE, navigation && IsInOrderedTask(*task_manager, *waypoint));

  AddButton(is_simulator_mode()
            ? TranslateText("Set as Startup Location")
            : TranslateText("Set as New Home"),
            [this]{ SetHome(); });
  AddButton(TranslateText("Pan to Waypoint"), [this]{ PanTo(); });

  const bool frequency = waypoint->radio_frequency.IsValid();
  AddButton(TranslateText("Set Active Frequency"), [this]{
    SettingsActions::SetActiveFrequency(GetComputerSettings(), waypoint->radio_frequency,
                                        waypoint->name.c_str(), true);
  });
  AddButton(TranslateText("Set Standby Frequency"), [this]{
    SettingsActions::SetStandbyFrequency(GetComputerSettings(), waypoint->radio_frequency,
                                         waypoint->name.c_str(), true);
  });
  SetRowEnabled(ACTIVE_FREQUENCY, frequency);
  SetRowEnabled(STANDBY_FREQUENCY, frequency);

  AddButton(TranslateText("Edit"), [this]{ Edit(); });
  SetRowEnabled(EDIT, allow_editing && waypoints != nullptr);
}

void
WaypointCommandsWidget::SetHome()
{
  ComputerSettings &settings = GetComputerSettings();
  settings.home_waypoint = int(waypoint->id);
  settings.home_location_available = true;
  settings.home_location = waypoint->location;

  if (waypoints != nullptr) {
    const ScopeSuspendAllThreads suspend;
    UpdateHome(*waypoints, settings,
               data_components != nullptr ? data_components->terrain.get() : nullptr,
               false);
  } else
    Profile::SetHomeLocation(int(waypoint->id), waypoint->location);

  Profile::Save();
  Close();
}

void
WaypointCommandsWidget::PanTo()
{
  if (!PanMapTo(waypoint->location) || form == nullptr)
    return;
  result.panned = true;
  if (result.pan_sets_changed)
    result.changed = true;
  form->SetModalResult(RESULT_OK);
}

void
WaypointCommandsWidget::Edit()
{
  if (waypoints == nullptr)
    return;
  Waypoint copy = *waypoint;
  copy.origin = Waypoint::Origin::User;
  if (!ShowWaypointEditor(copy))
    return;

  Close();
  {
    const ScopeSuspendAllThreads suspend;
    waypoints->Replace(waypoint, std::move(copy));
    waypoints->Optimise();
  }
  SaveUserWaypointsLogged(*waypoints);
}
