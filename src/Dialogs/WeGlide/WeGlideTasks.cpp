#include "WeGlideTasks.hpp"
#include "WeGlideConfigPanel.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "Dialogs/Task/TaskManagerDialog.hpp"
#include "Shell/Components.hpp"
#include "NetClient/Curl/Global.hpp"
#include "WeGlide/Settings.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/Progress/JobDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/PagerWidget.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/CoInjectFunction.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

bool
EnsureWeGlideConfigured()
{
  if (WeGlide::IsConfigured(GetComputerSettings().logger.weglide))
    return true;

  ShowConfigPanelDialog(TranslateText("WeGlide"), CreateWeGlideConfigPanel);
  return WeGlide::IsConfigured(GetComputerSettings().logger.weglide);
}

/** @p text cut after @p size - 1 bytes at a whole character. */
template<std::size_t size>
static std::string
Cut(const std::string &text)
{
  char buffer[size];
  CopyTruncateString(buffer, size, text);
  return buffer;
}

static void
AppendWith(std::string &text, const char *separator, std::string_view part)
{
  if (!text.empty())
    text += separator;
  text += part;
}

std::string
FormatTaskRowDetails(const WeGlide::TaskInfo &task, WeGlideTaskList list)
{
  std::string text = task.scoring_date;

  if (task.kind != WeGlide::ContestKind::UNKNOWN)
    AppendWith(text, ", ", WeGlide::GetContestKindName(task.kind));

  if (!task.turnpoints.empty()) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), TranslateText("%u TPs"),
                  unsigned(task.turnpoints.size()));
    AppendWith(text, ", ", buffer);
  }

  if (list != WeGlideTaskList::MY_TASKS && !task.user_name.empty())
    AppendWith(text, " · ", task.user_name);

  if (!task.ruleset.empty())
    AppendWith(text, " · ", task.ruleset);

  return Cut<256>(text);
}

std::string
FormatTaskDetails(const WeGlide::TaskInfo &task)
{
  std::string text;
  if (task.scores.empty()) {
    for (const auto &tp : task.turnpoints)
      AppendWith(text, " → ", tp.name);
  } else {
    unsigned position = 0;
    for (const auto &score : task.scores) {
      char line[512];
      std::snprintf(line, sizeof(line), "%u. %s — %.0f pts, %.1f km/h",
                    ++position, score.user_name.c_str(), score.points,
                    score.speed);
      if (!text.empty())
        text += '\n';
      text += line;
    }
  }
  return Cut<512>(text);
}

using TaskList = std::vector<WeGlide::TaskInfo>;

/** The task downloaded under the progress dialog becomes the working
    copy of the task manager. */
static void
LoadIntoTaskManager(TaskManagerDialog &dialog,
                    Co::Task<std::unique_ptr<OrderedTask>> request)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr || global_curl == nullptr)
    return;

  struct Store {
    static Co::Task<void> Run(Co::Task<std::unique_ptr<OrderedTask>> r,
                              std::unique_ptr<OrderedTask> &out) {
      out = co_await std::move(r);
    }
  };

  std::unique_ptr<OrderedTask> result;
  try {
    if (!ShowCoDialog(*main, UIGlobals::GetDialogLook(),
                      TranslateText("Download"),
                      Store::Run(std::move(request), result), nullptr,
                      global_curl->GetEventLoop()))
      return;
  } catch (...) {
    ShowError(std::current_exception(), TranslateText("Download"));
    return;
  }

  if (result == nullptr) {
    show_message_box(TranslateText("No task"), TranslateText("Error"),
                   MB_OK | MB_ICONWARNING);
    return;
  }

  dialog.SetTask(result->Clone(GetComputerSettings().task));
  dialog.RefreshTaskView();
}

static const Waypoints *
GetWaypoints() noexcept
{
  return data_components != nullptr ? data_components->waypoints.get()
    : nullptr;
}

namespace {

class WeGlideTasksPanel final : public ListWidget {
  TaskManagerDialog &dialog;
  const WeGlideTaskList mode;

  TaskList tasks;

  TwoTextRowsRenderer row_renderer;

  TextWidget *details = nullptr;
  TwoWidgets *pair = nullptr;
  ButtonPanelWidget *buttons_widget = nullptr;
  Button *load_button = nullptr;

