#include "TaskManagerDialog.hpp"
#include "TaskManagerLogic.hpp"
#include "TaskPanels.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/UIGlobals.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "MovingMap/TaskPreview.hpp"
#include "Task/File/TaskQRCode.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ButtonRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Look/IconLook.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Foundation/OS/Translation.hpp"

#include <SDL_keycode.h>

#include <algorithm>

using namespace TaskManagerLogic;

namespace {

constexpr int RESULT_OK = 2;

TaskManagerDialog *open_dialog = nullptr;

ProtectedTaskManager *
GetTaskManager() noexcept
{
  return backend_components != nullptr
    ? backend_components->protected_task_manager.get()
    : nullptr;
}

/** The miniature map of a task beside the tabs. */
class TaskMapButtonRenderer final : public ButtonRenderer {
  const DialogLook &look;
  const OrderedTask *task = nullptr;

  mutable std::unique_ptr<BufferCanvas> buffer;
  mutable PixelSize drawn_size{0, 0};

public:
  explicit TaskMapButtonRenderer(const DialogLook &_look) noexcept
    :look(_look) {}

  void SetTask(const OrderedTask *t) noexcept {
    task = t;
    InvalidateBuffer();
  }

  void InvalidateBuffer() noexcept {
    drawn_size = {0, 0};
  }

  unsigned GetMinimumButtonWidth() const noexcept override {
    return Layout::control_height;
  }

  void DrawButton(Canvas &canvas, const PixelRect &rc,
                  ButtonState state) const noexcept override;

private:
  void DrawMap(Canvas &canvas, const PixelRect &rc) const noexcept;
};

void
TaskMapButtonRenderer::DrawMap(Canvas &canvas, const PixelRect &rc) const noexcept
{
  const MainWindow *main = GetMainWindow();
  if (main == nullptr || main->GetLook() == nullptr)
    return;

  const Look &l = *main->GetLook();
  const MoreData &basic = GetUIBlackboard().Basic();
  TaskPreviewContext context{
    GetUISettings().map, l.map.task, l.map.airspace,
    data_components != nullptr ? data_components->terrain.get() : nullptr,
    data_components != nullptr ? data_components->airspaces.get() : nullptr,
    basic.location_available ? basic.location : GeoPoint::Invalid(),
  };

  const unsigned side = std::min(rc.GetWidth(), rc.GetHeight());
  const PixelRect square{
    rc.left + int(rc.GetWidth() - side) / 2,
    rc.top + int(rc.GetHeight() - side) / 2,
    rc.left + int(rc.GetWidth() + side) / 2,
    rc.top + int(rc.GetHeight() + side) / 2,
  };
  DrawTaskPreview(canvas, square, *task, context, true);
}

void
TaskMapButtonRenderer::DrawButton(Canvas &canvas, const PixelRect &rc,
                                  ButtonState state) const noexcept
{
  if (task == nullptr) {
    canvas.DrawFilledRectangle(rc, look.background_color);
  } else {
    const PixelSize size = rc.GetSize();
    if (buffer == nullptr)
      buffer = std::make_unique<BufferCanvas>();
    if (!buffer->IsDefined() || drawn_size != size) {
      buffer->Create(size);
      drawn_size = size;
      buffer->Begin();
      buffer->Clear(look.background_color);
      DrawMap(*buffer, PixelRect{size});
      buffer->End();
    }
    buffer->CopyTo(canvas, rc, PixelRect{size});
  }

  if (state == ButtonState::PRESSED)
    canvas.DrawFilledRectangle(rc, Color(255, 255, 0, 80));
}

/** The "Close" tab: commits, or reverts the working copy. */
class TaskClosePanel final : public NullWidget {
  TaskManagerDialog &dialog;
  const DialogLook &look;

  std::unique_ptr<Button> close_button, revert_button;
  std::unique_ptr<WndFrame> status;

public:
  TaskClosePanel(TaskManagerDialog &_dialog, const DialogLook &_look) noexcept
    :dialog(_dialog), look(_look) {}

  void CommitAndClose() {
    if (dialog.Commit())
      dialog.GetDialog().SetModalResult(RESULT_OK);
  }

  void RefreshStatus() {
    const bool modified = dialog.GetModified();
    status->SetText(modified ? TranslateText("Task has been modified")
                             : TranslateText("Task unchanged"));
    revert_button->SetEnabled(modified);
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    WindowStyle style;
    style.Hide();
    style.TabStop();
    const Layout l = Calculate(rc);
    close_button = std::make_unique<Button>(parent, look.button,
                                            TranslateText("Close"), l.close,
                                            style, [this]{ CommitAndClose(); });
    WindowStyle frame_style;
    frame_style.Hide();
    status = std::make_unique<WndFrame>(parent, look, l.status, frame_style);
    revert_button = std::make_unique<Button>(parent, look.button,
                                             TranslateText("Revert Changes"),
                                             l.revert, style, [this]{
                                               dialog.Revert();
                                               RefreshStatus();
                                             });
  }

