#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "Dialogs/Task/TaskConfigPanels.hpp"
#include "Dialogs/Task/TaskManagerDialog.hpp"
#include "Dialogs/Task/TaskPointDialog.hpp"
#include "Forms/Markdown/Links.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Widget/PagerWidget.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Task/File/TaskQRCode.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using E2E::TopCaption;

WndForm *
TopForm()
{
  auto *main = UIGlobals::GetMainWindow();
  return main != nullptr ? dynamic_cast<WndForm *>(main->GetTopDialog()) : nullptr;
}

WidgetDialog *
TopDialog()
{
  return dynamic_cast<WidgetDialog *>(TopForm());
}

bool
WaitCaption(E2E::Program &program, const std::string &caption)
{
  return E2E::Program::WaitFor([&]{ return TopCaption(program) == caption; }, 20s);
}

TaskManagerDialog &
Manager()
{
  return static_cast<TaskManagerDialog &>(TopDialog()->GetWidget());
}

ListWidget &
ListOf(Widget &page)
{
  auto &panel = static_cast<ButtonPanelWidget &>(page);
  return static_cast<ListWidget &>(static_cast<TwoWidgets &>(panel.GetWidget()).GetFirst());
}

/* the waypoint picker's name filter and its list */
void
PickWaypoint(E2E::Program &program, const char *name)
{
  ASSERT_TRUE(WaitCaption(program, "Select Waypoint")) << program.Log();
  program.OnUI([&]{
    auto &outer = static_cast<TwoWidgets &>(TopDialog()->GetWidget());
    auto &form = static_cast<RowFormWidget &>(
      static_cast<TwoWidgets &>(outer.GetFirst()).GetFirst());
    static_cast<DataFieldString &>(form.GetDataField(0)).ModifyValue(name);
  });
  unsigned n = 0;
  program.OnUI([&]{
    auto &outer = static_cast<TwoWidgets &>(TopDialog()->GetWidget());
    auto &list = static_cast<ListWidget &>(outer.GetSecond());
    n = list.GetList().GetLength();
    list.ActivateCursor();
  });
  EXPECT_EQ(n, 1u) << name;
}

std::vector<std::string>
WorkingNames(E2E::Program &program)
{
  std::vector<std::string> names;
  program.OnUI([&]{
    if (TaskManagerDialog *d = TaskManagerDialog::GetOpen())
      for (const auto &p : d->GetTask().GetPoints())
        names.push_back(p->GetWaypoint().name);
  });
  return names;
}

void
ClickWindow(E2E::Program &program, const std::function<Window &()> &find)
{
  PixelPoint p{0, 0};
  program.OnUI([&]{ p = E2E::CentreOf(find()); });
  program.Click(p);
}

} // namespace

/* A task built in the task manager from a real waypoint file is saved,
   loaded back from the browser and committed by the Close tab: the
   program flies it, its first point the active waypoint. */
