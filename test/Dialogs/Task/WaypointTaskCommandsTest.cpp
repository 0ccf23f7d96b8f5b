#include "Dialogs/Task/TaskPopups.hpp"
#include "Dialogs/Task/WaypointTaskCommands.hpp"
#include "Task/Manager/ManagerTestUtil.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace ManagerTest;
using C = WaypointTaskCommand;
using R = TaskEditResult;
using A = WaypointTaskReply::Action;

TEST(WaypointTaskCommands, RepliesByResultCode)
{
  static constexpr unsigned EXCLAMATION = MB_ICONWARNING;
  static constexpr unsigned INFORMATION = MB_ICONINFORMATION;
  const char *invalid = "Task would not be valid after the change.";
  struct Case {
    C command;
    R result;
    A action;
    const char *text, *title;
    unsigned icon;
  } cases[] = {
    {C::APPEND, R::Success, A::SAVE_AND_CLOSE, nullptr, nullptr, 0},
    {C::APPEND, R::Unmodified, A::MESSAGE, invalid, "Error", EXCLAMATION},
    {C::APPEND, R::Invalid, A::MESSAGE, invalid, "Error", EXCLAMATION},
    {C::APPEND, R::NoTask, A::MESSAGE, "No task defined.", "Error", EXCLAMATION},
    {C::APPEND, R::MutatedToGoto, A::MESSAGE_AND_CLOSE, "Created Goto Task.", "Success", EXCLAMATION},
    {C::APPEND, R::MutatedToOrdered, A::MESSAGE_AND_CLOSE,
     "Created 2-point task from Goto Task.", "Success", EXCLAMATION},
    {C::INSERT, R::Success, A::SAVE_AND_CLOSE, nullptr, nullptr, 0},
    {C::INSERT, R::Unmodified, A::MESSAGE, invalid, "Error", EXCLAMATION},
    {C::INSERT, R::MutatedToGoto, A::MESSAGE_AND_CLOSE, "Created Goto Task.", "Success", EXCLAMATION},
    {C::REPLACE, R::Success, A::SAVE_AND_CLOSE, nullptr, nullptr, 0},
    {C::REPLACE, R::Unmodified, A::MESSAGE, "No active task point.", "Replace in task", INFORMATION},
    {C::REPLACE, R::Invalid, A::MESSAGE, invalid, "Error", EXCLAMATION},
    {C::REPLACE, R::NoTask, A::MESSAGE, "No task defined.", "Error", EXCLAMATION},
    {C::REPLACE, R::MutatedToGoto, A::NONE, nullptr, nullptr, 0},
    {C::REPLACE, R::MutatedToOrdered, A::NONE, nullptr, nullptr, 0},
    {C::REMOVE, R::Success, A::SAVE_AND_CLOSE, nullptr, nullptr, 0},
    {C::REMOVE, R::Unmodified, A::MESSAGE, "Waypoint not in task.", "Remove from task", INFORMATION},
    {C::REMOVE, R::Invalid, A::MESSAGE, invalid, "Error", EXCLAMATION},
    {C::REMOVE, R::NoTask, A::MESSAGE, "No task defined.", "Error", EXCLAMATION},
    {C::REMOVE, R::MutatedToGoto, A::NONE, nullptr, nullptr, 0},
  };
  for (const auto &c : cases) {
    const auto reply = GetWaypointTaskReply(c.command, c.result);
    const std::string label = std::string(GetWaypointTaskCommandCaption(c.command)) +
      " " + std::to_string(unsigned(c.result));
    EXPECT_EQ(reply.action, c.action) << label;
    EXPECT_STREQ(reply.text, c.text) << label;
    EXPECT_STREQ(reply.title, c.title) << label;
    if (c.text != nullptr) {
      EXPECT_EQ(reply.flags & 0xf0, c.icon) << label;
    }
  }
}

namespace {

struct TaskFixture {
  Waypoints db;
  std::vector<WaypointPtr> wps;
  WaypointPtr turnpoint;
  TaskBehaviour behaviour = Behaviour();
  TaskManager tm{behaviour, db};
  ProtectedTaskManager ptm{tm, behaviour};

  TaskFixture() {
    wps = Line(db, 4);
    turnpoint = Add(db, Offset(kOrigin, 270, 30000), Waypoint::Type::Turnpoint, "TP");
    db.Optimise();
    tm.Commit(*MakeTask(behaviour, TaskFactoryType::Racing, {wps[0], wps[1], wps[3]}));
  }
};

/* captures the message boxes instead of showing them */
struct Messages {
  std::vector<std::string> shown;
  decltype(show_message_box)::Scoped scoped{show_message_box,
    [this](const char *text, const char *caption, unsigned) {
      shown.push_back(std::string(caption) + ": " + text);
      return 0;
    }};
};

} // namespace

