#include "TaskPanels.hpp"
#include "TaskManagerDialog.hpp"
#include "TaskManagerLogic.hpp"
#include "TaskPointDialog.hpp"
#include "DialogsCommon/TaskTexts.hpp"
#include "Dialogs/Waypoint/WaypointListDialog.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/UIGlobals.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "MovingMap/TaskRenderer.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Formatter/AngleFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>

using namespace TaskManagerLogic;

namespace {

class TaskEditPanel final : public ListWidget {
  TaskManagerDialog &dialog;

  /* the copy last shown: another one (loaded, reverted, received) puts
     the cursor back on the first row */
  unsigned shown_generation = ~0u;

  TwoTextRowsRenderer row_renderer;

  TextWidget *summary = nullptr;
  ButtonPanelWidget *buttons_widget = nullptr;

  Button *edit_button = nullptr, *finish_button = nullptr,
    *down_button = nullptr, *up_button = nullptr,
    *reverse_button = nullptr, *clear_button = nullptr;

public:
  explicit TaskEditPanel(TaskManagerDialog &_dialog) noexcept
    :dialog(_dialog) {}

  void SetParts(TextWidget &_summary, ButtonPanelWidget &_buttons) noexcept {
    summary = &_summary;
    buttons_widget = &_buttons;
  }

  void CreateButtons(ButtonPanel &buttons);

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    CreateList(parent, look, rc,
               row_renderer.CalculateLayout(look.text_font, look.small_font));
    CreateButtons(buttons_widget->GetButtonPanel());
  }

  void Show(const PixelRect &rc) override {
    TakeTask();
    dialog.SetEditPageRefresh([this]{ TakeTask(); });
    ListWidget::Show(rc);
  }

  void Hide() noexcept override {
    dialog.SetEditPageRefresh({});
    ListWidget::Hide();
  }

  void Reactivate() noexcept override {
    dialog.TaskViewClicked();
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;

  void OnCursorMoved(unsigned) noexcept override {
    UpdateButtons();
  }

  bool CanActivateItem(unsigned) const noexcept override {
    return true;
  }

  void OnActivateItem(unsigned index) noexcept override {
    EditTaskPoint(index);
  }

private:
  OrderedTask &GetTask() const noexcept {
    return dialog.GetTask();
  }

  void TakeTask() {
    if (dialog.GetTaskGeneration() != shown_generation) {
      shown_generation = dialog.GetTaskGeneration();
      GetList().SetCursorIndex(0);
    }
    RefreshView();
  }

  void Changed() {
    dialog.GetModified() = true;
    RefreshView();
  }

  void RefreshView();
  void UpdateButtons();
  void EditTaskPoint(unsigned index);
  void MoveUp();
  void MoveDown();
};

void
TaskEditPanel::CreateButtons(ButtonPanel &buttons)
{
  edit_button = &buttons.Add(TranslateText("Edit Point"), [this]{
    EditTaskPoint(GetList().GetCursorIndex());
  });
  finish_button = &buttons.Add(TranslateText("Make Finish"), [this]{
    /* a conversion that only this button made must reach the commit */
    if (TaskManagerLogic::MakeFinish(GetTask()))
      dialog.GetModified() = true;
    RefreshView();
  });
  down_button = &buttons.AddSymbol("v", [this]{ MoveDown(); });
  up_button = &buttons.AddSymbol("^", [this]{ MoveUp(); });
  reverse_button = &buttons.Add(TranslateText("Reverse"), [this]{
    if (TaskManagerLogic::Reverse(GetTask()))
      Changed();
  });
  clear_button = &buttons.Add(TranslateText("Clear All"), [this]{
    if (TaskManagerLogic::ClearAll(GetTask()))
      Changed();
  });
}

void
TaskEditPanel::UpdateButtons()
{
  if (edit_button == nullptr)
    return;
  const auto b = GetEditButtons(GetTask(), GetList().GetCursorIndex());
  finish_button->SetEnabled(b.make_finish);
  down_button->SetEnabled(b.move_down);
  up_button->SetEnabled(b.move_up);
  reverse_button->SetEnabled(b.reverse);
}

void
TaskEditPanel::RefreshView()
{
  dialog.RefreshTaskView();

  OrderedTask &task = GetTask();
  GetList().SetLength(GetTurnPointRowCount(task));
  GetList().Invalidate();
  UpdateButtons();

  if (summary != nullptr)
    summary->SetText(FormatTaskSummary(task, false));
}

void
TaskEditPanel::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                           unsigned index) noexcept
{
  const OrderedTask &task = GetTask();
  const int padding = int(Layout::text_padding);

  if (index >= task.TaskSize()) {
    row_renderer.DrawFirstRow(canvas, {rc.left + padding, rc.top, rc.right, rc.bottom},
                              TranslateText("Add Turnpoint"));
    return;
  }

  const OrderedTaskPoint &point = *task.GetPoint(index);
  const int square = int(rc.GetHeight());
  PixelRect text_rc = rc;
  text_rc.left += square + padding;

  if (index > 0) {
    const GeoVector leg(task.GetPoint(index - 1)->GetLocation(),
                        point.GetLocation());
    if (leg.distance > 0.01) {
      char distance[32], bearing[16];
      FormatUserDistanceSmart(leg.distance, distance, true, 1000, 100);
      FormatBearing(bearing, sizeof(bearing), leg.bearing);
      const int right1 = row_renderer.DrawRightFirstRow(canvas, text_rc, distance);
      const int right2 = row_renderer.DrawRightSecondRow(canvas, text_rc, bearing);
      text_rc.right = std::min(right1, right2);
    }
  }

  const std::string zone = FormatZoneDescription(point.GetObservationZone());
  if (!zone.empty())
    row_renderer.DrawSecondRow(canvas, text_rc, zone);
  row_renderer.DrawFirstRow(canvas, text_rc,
                            FormatTaskPointLabel(point.GetType(),
                                                 point.GetWaypoint().name,
                                                 index));

  const MainWindow *main = GetMainWindow();
  if (main != nullptr && main->GetLook() != nullptr) {
    const int radius = std::max(1, square / 2 - padding);
    DrawOZPreview(canvas, point.GetObservationZone(),
                  {rc.left + square / 2, rc.top + square / 2}, unsigned(radius),
                  main->GetLook()->map.task, main->GetLook()->map.airspace);
  }
}