TEST(Program, TaskManagerBuildsSavesLoadsAndCommits)
{
  E2E::Program program;
  program.ProfileUtc();
  program.AddFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/SAlps21v5.cup", "", "SAlps21v5.cup");
  program.Profile("WPFileList", program.DataPath() + "/SAlps21v5.cup");
  ASSERT_TRUE(program.Start()) << program.Log();

  program.Post([]{ InputEvents::FindEventHandler("Setup")("Task"); });
  ASSERT_TRUE(WaitCaption(program, "Task Manager: Turn Points")) << program.Log();

  for (const char *name : {"LOCARNO", "AMBRI", "SAMEDAN"}) {
    /* the last row adds a point */
    program.Post([]{
      ListWidget &list = ListOf(Manager().GetCurrentWidget());
      list.GetList().SetCursorIndex(list.GetList().GetLength() - 1);
      list.ActivateCursor();
    });
    PickWaypoint(program, name);
    ASSERT_TRUE(WaitCaption(program, "Task Manager: Turn Points")) << name;
  }
  EXPECT_EQ(WorkingNames(program),
            (std::vector<std::string>{"LOCARNO_AE", "AMBRI LSPM", "SAMEDAN_AE"}));

  /* the point dialog on the start, stepped to the next point */
  program.Post([]{
    ListWidget &list = ListOf(Manager().GetCurrentWidget());
    list.GetList().SetCursorIndex(0);
    list.ActivateCursor();
  });
  ASSERT_TRUE(WaitCaption(program, "Start point")) << program.Log();
  auto step_buttons = [&]{
    std::pair<bool, bool> enabled;
    program.OnUI([&]{
      auto &buttons = TopDialog()->GetButtonPanel();
      enabled = {buttons.GetButton(0).IsEnabled(), buttons.GetButton(1).IsEnabled()};
    });
    return enabled;
  };
  EXPECT_EQ(step_buttons(), std::make_pair(false, true));

  program.Key(SDLK_RIGHT);
  ASSERT_TRUE(WaitCaption(program, "Task point"));
  EXPECT_EQ(step_buttons(), std::make_pair(true, true));
  program.Key(SDLK_RIGHT);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return step_buttons() == std::make_pair(true, false); }));
  /* "Close" */
  ClickWindow(program, []() -> Window & { return TopDialog()->GetButtonPanel().GetButton(2); });
  ASSERT_TRUE(WaitCaption(program, "Task Manager: Turn Points"));
  EXPECT_EQ(WorkingNames(program).size(), 3u);

  /* the alternate starts of a task without any: the start and the add row */
  program.Post([]{
    ShowAlternateStartsDialog(*data_components->waypoints,
                              TaskManagerDialog::GetOpen()->GetTask());
  });
  ASSERT_TRUE(WaitCaption(program, "Alternate Start Points"));
  program.OnUI([]{
    auto &list = static_cast<ListWidget &>(TopDialog()->GetWidget());
    EXPECT_EQ(list.GetList().GetLength(), 2u);
    auto &buttons = TopDialog()->GetButtonPanel();
    EXPECT_FALSE(buttons.GetButton(0).IsEnabled());
    EXPECT_FALSE(buttons.GetButton(1).IsEnabled());
    list.GetList().SetCursorIndex(1);
    EXPECT_TRUE(buttons.GetButton(0).IsEnabled());
    EXPECT_FALSE(buttons.GetButton(1).IsEnabled());
  });
  ClickWindow(program, []() -> Window & { return TopDialog()->GetButtonPanel().GetButton(2); });
  ASSERT_TRUE(WaitCaption(program, "Task Manager: Turn Points"));

  /* "Save" on the Manage tab, the name typed as "e2e" */
  std::optional<decltype(DataFieldEditors::text_entry)::Scoped> typing;
  program.OnUI([&]{
    typing.emplace(DataFieldEditors::text_entry,
                   [](const char *, char *buffer, std::size_t size,
                      const DataFieldEditors::AllowedCharacters &) {
                     std::strncpy(buffer, "e2e", size);
                     return true;
                   });
    Manager().ClickPage(1);
  });
  ASSERT_TRUE(WaitCaption(program, "Task Manager: Manage"));
  ClickWindow(program, []() -> Window & {
    auto &pager = static_cast<PagerWidget &>(Manager().GetCurrentWidget());
    return *static_cast<RowFormWidget &>(pager.GetWidget(0)).GetRow(3).window;
  });
  ASSERT_TRUE(WaitCaption(program, "Task Manager: e2e.tsk - Manage")) << program.Log();
  program.OnUI([&]{ typing.reset(); });
  EXPECT_TRUE(std::filesystem::is_regular_file(program.DataPath() + "/tasks/e2e.tsk"));
  /* "Save" made the last point the finish */
  program.OnUI([]{ EXPECT_TRUE(Manager().GetTask().HasFinish()); });

  /* "New Task" asks, and Return answers Yes */
  ClickWindow(program, []() -> Window & {
    auto &pager = static_cast<PagerWidget &>(Manager().GetCurrentWidget());
    return *static_cast<RowFormWidget &>(pager.GetWidget(0)).GetRow(0).window;
  });
  ASSERT_TRUE(WaitCaption(program, "Task New"));
  program.Key(SDLK_RETURN);
  ASSERT_TRUE(WaitCaption(program, "Task Manager: Manage"));
  EXPECT_TRUE(WorkingNames(program).empty());

  /* "Browse", then "Load" the saved file */
  ClickWindow(program, []() -> Window & {
    auto &pager = static_cast<PagerWidget &>(Manager().GetCurrentWidget());
    return *static_cast<RowFormWidget &>(pager.GetWidget(0)).GetRow(2).window;
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool browsing = false;
    program.OnUI([&]{
      if (TopDialog() != nullptr && TaskManagerDialog::GetOpen() != nullptr)
        browsing = static_cast<PagerWidget &>(Manager().GetCurrentWidget())
          .GetCurrentIndex() == 1;
    });
    return browsing;
  }));
  auto files = [&]{
    unsigned n = 0;
    program.OnUI([&]{
      auto &pager = static_cast<PagerWidget &>(Manager().GetCurrentWidget());
      n = ListOf(pager.GetWidget(1)).GetList().GetLength();
    });
    return n;
  };
  /* every kind of task file first; "More" leaves the ".tsk" files */
  const unsigned all = files();
  EXPECT_GE(all, 1u);
  ClickWindow(program, []() -> Window & {
    auto &pager = static_cast<PagerWidget &>(Manager().GetCurrentWidget());
    return static_cast<ButtonPanelWidget &>(pager.GetWidget(1)).GetButtonPanel().GetButton(3);
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return files() == 1; })) << all;
  ClickWindow(program, []() -> Window & {
    auto &pager = static_cast<PagerWidget &>(Manager().GetCurrentWidget());
    return static_cast<ButtonPanelWidget &>(pager.GetWidget(1)).GetButtonPanel().GetButton(0);
  });
  ASSERT_TRUE(WaitCaption(program, "Task Browser"));
  program.Key(SDLK_RETURN);
  ASSERT_TRUE(WaitCaption(program, "Task Manager: e2e.tsk - Turn Points"));
  EXPECT_EQ(WorkingNames(program),
            (std::vector<std::string>{"LOCARNO_AE", "AMBRI LSPM", "SAMEDAN_AE"}));

  /* the Close tab, then its "Close" button (it has the focus) */
  program.OnUI([]{ Manager().ClickPage(4); });
  ASSERT_TRUE(WaitCaption(program, "Task Manager: e2e.tsk - Close"));
  program.Key(SDLK_RETURN);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }))
    << program.Log();

  std::string active;
  unsigned size = 0;
  program.OnUI([&]{
    auto &tm = *backend_components->protected_task_manager;
    if (auto w = tm.GetActiveWaypoint())
      active = w->name;
    size = ProtectedTaskManager::Lease(tm)->GetOrderedTask().TaskSize();
  });
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(active, "LOCARNO_AE");
  EXPECT_TRUE(std::filesystem::is_regular_file(program.DataPath() + "/tasks/Default.tsk"));
}

