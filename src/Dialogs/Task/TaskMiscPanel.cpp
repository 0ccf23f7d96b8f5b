#include "TaskPanels.hpp"
#include "TaskManagerDialog.hpp"
#include "TaskManagerLogic.hpp"
#include "DialogsCommon/TaskTexts.hpp"
#include "Shell/Components.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/PagerWidget.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/UIGlobals.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/File/TaskStore.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

using namespace TaskManagerLogic;

namespace {

/** The task files of the data directory. */
class TaskListPanel final : public ListWidget {
  TaskManagerDialog &dialog;

  TaskStore store;
  unsigned generation;

  /* all task file kinds are listed */
  bool more = true;

  TextRowRenderer row_renderer;

  TextWidget *summary = nullptr;
  ButtonPanelWidget *buttons_widget = nullptr;
  Button *more_button = nullptr;

public:
  explicit TaskListPanel(TaskManagerDialog &_dialog) noexcept
    :dialog(_dialog), generation(GetTaskFileGeneration() - 1) {}

  void SetParts(TextWidget &_summary, ButtonPanelWidget &_buttons) noexcept {
    summary = &_summary;
    buttons_widget = &_buttons;
  }

  void CreateButtons(ButtonPanel &buttons);

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    CreateList(parent, look, rc, row_renderer.CalculateLayout(look.text_font));
    CreateButtons(buttons_widget->GetButtonPanel());
  }

  void Show(const PixelRect &rc) override {
    if (generation != GetTaskFileGeneration()) {
      generation = GetTaskFileGeneration();
      store.Scan(more);
    }
    dialog.ShowTaskView(GetSelectedTask());
    GetList().SetCursorIndex(0);
    RefreshView();
    ListWidget::Show(rc);
  }

