#include "TaskPanels.hpp"
#include "TaskChoices.hpp"
#include "TaskManagerDialog.hpp"
#include "TaskManagerLogic.hpp"
#include "Shell/Components.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace TaskManagerLogic;

namespace {

enum Row : unsigned {
  TASK_TYPE, MIN_TIME, START_REQUIRES_ARM, START_SCORE_EXIT,
  NAVIGATE_NEAREST, START_OPEN, START_CLOSE, START_MAX_SPEED,
  START_MAX_HEIGHT, START_HEIGHT_REF, FINISH_MIN_HEIGHT,
  FINISH_HEIGHT_REF, PEV_START_WAIT_TIME, PEV_START_WINDOW, FAI_RULES,
};

constexpr std::uint16_t NO_TIME = 0xffff;

std::uint16_t
ToMinutes(int32_t seconds) noexcept
{
  return seconds < 0 ? NO_TIME : std::uint16_t(seconds / 60);
}

int32_t
ToSeconds(std::uint16_t minutes) noexcept
{
  return minutes == NO_TIME ? -1 : int32_t(minutes) * 60;
}

/** The task type and the rules of the working copy. */
class TaskPropertiesPanel final : public RowFormWidget, DataFieldListener {
  TaskManagerDialog &dialog;
  OrderedTask *task = nullptr;
  unsigned shown_generation = 0;
  TaskFactoryType shown_type = TaskFactoryType::Racing;

public:
  explicit TaskPropertiesPanel(TaskManagerDialog &_dialog) noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()), dialog(_dialog) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

  void Show(const PixelRect &rc) override {
    task = &dialog.GetTask();
    shown_generation = dialog.GetTaskGeneration();
    shown_type = task->GetFactoryType();
    RefreshView();
    RowFormWidget::Show(rc);
  }

  bool CanLeave() noexcept override {
    if (IsCurrent()) {
      ReadValues();
      ConvertPointsToType(*task, shown_type);
    }
    return true;
  }

  bool Save(bool &) noexcept override {
    if (IsCurrent())
      ReadValues();
    return true;
  }

  void Reactivate() noexcept override {
    dialog.TaskViewClicked();
  }

private:
  /* the rows show the working copy (not one replaced since) */
  bool IsCurrent() const noexcept {
    return task != nullptr && shown_generation == dialog.GetTaskGeneration();
  }

  void RefreshView();
  void ReadValues();
  void OnModified(DataField &df) noexcept override;
};

void
TaskPropertiesPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  using std::chrono::seconds;
  const int utc_offset = GetComputerSettings().GetUTCOffset().count();

  AddEnum(TranslateText("Task type"),
          TranslateText("Sets the behaviour for the current task."),
          task_type_choices, 4, this);
  AddDuration(TranslateText("AAT min. time"),
              TranslateText("Minimum AAT task time in minutes."),
              seconds{0}, seconds{36000}, seconds{60}, seconds{0}, 2);
  AddBoolean(TranslateText("Arm start manually"),
             TranslateText("Configure whether the start must be armed manually or automatically."),
             false);
  AddBoolean(TranslateText("Score start exit"), nullptr, false);
  AddBoolean(TranslateText("Navigate to nearest point"),
             TranslateText("Navigate to the nearest point of the start and finish zones."),
             false);
  AddRoughTime(TranslateText("Start open time"), nullptr, NO_TIME, utc_offset);
  AddRoughTime(TranslateText("Start close time"), nullptr, NO_TIME, utc_offset);
  AddFloatUserUnit(TranslateText("Start max. speed"),
                   TranslateText("Maximum speed allowed in start observation zone. Set to 0 for no limit."),
                   "%.0f %s", "%.0f", 0, 300, 5, false,
                   UnitGroup::HORIZONTAL_SPEED, 0);
  AddFloatUserUnit(TranslateText("Start max. height"),
                   TranslateText("Maximum height based on start height reference (AGL or MSL) while starting the task. Set to 0 for no limit."),
                   "%.0f %s", "%.0f", 0, 30000, 25, false,
                   UnitGroup::ALTITUDE, 0);
  AddEnum(TranslateText("Start height ref."),
          TranslateText("Reference used for start max height rule."),
          height_reference_choices, 0);
  AddFloatUserUnit(TranslateText("Finish min. height"),
                   TranslateText("Minimum height based on finish height reference (AGL or MSL) while finishing the task. Set to 0 for no limit."),
                   "%.0f %s", "%.0f", 0, 30000, 25, false,
                   UnitGroup::ALTITUDE, 0);
  AddEnum(TranslateText("Finish height ref."),
          TranslateText("Reference used for finish min height rule."),
          height_reference_choices, 0);
  AddDuration(TranslateText("PEV start wait time"),
              TranslateText("Wait time in minutes after Pilot Event and before start gate opens. 0 means start opens immediately."),
              seconds{0}, seconds{1800}, seconds{60}, seconds{0}, 2);
  AddDuration(TranslateText("PEV start window"),
              TranslateText("Number of minutes the start remains open after Pilot Event and PEV wait time. 0 means start will never close after it opens."),
              seconds{0}, seconds{1800}, seconds{60}, seconds{0}, 2);
  AddBoolean(TranslateText("FAI start / finish rules"),
             TranslateText("If enabled, has no max start height or max start speed and requires the minimum height above ground for finish to be greater than 1000m below the start height."),
             false, this);
}