  void Unprepare() noexcept override {
    revert_button.reset();
    status.reset();
    close_button.reset();
  }

  bool Activate() noexcept override {
    /* an unmodified task manager closes as soon as this tab is chosen */
    if (!dialog.GetModified())
      dialog.GetDialog().SetModalResult(RESULT_OK);
    return true;
  }

  void Reactivate() noexcept override {
    CommitAndClose();
  }

  void Show(const PixelRect &rc) override {
    const Layout l = Calculate(rc);
    close_button->Move(l.close);
    status->Move(l.status);
    revert_button->Move(l.revert);
    RefreshStatus();
    close_button->Show();
    status->Show();
    revert_button->Show();
  }

  void Hide() noexcept override {
    close_button->Hide();
    status->Hide();
    revert_button->Hide();
  }

  bool SetFocus() noexcept override {
    close_button->SetFocus();
    return true;
  }

  bool HasFocus() const noexcept override {
    return close_button->HasFocus() || revert_button->HasFocus();
  }

private:
  struct Layout {
    PixelRect close, status, revert;
  };

  Layout Calculate(const PixelRect &rc) const noexcept {
    const int padding = int(::Layout::text_padding);
    const int h = int(::Layout::control_height);
    const int text_h = int(look.text_font.GetHeight()) + 2 * padding;
    Layout l;
    l.close = {rc.left + padding, rc.top + padding, rc.right - padding,
               rc.top + padding + h};
    l.status = {l.close.left, l.close.bottom, l.close.right,
                l.close.bottom + text_h};
    l.revert = {l.close.left, l.status.bottom, l.close.right,
                l.status.bottom + h};
    return l;
  }
};

/** The "WeGlide" tab until its services come. */
class EmptyPage final : public NullWidget {
public:
  void Show(const PixelRect &) override {}
  void Hide() noexcept override {}
};

TaskMapButtonRenderer &
GetRenderer(const TabWidget &tabs) noexcept
{
  return static_cast<TaskMapButtonRenderer &>(
    static_cast<ButtonWidget &>(*tabs.GetExtra()).GetRenderer());
}

std::unique_ptr<Widget>
MakeTaskView(TaskManagerDialog &dialog)
{
  return std::make_unique<ButtonWidget>(
    std::make_unique<TaskMapButtonRenderer>(UIGlobals::GetDialogLook()),
    [&dialog]{ dialog.TaskViewClicked(); });
}

} // namespace

TaskManagerDialog::TaskManagerDialog(WndForm &_dialog,
                                     std::unique_ptr<OrderedTask> _task)
  :TabWidget(Orientation::AUTO, MakeTaskView(*this)),
   dialog(_dialog), task(std::move(_task)), modified(task != nullptr)
{
  open_dialog = this;
}

TaskManagerDialog::~TaskManagerDialog() noexcept
{
  if (open_dialog == this)
    open_dialog = nullptr;
}

TaskManagerDialog *
TaskManagerDialog::GetOpen() noexcept
{
  return open_dialog;
}

void
TaskManagerDialog::Initialise(ContainerWindow &parent, const PixelRect &rc)
{
  if (task == nullptr) {
    task = GetTaskManager()->TaskClone();
    modified = false;
  }
  task_view_enlarged = false;

  TabWidget::Initialise(parent, rc);

  const bool icons = UIGlobals::GetDialogSettings().tab_style == 1;
  const IconLook &icon = GetIconLook();

  AddTab(CreateTaskEditPanel(*this), TranslateText("Turn Points"),
         icons ? &icon.task : nullptr);
  AddTab(CreateTaskMiscPanel(*this), TranslateText("Manage"),
         icons ? &icon.wrench : nullptr);
  auto weglide = create_weglide_task_page(*this);
  if (weglide == nullptr)
    weglide = std::make_unique<EmptyPage>();
  AddTab(std::move(weglide), "WeGlide", icons ? &icon.weglide : nullptr);
  AddTab(CreateTaskPropertiesPanel(*this), TranslateText("Rules"),
         icons ? &icon.rules : nullptr);
  AddTab(std::make_unique<TaskClosePanel>(*this, UIGlobals::GetDialogLook()),
         TranslateText("Close"));

  UpdateCaption();
}

void
TaskManagerDialog::Show(const PixelRect &rc)
{
  ShowTaskView(task.get());
  TabWidget::Show(rc);
}

void
TaskManagerDialog::UpdateCaption()
{
  if (task == nullptr)
    return;
  const unsigned i = GetCurrentIndex();
  const std::string tab = i < GetDisplay().GetTabCount()
    ? GetDisplay().GetTabCaption(i) : std::string();
  dialog.SetCaption(FormatCaption(task->GetName(), tab));
}

