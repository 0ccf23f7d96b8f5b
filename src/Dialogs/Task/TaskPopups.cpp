#include "TaskPopups.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "Task/Advance/TaskAdvance.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Dialog/QuestionWidget.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

PopupAction
TaskAdvanceMonitorState::Check(unsigned active_index, bool need_to_arm,
                               bool shown) noexcept
{
  PopupAction action = PopupAction::NONE;
  if (need_to_arm && !shown) {
    /* answered or dismissed for this point already */
    if (!(last_need && last_active == active_index))
      action = PopupAction::SHOW;
  } else if (!need_to_arm && shown)
    action = PopupAction::REMOVE;

  last_active = active_index;
  last_need = need_to_arm;
  return action;
}

PopupAction
MatTaskMonitorState::Check(int candidate, bool shown) noexcept
{
  PopupAction action = PopupAction::NONE;
  if (candidate >= 0) {
    if (!shown && candidate != last_id)
      action = PopupAction::SHOW;
  } else if (shown)
    action = PopupAction::REMOVE;

  last_id = candidate;
  return action;
}

WaypointPtr
FindMatCandidate(const Waypoints &waypoints, const GeoPoint &location,
                 std::span<const unsigned> task_ids)
{
  auto w = waypoints.GetNearestIf(location, MAT_CANDIDATE_RANGE,
                                  [](const Waypoint &wp) {
                                    return wp.IsTurnpoint();
                                  });
  if (w == nullptr ||
      std::find(task_ids.begin(), task_ids.end(), w->id) != task_ids.end())
    return nullptr;
  return w;
}

void
ShowCustomBottomWidget(std::unique_ptr<Widget> widget)
{
  MainWindow *main = GetMainWindow();
  if (main == nullptr)
    return;
  PageActions::SetCustomBottom(GetUIState(), GetUISettings().pages);
  main->SetBottomWidget(std::move(widget));
}

void
RestoreBottomWidget()
{
  if (MainWindow *main = GetMainWindow())
    PageActions::RestoreBottom(GetUIState(), GetUISettings().pages, *main);
}

namespace {

/* a pop-up's own button must not delete the pop-up under its feet: the
   page's bottom comes back from the event loop */
void
RestoreBottomWidgetSoon() noexcept
{
  /* never destroyed: a button may fire during the program's exit */
  static UI::Timer *const timer = new UI::Timer([]{ RestoreBottomWidget(); });
  timer->Schedule(std::chrono::milliseconds{0});
}

ProtectedTaskManager *
GetTaskManager() noexcept
{
  return backend_components != nullptr
    ? backend_components->protected_task_manager.get() : nullptr;
}

class TaskAdvanceWidget;
TaskAdvanceWidget *advance_widget = nullptr;
TaskAdvanceMonitorState advance_state;

class TaskAdvanceWidget final : public QuestionWidget {
public:
  TaskAdvanceWidget()
    :QuestionWidget(TranslateText("In sector, arm advance when ready")) {
    AddButton(TranslateText("Arm"), []{
      if (auto *tm = GetTaskManager()) {
        ProtectedTaskManager::ExclusiveLease lease(*tm);
        lease->GetTaskAdvance().SetArmed(true);
      }
      RestoreBottomWidgetSoon();
    });
    AddButton(TranslateText("Dismiss"), []{ RestoreBottomWidgetSoon(); });
  }

  ~TaskAdvanceWidget() noexcept override {
    if (advance_widget == this)
      advance_widget = nullptr;
  }
};

class MatTaskAddWidget;
MatTaskAddWidget *mat_widget = nullptr;
MatTaskMonitorState mat_state;

class MatTaskAddWidget final : public QuestionWidget {
  WaypointPtr waypoint;
  char text[256];

public:
  explicit MatTaskAddWidget(WaypointPtr _waypoint)
    :QuestionWidget(text), waypoint(std::move(_waypoint)) {
    snprintf(text, sizeof(text), "%s\n%s", waypoint->name.c_str(),
             TranslateText("Add this turn point?"));
    AddButton(TranslateTextInContext("Button", "Add"), [this]{
      WaypointPtr w = waypoint;
      if (auto *tm = GetTaskManager())
        tm->InsertMatPoint(std::move(w));
      RestoreBottomWidgetSoon();
    });
    AddButton(TranslateText("Dismiss"), []{ RestoreBottomWidgetSoon(); });
  }

  ~MatTaskAddWidget() noexcept override {
    if (mat_widget == this)
      mat_widget = nullptr;
  }
};

} // namespace

void
CheckTaskAdvancePopup()
{
  const DerivedInfo &calculated = GetUIBlackboard().Calculated();
  const TaskStats &stats = calculated.ordered_task_stats;
  switch (advance_state.Check(stats.active_index, stats.need_to_arm,
                              advance_widget != nullptr)) {
  case PopupAction::SHOW: {
    auto w = std::make_unique<TaskAdvanceWidget>();
    advance_widget = w.get();
    ShowCustomBottomWidget(std::move(w));
    break;
  }
  case PopupAction::REMOVE:
    RestoreBottomWidget();
    break;
  case PopupAction::NONE:
    break;
  }
}

void
CheckMatTaskPopup()
{
  const UIBlackboard &blackboard = GetUIBlackboard();
  const DerivedInfo &calculated = blackboard.Calculated();
  const MoreData &basic = blackboard.Basic();
  const TaskStats &stats = calculated.ordered_task_stats;
  auto *task_manager = GetTaskManager();

  WaypointPtr candidate;
  if (task_manager != nullptr && data_components != nullptr &&
      data_components->waypoints != nullptr &&
      calculated.task_mode == 1 && stats.task_valid && stats.is_mat &&
      stats.start.HasStarted() && !stats.task_finished && !stats.inside_oz &&
      basic.location_available) {
    std::vector<unsigned> ids;
    bool finish_next = false;
    {
      const ProtectedTaskManager::Lease lease(*task_manager);
      const OrderedTask &task = lease->GetOrderedTask();
      finish_next = task.GetActiveTaskPointIndex() + 1 == task.TaskSize();
      for (unsigned i = 0; i < task.TaskSize(); ++i)
        ids.push_back(task.GetPoint(i)->GetWaypoint().id);
    }
    if (finish_next)
      candidate = FindMatCandidate(*data_components->waypoints, basic.location, ids);
  }

  switch (mat_state.Check(candidate != nullptr ? int(candidate->id) : -1,
                          mat_widget != nullptr)) {
  case PopupAction::SHOW: {
    auto w = std::make_unique<MatTaskAddWidget>(candidate);
    mat_widget = w.get();
    ShowCustomBottomWidget(std::move(w));
    break;
  }
  case PopupAction::REMOVE:
    RestoreBottomWidget();
    break;
  case PopupAction::NONE:
    break;
  }
}