/* a task that cannot be saved keeps the details open */
TEST(WaypointTaskCommands, FailedSaveKeepsTheDialogOpen)
{
  const auto dir = std::filesystem::temp_directory_path() /
    ("zeplor-taskcmd-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  {
    /* the data directory is a plain file: nothing can be written below it */
    const auto file = dir / "not-a-dir";
    FILE *f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    SetSingleDataPath(Path{file.c_str()});

    TaskFixture f_;
    Messages messages;
    EXPECT_FALSE(RunWaypointTaskCommand(C::APPEND, f_.ptm, f_.turnpoint));
    EXPECT_TRUE(messages.shown.empty());
    /* the change itself stands */
    EXPECT_EQ(f_.tm.GetOrderedTask().TaskSize(), 4u);
  }

  {
    SetSingleDataPath(Path{dir.c_str()});
    TaskFixture f_;
    Messages messages;
    EXPECT_TRUE(RunWaypointTaskCommand(C::APPEND, f_.ptm, f_.turnpoint));
    EXPECT_TRUE(messages.shown.empty());

    /* not in the task: a message, the dialog stays */
    EXPECT_FALSE(RunWaypointTaskCommand(C::REMOVE, f_.ptm, f_.wps[2]));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Remove from task: Waypoint not in task.");
    EXPECT_EQ(f_.tm.GetOrderedTask().TaskSize(), 4u);
  }

  DeinitialiseDataPath();
  std::filesystem::remove_all(dir);
}

TEST(TaskPopups, ArmPopupOncePerPoint)
{
  TaskAdvanceMonitorState m;
  using P = PopupAction;
  bool shown = false;
  auto check = [&](unsigned active, bool need) {
    const P a = m.Check(active, need, shown);
    if (a == P::SHOW)
      shown = true;
    else if (a == P::REMOVE)
      shown = false;
    return a;
  };

  EXPECT_EQ(check(1, false), P::NONE);
  EXPECT_EQ(check(1, true), P::SHOW);
  EXPECT_EQ(check(1, true), P::NONE);
  /* dismissed: stays away for this point */
  shown = false;
  EXPECT_EQ(check(1, true), P::NONE);
  EXPECT_EQ(check(1, true), P::NONE);
  /* the next point needs arming: back */
  EXPECT_EQ(check(2, true), P::SHOW);
  /* no longer needed: it goes by itself */
  EXPECT_EQ(check(2, false), P::REMOVE);
  EXPECT_EQ(check(2, false), P::NONE);
  /* needed again at the same point after a pause */
  EXPECT_EQ(check(2, true), P::SHOW);
}

TEST(TaskPopups, MatCandidateOfferedOnceUntilLeft)
{
  MatTaskMonitorState m;
  using P = PopupAction;
  bool shown = false;
  auto check = [&](int id) {
    const P a = m.Check(id, shown);
    if (a == P::SHOW)
      shown = true;
    else if (a == P::REMOVE)
      shown = false;
    return a;
  };

  EXPECT_EQ(check(-1), P::NONE);
  EXPECT_EQ(check(7), P::SHOW);
  EXPECT_EQ(check(7), P::NONE);
  shown = false; /* dismissed */
  EXPECT_EQ(check(7), P::NONE);
  /* away from it, then back */
  EXPECT_EQ(check(-1), P::NONE);
  EXPECT_EQ(check(7), P::SHOW);
  /* left while shown: removed */
  EXPECT_EQ(check(-1), P::REMOVE);
  /* another one right away */
  EXPECT_EQ(check(8), P::SHOW);
}

TEST(TaskPopups, MatCandidateIsANearTurnPointNotInTheTask)
{
  Waypoints db;
  auto add = [&](const char *name, double metres, bool turn_point) {
    Waypoint w(Offset(kOrigin, 90, metres));
    w.name = name;
    w.flags.turn_point = turn_point;
    return db.Append(std::move(w));
  };
  const auto landable = add("Field", 200, false);
  const auto near = add("Near", 1000, true);
  const auto far = add("Far", 1700, true);
  db.Optimise();
  (void)landable;
  (void)far;

  const unsigned none[] = {0};
  auto found = FindMatCandidate(db, kOrigin, none);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "Near");

  const unsigned in_task[] = {near->id};
  EXPECT_EQ(FindMatCandidate(db, kOrigin, in_task), nullptr);

  /* beyond one statute mile */
  EXPECT_EQ(FindMatCandidate(db, Offset(kOrigin, 270, 700), none), nullptr);
}