void
TaskManagerDialog::ShowTaskView(const OrderedTask *t)
{
  GetRenderer(*this).SetTask(t);
  static_cast<ButtonWidget &>(*GetExtra()).Invalidate();
}

void
TaskManagerDialog::RefreshTaskView()
{
  UpdateCaption();
  GetRenderer(*this).InvalidateBuffer();
  static_cast<ButtonWidget &>(*GetExtra()).Invalidate();
}

void
TaskManagerDialog::SwitchToEditTab()
{
  SetCurrent(TURN_POINTS_TAB);
  SetFocus();
}

void
TaskManagerDialog::SwitchToManageTab()
{
  SetCurrent(MANAGE_TAB);
  SetFocus();
}

void
TaskManagerDialog::SelectSecondTab()
{
  SetCurrent(MANAGE_TAB);
  SetFocus();
}

void
TaskManagerDialog::TaskViewClicked()
{
  task_view_enlarged = !task_view_enlarged;
  if (task_view_enlarged)
    ExpandExtra();
  else
    CollapseExtra();
}

void
TaskManagerDialog::RestoreTaskView()
{
  if (task_view_enlarged) {
    task_view_enlarged = false;
    CollapseExtra();
  }
}

void
TaskManagerDialog::ReplaceTask(std::unique_ptr<OrderedTask> t)
{
  /* the view must not draw the old copy once it is gone */
  ShowTaskView(nullptr);
  task = std::move(t);
  ++task_generation;
  ShowTaskView(task.get());
}

void
TaskManagerDialog::SetTask(std::unique_ptr<OrderedTask> t)
{
  /* the page left reads its rows into the old copy, which goes */
  SwitchToEditTab();
  ReplaceTask(std::move(t));
  modified = true;
  UpdateCaption();
  if (GetCurrentIndex() == TURN_POINTS_TAB && edit_page_refresh)
    edit_page_refresh();
}

bool
TaskManagerDialog::Commit()
{
  ProtectedTaskManager *tm = GetTaskManager();
  if (tm == nullptr)
    return true;
  return TaskManagerLogic::Commit(*task, modified, *tm,
                                  data_components != nullptr
                                  ? data_components->waypoints.get()
                                  : nullptr);
}

void
TaskManagerDialog::Revert()
{
  ProtectedTaskManager *tm = GetTaskManager();
  if (tm == nullptr)
    return;
  ReplaceTask(tm->TaskClone());
  modified = false;
  UpdateCaption();
}

bool
TaskManagerDialog::KeyPress(unsigned key_code) noexcept
{
  if (TabWidget::KeyPress(key_code))
    return true;

  if (key_code == SDLK_ESCAPE &&
      EscapeShowsCloseTab(modified, GetCurrentIndex())) {
    SetCurrent(CLOSE_TAB);
    SetFocus();
    return true;
  }

  return false;
}

void
TaskManagerDialog::OnPageFlipped() noexcept
{
  RestoreTaskView();
  TabWidget::OnPageFlipped();
  UpdateCaption();
}

void
ShowTaskManagerDialog(std::unique_ptr<OrderedTask> task)
{
  if (GetTaskManager() == nullptr)
    return;
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  TWidgetDialog<TaskManagerDialog> dialog(WidgetDialog::Full{}, *parent,
                                          UIGlobals::GetDialogLook(),
                                          TranslateText("Task Manager"));
  dialog.SetWidget(std::make_unique<TaskManagerDialog>(dialog, std::move(task)));
  dialog.ShowModal();
}

void
ShowTaskManagerDialog()
{
  ShowTaskManagerDialog(nullptr);
}

void
OnTaskReceived()
{
  MainWindow *main = GetMainWindow();
  if (main == nullptr || main->GetMap() == nullptr)
    return;

  if (TaskManagerDialog *open = TaskManagerDialog::GetOpen()) {
    if (auto t = TakePendingTask())
      open->SetTask(std::move(t));
    return;
  }

  if (main->HasDialog())
    return;

  if (auto t = TakePendingTask())
    ShowTaskManagerDialog(std::move(t));
}

void
InstallTaskManagerDialogs() noexcept
{
  /* lives as long as the program; the event queue drops what it holds */
  static UI::Notify task_received{OnTaskReceived};
  PostTaskChangedNotification.Install([]{
    if (GetMainWindow() != nullptr)
      task_received.SendNotification();
  });

  InputEvents::InstallEventSeam("Setup Task", [](std::string_view) {
    ShowTaskManagerDialog();
  });
  InputEvents::InstallEventSeam("Calculator", [](std::string_view) {
    ShowTaskManagerDialog();
  });
}
