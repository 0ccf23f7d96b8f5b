#include "InputHooks.hpp"
#include "InputEvents.hpp"
#include "InputNames.hpp"
#include "WindowAccess.hpp"
#include "Shell/Pages.hpp"
#include "LabelMacros.hpp"
#include "MenuBar.hpp"

#include "Device/Descriptor/DeviceHooks.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "RecordingReplay/Replay.hpp"
#include "Shell/Components.hpp"
#include "Shell/ExitAction.hpp"
#include "Shell/MainTimer.hpp"
#include "Shell/UIState.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Advance/TaskAdvance.hpp"

namespace {

/** What the running program can tell; the logger and the weather are
    not available yet. */
class ProgramLabelState final : public LabelStateProvider {
public:
  LabelState GetLabelState() const override {
    LabelState s;
    const UISettings &ui = GetUISettings();
    const auto &map = ui.map;
    const auto &basic = GetUIBlackboard().Basic();
    const auto &calculated = GetUIBlackboard().Calculated();
    const ComputerSettings &computer = GetComputerSettings();

    if (backend_components != nullptr &&
        backend_components->protected_task_manager) {
      s.task_manager = true;
      ProtectedTaskManager::Lease lease(*backend_components->protected_task_manager);
      const TaskManager &tm = *lease;
      s.task_mode = unsigned(tm.GetMode());
      const auto &stats = tm.GetStats();
      const auto &common = tm.GetCommonStats();
      s.active_task_valid = tm.GetActiveTask() != nullptr && stats.task_valid;
      s.ordered_task_valid = tm.GetOrderedTaskStats().task_valid;
      s.has_next = common.active_has_next;
      s.has_previous = common.active_has_previous;
      s.next_is_last = common.next_is_last;
      s.previous_is_first = common.previous_is_first;
      s.optional_starts = s.task_mode == 1 && stats.has_optional_starts;
      s.advance_state = unsigned(tm.GetTaskAdvance().GetState());
      s.task_started = stats.start.HasStarted();
    }
    s.auto_mc = computer.task.auto_mc;
    s.auto_mc_mode = unsigned(computer.task.auto_mc_mode);

    if (data_components != nullptr) {
      s.airspace_loaded = data_components->airspaces &&
        !data_components->airspaces->IsEmpty();
      s.waypoints_loaded = data_components->waypoints &&
        !data_components->waypoints->IsEmpty();
    }

    s.flarm_connected = basic.flarm.IsDetected();
    s.circling = calculated.circling.circling;
    s.from_replay = basic.gps.replay;
    s.live_gps = basic.location_available && !basic.gps.replay &&
      !basic.gps.simulator;
    s.terrain_valid = calculated.terrain_valid;

    s.traffic_flavour = InputEvents::IsFlavour("Traffic");

    s.trail_length = map.trail.length;
    s.airspace_drawn = map.airspace.enable;
    s.airspace_labels = map.airspace.label_selection;
    s.terrain_drawn = map.terrain.enable;
    s.topography_drawn = map.topography_enabled;
    if (InputWindow::GetPageHost() != nullptr)
      s.full_screen = InputWindow::IsFullScreen();
    s.auto_zoom = map.auto_zoom_enabled;
    s.distance_rings = map.show_distance_rings;
    s.waypoint_label_mode = map.waypoint.label_selection;

    const UIState &state = GetUIState();
    s.aux_infoboxes = state.auxiliary_enabled;
    s.forced_display_mode = unsigned(state.force_display_mode);
    return s;
  }
};

const ProgramLabelState program_label_state;

} // namespace

void
InputEvents::InstallHooks() noexcept
{
  show_menu.Install([] { ShowMenu(); });
  process_key.Install([](unsigned key_code) { return ProcessKey(key_code); });
  map_process_key.Install([](unsigned key_code) { return ProcessKey(key_code); });
  map_zoom_event.Install([](int direction) {
    if (const auto zoom = FindEventHandler("Zoom"))
      zoom(direction > 0 ? "in" : "out");
  });

  InfoBoxHooks::process_key.Install([](unsigned key_code) {
    const int mode = GetConfig().FindMode("infobox");
    return mode >= 0 && ProcessKey(unsigned(mode), key_code);
  });

  /* both into the one queue: the devices and the glide computer by
     number, the main timer's GPS waits by name */
  /* a recorder that a test put there before the program started
     stays */
  if (!queue_glide_computer_event.IsInstalled())
    queue_glide_computer_event.Install([](unsigned event) {
      QueueGlideComputerEvent(event);
    });
  queue_gce_event.Install([](const char *event) {
    QueueGlideComputerEvent(event);
  });

  show_progress_text.Install([](const char *text) { ShowProgressText(text); });

  SetLabelStateProvider(&program_label_state);
}