  void Hide() noexcept override {
    dialog.ShowTaskView(&dialog.GetTask());
    ListWidget::Hide();
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override {
    if (index < store.Size())
      row_renderer.DrawTextRow(canvas, rc, store.GetItem(index).name);
  }

  void OnCursorMoved(unsigned) noexcept override {
    RefreshView();
  }

  bool CanActivateItem(unsigned) const noexcept override {
    return true;
  }

  void OnActivateItem(unsigned) noexcept override {
    LoadTask();
  }

private:
  const OrderedTask *GetSelectedTask() {
    const unsigned i = GetList().GetCursorIndex();
    if (i >= store.Size())
      return nullptr;
    return store.GetTask(i, GetComputerSettings().task,
                         data_components != nullptr
                         ? data_components->waypoints.get() : nullptr);
  }

  /** Why the selected file did not load (after GetSelectedTask()). */
  std::string GetSelectedError() {
    const unsigned i = GetList().GetCursorIndex();
    return i < store.Size() ? store.GetItem(i).error : std::string{};
  }

  /** What the selected file lost in loading: every loss as a paragraph
      to append, or only the first to put before the one-line summary;
      empty when nothing (after GetSelectedTask()). */
  std::string GetSelectedLosses(bool one_line) {
    const unsigned i = GetList().GetCursorIndex();
    if (i >= store.Size() || store.GetItem(i).losses.empty())
      return {};
    const std::string &losses = store.GetItem(i).losses;
    if (one_line)
      return std::string(TranslateText("Read in part:")) + " " +
        losses.substr(0, losses.find('\n')) + "; ";
    return std::string("\n\n") + TranslateText("Read in part:") + "\n" +
      losses;
  }

  void Rescan() {
    store.Scan(more);
    generation = GetTaskFileGeneration();
    RefreshView();
  }

  void RefreshView();
  void LoadTask();
};

void
TaskListPanel::CreateButtons(ButtonPanel &buttons)
{
  buttons.Add(TranslateText("Load"), [this]{ LoadTask(); });
  buttons.Add(TranslateText("Rename"), [this]{
    const unsigned i = GetList().GetCursorIndex();
    if (i >= store.Size())
      return;
    const auto &item = store.GetItem(i);
    if (RenameTaskFile(item.filename, item.name))
      Rescan();
  });
  buttons.Add(TranslateTextInContext("Button", "Delete"), [this]{
    const unsigned i = GetList().GetCursorIndex();
    if (i >= store.Size())
      return;
    const auto &item = store.GetItem(i);
    if (DeleteTaskFile(item.filename, item.name))
      Rescan();
  });
  more_button = &buttons.Add(TranslateText("More"), [this]{
    more = !more;
    more_button->SetCaption(more ? TranslateText("Less") : TranslateText("More"));
    Rescan();
  });
}

void
TaskListPanel::RefreshView()
{
  GetList().SetLength(store.Size());
  GetList().Invalidate();

  const OrderedTask *task = GetSelectedTask();
  dialog.ShowTaskView(task);
  dialog.UpdateCaption();
  if (summary != nullptr)
    summary->SetText(task != nullptr
                     ? GetSelectedLosses(true) + FormatTaskSummary(*task, false)
                     : GetSelectedError());
}

void
TaskListPanel::LoadTask()
{
  const OrderedTask *task = GetSelectedTask();
  if (task == nullptr) {
    /* the pilot asked for this file: he is told why it does not load */
    if (const std::string error = GetSelectedError(); !error.empty())
      show_message_box(error.c_str(), TranslateText("Task Browser"),
                       MB_OK | MB_ICONERROR);
    return;
  }

  const auto &item = store.GetItem(GetList().GetCursorIndex());
  if (show_message_box((FormatLoadQuestion(*task, item.name) +
                        GetSelectedLosses(false)).c_str(),
                       TranslateText("Task Browser"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;

  dialog.ReplaceTask(CopyLoadedTask(*task, item.name));
  dialog.GetModified() = true;
  RefreshView();
  dialog.SwitchToEditTab();
}

class TaskMiscPanel;

/** "New Task", "Declare", "Browse", "Save". */
class TaskActionsPanel final : public RowFormWidget {
  TaskManagerDialog &dialog;
  TaskMiscPanel &parent;

public:
  TaskActionsPanel(TaskManagerDialog &_dialog, TaskMiscPanel &_parent) noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()), dialog(_dialog), parent(_parent) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

  void Reactivate() noexcept override {
    dialog.TaskViewClicked();
  }
};

/** The "Manage" tab: the actions, or the task file browser. */
class TaskMiscPanel final : public PagerWidget {
public:
  void Show(const PixelRect &rc) override {
    /* the tab always opens on its actions */
    SetCurrent(0);
    PagerWidget::Show(rc);
  }

  void Reactivate() noexcept override {
    if (GetCurrentIndex() == 1)
      SetCurrent(0);
    else
      GetCurrentWidget().Reactivate();
  }

  void Browse() {
    SetCurrent(1);
  }
};

void
TaskActionsPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  AddButton(TranslateText("New Task"), [this]{
    if (NewTask(dialog.GetTask())) {
      dialog.GetModified() = true;
      dialog.RefreshTaskView();
      dialog.SwitchToManageTab();
    }
  });

  AddButton(TranslateText("Declare"), [this]{
    OrderedTask &task = dialog.GetTask();
    if (!CheckDeclarable(task) || backend_components == nullptr ||
        backend_components->devices == nullptr)
      return;
    const Declaration declaration = MakeDeclaration(GetComputerSettings(), task);
    const Waypoint *home = nullptr;
    if (data_components != nullptr && data_components->waypoints != nullptr)
      home = data_components->waypoints->GetHome().get();
    DeclareTaskToDevices(*backend_components->devices, declaration, home);
  });
  if (is_simulator_mode())
    SetRowEnabled(1, false);

  AddButton(TranslateText("Browse"), [this]{ parent.Browse(); });

  AddButton(TranslateText("Save"), [this]{
    if (TaskManagerLogic::SaveTask(dialog.GetTask())) {
      /* the saved task is also the one flown when the dialog closes */
      dialog.GetModified() = true;
      dialog.UpdateCaption();
    }
  });
}

template<typename List>
std::unique_ptr<Widget>
MakeListPage(std::unique_ptr<List> list)
{
  auto summary = std::make_unique<TextWidget>();
  List &l = *list;
  TextWidget &s = *summary;
  auto panel = std::make_unique<ButtonPanelWidget>(
    std::make_unique<TwoWidgets>(std::move(list), std::move(summary), true));
  l.SetParts(s, *panel);
  return panel;
}

} // namespace

std::unique_ptr<Widget>
CreateTaskMiscPanel(TaskManagerDialog &dialog)
{
  auto pager = std::make_unique<TaskMiscPanel>();
  pager->Add(std::make_unique<TaskActionsPanel>(dialog, *pager));
  pager->Add(MakeListPage(std::make_unique<TaskListPanel>(dialog)));
  return pager;
}