  /* the list requests report nothing */
  QuietProgress progress;
  std::string base_url;
  std::optional<UI::CoInjectFunction<TaskList>> runner;

public:
  WeGlideTasksPanel(TaskManagerDialog &_dialog, WeGlideTaskList _mode) noexcept
    :dialog(_dialog), mode(_mode) {}

  void SetParts(TextWidget &_details, TwoWidgets &_pair,
                ButtonPanelWidget &_buttons) noexcept {
    details = &_details;
    pair = &_pair;
    buttons_widget = &_buttons;
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    CreateList(parent, look, rc,
               row_renderer.CalculateLayout(look.text_font, look.small_font));
    CreateButtons(buttons_widget->GetButtonPanel());
  }

  void Show(const PixelRect &rc) override {
    UpdateDetails();
    UpdateButtons();
    ReloadList();
    ListWidget::Show(rc);
  }

  void Hide() noexcept override {
    /* a late result must not reach a hidden page */
    if (runner)
      runner->Cancel();
    ListWidget::Hide();
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;

  void OnCursorMoved(unsigned) noexcept override {
    UpdateDetails();
  }

  bool CanActivateItem(unsigned) const noexcept override {
    return !tasks.empty();
  }

  void OnActivateItem(unsigned) noexcept override {
    LoadTask();
  }

private:
  void CreateButtons(ButtonPanel &buttons) {
    load_button = &buttons.Add(TranslateText("Load"), [this]{ LoadTask(); });
    buttons.Add(TranslateText("Refresh"), [this]{ ReloadList(); });
  }

  Co::Task<TaskList> MakeRequest(CurlGlobal &curl);
  void ReloadList();
  void OnList(TaskList &&list);
  void SetListLength();
  void UpdateButtons() noexcept;
  void UpdateDetails();
  void LoadTask();
};

Co::Task<TaskList>
WeGlideTasksPanel::MakeRequest(CurlGlobal &curl)
{
  const auto &weglide = GetComputerSettings().logger.weglide;
  base_url = weglide.api_base_url.c_str();
  switch (mode) {
  case WeGlideTaskList::MY_TASKS:
    return WeGlide::ListTasksByUser(curl, base_url.c_str(), weglide.pilot_id,
                                    progress);
  case WeGlideTaskList::DECLARED:
    return WeGlide::ListDeclaredTasks(curl, base_url.c_str(), progress);
  case WeGlideTaskList::COMPETITIONS_TODAY:
    return WeGlide::ListCompetitionsToday(curl, base_url.c_str(), progress);
  case WeGlideTaskList::RECENT_SCORES:
    break;
  }
  return WeGlide::ListRecentScores(curl, base_url.c_str(), progress);
}

void
WeGlideTasksPanel::SetListLength()
{
  /* one row "No tasks" when there are none */
  GetList().SetLength(tasks.empty() ? 1 : tasks.size());
  GetList().Invalidate();
}

void
WeGlideTasksPanel::ReloadList()
{
  if (!GetComputerSettings().logger.weglide.enabled) {
    if (runner)
      runner->Cancel();
    tasks.clear();
    SetListLength();
    UpdateButtons();
    UpdateDetails();
    return;
  }

  if (global_curl == nullptr)
    return;

  if (!runner)
    runner.emplace(global_curl->GetEventLoop());

  /* the list shown stays until the new one arrives */
  runner->Start(MakeRequest(*global_curl),
                [this](TaskList &&list) { OnList(std::move(list)); },
                [this](std::exception_ptr e) {
                  ShowError(e, TranslateText("Error"));
                  UpdateDetails();
                });
}

void
WeGlideTasksPanel::OnList(TaskList &&list)
{
  tasks = std::move(list);
  SetListLength();
  UpdateButtons();
  UpdateDetails();
}

void
WeGlideTasksPanel::UpdateButtons() noexcept
{
  if (load_button != nullptr)
    load_button->SetEnabled(!tasks.empty());
}

void
WeGlideTasksPanel::UpdateDetails()
{
  dialog.RefreshTaskView();

  const unsigned i = IsDefined() ? GetList().GetCursorIndex() : 0;
  const std::string text = i < tasks.size() ? FormatTaskDetails(tasks[i])
    : std::string{};
  if (details == nullptr || !details->IsDefined())
    return;

  details->SetText(text);
  /* the text's height follows its content: split the pair's place anew */
  if (pair != nullptr && IsDefined() && GetWindow().IsVisible()) {
    const PixelRect a = GetWindow().GetPosition();
    const PixelRect b = details->GetWindow().GetPosition();
    pair->Move({std::min(a.left, b.left), std::min(a.top, b.top),
                std::max(a.right, b.right), std::max(a.bottom, b.bottom)});
  }
}

void
WeGlideTasksPanel::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                               unsigned index) noexcept
{
  if (tasks.empty()) {
    row_renderer.DrawFirstRow(canvas, rc, TranslateText("No tasks"));
    return;
  }

  if (index >= tasks.size())
    return;

  const auto &task = tasks[index];
  if (!task.name.empty())
    row_renderer.DrawFirstRow(canvas, rc, task.name);

  const std::string second = FormatTaskRowDetails(task, mode);
  if (!second.empty())
    row_renderer.DrawSecondRow(canvas, rc, second);

  char distance[32];
  FormatUserDistanceSmart(task.distance, distance, true, 0, 100);
  row_renderer.DrawRightFirstRow(canvas, rc, distance);
}

void
WeGlideTasksPanel::LoadTask()
{
  const unsigned i = GetList().GetCursorIndex();
  if (i >= tasks.size() || global_curl == nullptr)
    return;

  const std::string url{GetComputerSettings().logger.weglide.api_base_url.c_str()};
  QuietProgress quiet;
  LoadIntoTaskManager(dialog,
                      WeGlide::DownloadTask(*global_curl, url.c_str(),
                                            tasks[i].id,
                                            GetComputerSettings().task,
                                            GetWaypoints(), quiet));
}

/** The tab's pages: the actions first. */
class WeGlidePanel final : public PagerWidget {
public:
  void Show(const PixelRect &rc) override {
    /* the tab always opens on its actions */
    SetCurrent(0);
    PagerWidget::Show(rc);
  }