void
TaskPropertiesPanel::RefreshView()
{
  const OrderedTaskSettings &s = task->GetOrderedTaskSettings();
  const auto &start = s.start_constraints;
  const auto &finish = s.finish_constraints;
  const TaskFactoryType type = task->GetFactoryType();
  const RulesRows rows = GetRulesRows(type, finish.fai_finish);

  LoadValueEnum(TASK_TYPE, unsigned(type));
  SetRowVisible(MIN_TIME, rows.aat_min_time);
  LoadValue(MIN_TIME, std::chrono::seconds{s.aat_min_time});
  LoadValue(START_REQUIRES_ARM, start.require_arm);
  LoadValue(START_SCORE_EXIT, start.score_exit);
  LoadValue(NAVIGATE_NEAREST, s.navigate_nearest);
  LoadValueRoughTime(START_OPEN, ToMinutes(start.open_time));
  LoadValueRoughTime(START_CLOSE, ToMinutes(start.close_time));
  LoadValue(START_MAX_SPEED, start.max_speed, UnitGroup::HORIZONTAL_SPEED);
  LoadValue(START_MAX_HEIGHT, double(start.max_height), UnitGroup::ALTITUDE);
  LoadValueEnum(START_HEIGHT_REF, unsigned(start.max_height_ref));
  LoadValue(FINISH_MIN_HEIGHT, double(finish.min_height), UnitGroup::ALTITUDE);
  LoadValueEnum(FINISH_HEIGHT_REF, unsigned(finish.min_height_ref));
  LoadValue(PEV_START_WAIT_TIME, std::chrono::seconds{start.pev_start_wait_time});
  LoadValue(PEV_START_WINDOW, std::chrono::seconds{start.pev_start_window});
  for (unsigned i = START_MAX_SPEED; i <= PEV_START_WINDOW; ++i)
    SetRowVisible(i, rows.constraints);
  SetRowVisible(FAI_RULES, rows.fai_rules);
  LoadValue(FAI_RULES, finish.fai_finish);

  dialog.RefreshTaskView();
}

namespace {

bool
SaveHeight(const RowFormWidget &form, unsigned row, unsigned &metres) noexcept
{
  double value = metres;
  if (!form.SaveValueUserUnit(row, value, UnitGroup::ALTITUDE))
    return false;
  metres = unsigned(std::lround(std::max(value, 0.)));
  return true;
}

bool
SaveSeconds(const RowFormWidget &form, unsigned row, unsigned &seconds) noexcept
{
  std::chrono::seconds value{seconds};
  if (!form.SaveValueDuration(row, value))
    return false;
  seconds = unsigned(std::max<long long>(value.count(), 0));
  return true;
}

bool
SaveTime(const RowFormWidget &form, unsigned row, int32_t &seconds) noexcept
{
  std::uint16_t minutes = ToMinutes(seconds);
  if (!form.SaveValueRoughTime(row, minutes))
    return false;
  seconds = ToSeconds(minutes);
  return true;
}

} // namespace

void
TaskPropertiesPanel::ReadValues()
{
  OrderedTaskSettings s = task->GetOrderedTaskSettings();
  auto &start = s.start_constraints;
  auto &finish = s.finish_constraints;

  bool changed = false;
  changed |= SaveSeconds(*this, MIN_TIME, s.aat_min_time);
  changed |= SaveValueBoolean(START_REQUIRES_ARM, start.require_arm);
  changed |= SaveValueBoolean(START_SCORE_EXIT, start.score_exit);
  changed |= SaveValueBoolean(NAVIGATE_NEAREST, s.navigate_nearest);
  changed |= SaveTime(*this, START_OPEN, start.open_time);
  changed |= SaveTime(*this, START_CLOSE, start.close_time);
  changed |= SaveValueUserUnit(START_MAX_SPEED, start.max_speed,
                               UnitGroup::HORIZONTAL_SPEED);
  changed |= SaveHeight(*this, START_MAX_HEIGHT, start.max_height);
  changed |= SaveValueEnum(START_HEIGHT_REF, start.max_height_ref);
  changed |= SaveHeight(*this, FINISH_MIN_HEIGHT, finish.min_height);
  changed |= SaveValueEnum(FINISH_HEIGHT_REF, finish.min_height_ref);
  changed |= SaveSeconds(*this, PEV_START_WAIT_TIME, start.pev_start_wait_time);
  changed |= SaveSeconds(*this, PEV_START_WINDOW, start.pev_start_window);

  if (changed) {
    task->SetOrderedTaskSettings(s);
    dialog.GetModified() = true;
  }
}

void
TaskPropertiesPanel::OnModified(DataField &df) noexcept
{
  if (&df == GetControl(TASK_TYPE).GetDataField()) {
    const auto type = TaskFactoryType(GetValueEnum(TASK_TYPE));
    if (type == task->GetFactoryType())
      return;
    ReadValues();
    task->SetFactory(type);
    task->UpdateGeometry();
    dialog.GetModified() = true;
    RefreshView();
  } else if (&df == GetControl(FAI_RULES).GetDataField()) {
    const bool fai = GetValueBoolean(FAI_RULES);
    OrderedTaskSettings s = task->GetOrderedTaskSettings();
    if (fai == s.finish_constraints.fai_finish &&
        fai == s.start_constraints.fai_start)
      return;
    s.start_constraints.fai_start = fai;
    s.finish_constraints.fai_finish = fai;
    task->SetOrderedTaskSettings(s);
    dialog.GetModified() = true;
    RefreshView();
  }
}

} // namespace

std::unique_ptr<Widget>
CreateTaskPropertiesPanel(TaskManagerDialog &dialog)
{
  return std::make_unique<VScrollWidget>(UIGlobals::GetDialogLook(),
                                         std::make_unique<TaskPropertiesPanel>(dialog),
                                         true);
}