/* A task decoded from a QR code opens the task manager with it; one
   received behind another dialog waits for the main window's check, and
   one received while the task manager is open replaces its copy. */
TEST(Program, ReceivedTaskOpensTheTaskManager)
{
  E2E::Program program;
  program.ProfileUtc();
  program.AddFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/SAlps21v5.cup", "", "SAlps21v5.cup");
  program.Profile("WPFileList", program.DataPath() + "/SAlps21v5.cup");
  ASSERT_TRUE(program.Start()) << program.Log();

  /* two tasks of the file's waypoints, as QR texts */
  auto encode = [&](std::vector<const char *> names) {
    std::string text;
    program.OnUI([&]{
      const Waypoints &db = *data_components->waypoints;
      OrderedTask task(GetComputerSettings().task);
      auto &f = task.GetFactory();
      for (std::size_t i = 0; i < names.size(); ++i) {
        auto w = db.LookupName(names[i]);
        ASSERT_NE(w, nullptr) << names[i];
        auto p = i == 0 ? f.CreateStart(w)
          : i + 1 == names.size() ? std::unique_ptr<OrderedTaskPoint>(f.CreateFinish(w))
          : std::unique_ptr<OrderedTaskPoint>(f.CreateIntermediate(w));
        ASSERT_TRUE(f.Append(*p, false));
      }
      task.UpdateGeometry();
      text = EncodeTaskQRCode(task).value_or("");
    });
    return text;
  };
  const std::string first = encode({"LOCARNO_AE", "AMBRI LSPM", "LOCARNO_AE"});
  const std::string second = encode({"SAMEDAN_AE", "AMBRI LSPM"});
  ASSERT_FALSE(first.empty());

  DecodeTaskQRCode(first);
  ASSERT_TRUE(WaitCaption(program, "Task Manager: Turn Points")) << program.Log();
  EXPECT_EQ(WorkingNames(program),
            (std::vector<std::string>{"LOCARNO_AE", "AMBRI LSPM", "LOCARNO_AE"}));
  bool modified = false;
  program.OnUI([&]{ modified = TaskManagerDialog::GetOpen()->GetModified(); });
  EXPECT_TRUE(modified);

  /* Racing to AAT on the Rules tab: "AAT min. time" shows, and leaving
     the tab turns the turn point into an area */
  program.OnUI([]{ Manager().ClickPage(3); });
  ASSERT_TRUE(WaitCaption(program, "Task Manager: Rules"));
  program.OnUI([]{
    auto &rules = static_cast<RowFormWidget &>(
      static_cast<VScrollWidget &>(Manager().GetCurrentWidget()).GetWidget());
    EXPECT_FALSE(rules.GetRow(1).visible);
    EXPECT_TRUE(rules.GetRow(14).visible);
    static_cast<DataFieldEnum &>(rules.GetDataField(0)).ModifyValue(5);
    EXPECT_TRUE(rules.GetRow(1).visible);
    EXPECT_FALSE(rules.GetRow(14).visible);
    Manager().ClickPage(0);
    EXPECT_TRUE(Manager().GetTask().GetPoint(1)->GetType() == TaskPointType::Aat);
    Manager().ClickPage(3);
  });

  /* a second one replaces the working copy and shows tab 0 */
  DecodeTaskQRCode(second);
  ASSERT_TRUE(WaitCaption(program, "Task Manager: Turn Points"));
  EXPECT_EQ(WorkingNames(program),
            (std::vector<std::string>{"SAMEDAN_AE", "AMBRI LSPM"}));

  /* Escape goes to the Close tab first, then drops the copy */
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(WaitCaption(program, "Task Manager: Close"));
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));
  unsigned flown = 99;
  program.OnUI([&]{
    flown = ProtectedTaskManager::Lease(*backend_components->protected_task_manager)
      ->GetOrderedTask().TaskSize();
  });
  EXPECT_EQ(flown, 0u);

  /* behind another dialog the task waits in its slot */
  program.Post([]{ InputEvents::FindEventHandler("Setup")("Wind"); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    const std::string c = TopCaption(program);
    return !c.empty() && !c.starts_with("Task Manager");
  })) << program.Log();
  const std::string other = TopCaption(program);
  DecodeTaskQRCode(first);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(TopCaption(program), other);
  EXPECT_TRUE(HasPendingTask());

  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(WaitCaption(program, "Task Manager: Turn Points")) << TopCaption(program);
  EXPECT_FALSE(HasPendingTask());
  EXPECT_EQ(WorkingNames(program).size(), 3u);
  program.Key(SDLK_ESCAPE);
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));
}