  void Reactivate() noexcept override {
    if (GetCurrentIndex() != 0)
      SetCurrent(0);
    else
      GetCurrentWidget().Reactivate();
  }
};

class WeGlideActionsPanel final : public RowFormWidget {
  TaskManagerDialog &dialog;
  WeGlidePanel &pager;

public:
  WeGlideActionsPanel(TaskManagerDialog &_dialog, WeGlidePanel &_pager) noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()), dialog(_dialog), pager(_pager) {}

  void Prepare(ContainerWindow &, const PixelRect &) override {
    AddButton(TranslateText("Download Declaration"), [this]{
      if (EnsureWeGlideConfigured())
        DownloadDeclaration();
    });

    static constexpr const char *pages[] = {
      N_("My Tasks"), N_("Declared Tasks"), N_("Competitions Today"), N_("Recent Scores"),
    };
    for (unsigned i = 0; i < 4; ++i)
      AddButton(TranslateText(pages[i]), [this, i]{
        if (EnsureWeGlideConfigured())
          pager.SetCurrent(i + 1);
      });
  }

private:
  void DownloadDeclaration() {
    if (global_curl == nullptr)
      return;

    const WeGlideSettings settings = GetComputerSettings().logger.weglide;
    QuietProgress quiet;
    LoadIntoTaskManager(dialog,
                        WeGlide::DownloadDeclaredTask(*global_curl, settings,
                                                      GetComputerSettings().task,
                                                      GetWaypoints(), quiet));
  }
};

std::unique_ptr<Widget>
MakeListPage(TaskManagerDialog &dialog, WeGlideTaskList mode)
{
  auto list = std::make_unique<WeGlideTasksPanel>(dialog, mode);
  auto details = std::make_unique<TextWidget>();
  WeGlideTasksPanel &l = *list;
  TextWidget &d = *details;
  auto two = std::make_unique<TwoWidgets>(std::move(list), std::move(details),
                                          true);
  TwoWidgets &t = *two;
  auto panel = std::make_unique<ButtonPanelWidget>(std::move(two));
  l.SetParts(d, t, *panel);
  return panel;
}

} // namespace

std::unique_ptr<Widget>
CreateWeGlidePanel(TaskManagerDialog &dialog)
{
  auto pager = std::make_unique<WeGlidePanel>();
  pager->Add(std::make_unique<WeGlideActionsPanel>(dialog, *pager));
  for (unsigned i = 0; i < 4; ++i)
    pager->Add(MakeListPage(dialog, WeGlideTaskList(i)));
  return pager;
}