void
TaskEditPanel::EditTaskPoint(unsigned index)
{
  OrderedTask &task = GetTask();
  if (index < task.TaskSize()) {
    if (ShowTaskPointDialog(task, index)) {
      task.SetName({});
      task.UpdateGeometry();
      Changed();
    }
    return;
  }

  if (index >= GetTurnPointRowCount(task) || data_components == nullptr ||
      data_components->waypoints == nullptr)
    return;

  GeoPoint location = GeoPoint::Invalid();
  if (task.TaskSize() > 0)
    location = task.GetPoint(task.TaskSize() - 1)->GetLocation();
  else if (GetUIBlackboard().Basic().location_available)
    location = GetUIBlackboard().Basic().location;

  auto waypoint = ShowWaypointListDialog(*data_components->waypoints, location,
                                         &task, index);
  if (waypoint != nullptr && AppendWaypoint(task, std::move(waypoint)))
    Changed();
}

void
TaskEditPanel::MoveUp()
{
  const unsigned c = GetList().GetCursorIndex();
  if (TaskManagerLogic::MoveUp(GetTask(), c)) {
    GetList().SetCursorIndex(c - 1);
    Changed();
  }
}

void
TaskEditPanel::MoveDown()
{
  const unsigned c = GetList().GetCursorIndex();
  if (TaskManagerLogic::MoveDown(GetTask(), c)) {
    GetList().SetCursorIndex(c + 1);
    Changed();
  }
}

} // namespace

std::unique_ptr<Widget>
CreateTaskEditPanel(TaskManagerDialog &dialog)
{
  auto list = std::make_unique<TaskEditPanel>(dialog);
  auto summary = std::make_unique<TextWidget>();
  TaskEditPanel &l = *list;
  TextWidget &s = *summary;
  auto panel = std::make_unique<ButtonPanelWidget>(
    std::make_unique<TwoWidgets>(std::move(list), std::move(summary), true));
  l.SetParts(s, *panel);
  return panel;
}