/* The internal link opens the task manager on the flown task: unchanged,
   its Close tab closes it at once and saves nothing.  The task and route
   pages open in the configuration dialog. */
TEST(Program, TaskManagerLinkAndPages)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  program.Post([]{ handle_internal_link("zeplor://dialog/task"); });
  ASSERT_TRUE(WaitCaption(program, "Task Manager: Turn Points")) << program.Log();
  program.OnUI([]{ Manager().ClickPage(4); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }));
  EXPECT_FALSE(std::filesystem::exists(program.DataPath() + "/tasks/Default.tsk"));

  using Factory = std::unique_ptr<Widget> (*)();
  const std::pair<Factory, const char *> pages[] = {
    {CreateTaskRulesConfigPanel, "Task Rules"},
    {CreateTaskDefaultsConfigPanel, "Turnpoint Types"},
    {CreateRouteConfigPanel, "Route"},
  };
  for (const auto &[factory, name] : pages) {
    program.OnUI([&, f = factory]{ EXPECT_GT(FindConfigurationPage(f), 0u) << name; });
    program.Post([f = factory]{ OpenConfigurationPage(f); });
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      return TopCaption(program).find(name) != std::string::npos;
    })) << name << ": " << TopCaption(program);
    /* "Back" to the menu, then "Close" */
    for (int i = 0; i < 3 && !TopCaption(program).empty(); ++i) {
      const std::string before = TopCaption(program);
      ClickWindow(program, []() -> Window & {
        return static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget()).GetCloseButton();
      });
      E2E::Program::WaitFor([&]{ return TopCaption(program) != before; }, 5s);
    }
    ASSERT_TRUE(TopCaption(program).empty()) << name << ": " << TopCaption(program);
  }
}
