#include "Dialogs/Task/TaskManagerLogic.hpp"
#include "Dialogs/Task/TaskPointDialog.hpp"
#include "Dialogs/Task/TaskConfigPanels.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Task/Manager/ManagerTestUtil.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/ObservationZones/AnnularSectorZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

using namespace ManagerTest;
using namespace TaskManagerLogic;
namespace fs = std::filesystem;

namespace {

/* the questions asked, answered from a script (Yes when it runs out) */
struct Boxes {
  std::vector<std::string> shown;
  std::deque<int> answers;
  decltype(show_message_box)::Scoped hook{show_message_box,
    [this](const char *text, const char *caption, unsigned) {
      shown.push_back(std::string(caption) + ": " + text);
      if (answers.empty())
        return IDYES;
      const int a = answers.front();
      answers.pop_front();
      return a;
    }};
};

/* what the pilot types */
struct Typing {
  std::deque<std::string> texts;
  decltype(DataFieldEditors::text_entry)::Scoped hook{DataFieldEditors::text_entry,
    [this](const char *, char *buffer, std::size_t size,
           const DataFieldEditors::AllowedCharacters &) {
      if (texts.empty())
        return false;
      std::strncpy(buffer, texts.front().c_str(), size - 1);
      buffer[size - 1] = 0;
      texts.pop_front();
      return true;
    }};
};

/* a data folder of the test's own */
struct DataFolder : TestUtil::TempDir {
  DataFolder() : TestUtil::TempDir("taskmanager") {
    SetSingleDataPath(Path{path.c_str()});
  }
  ~DataFolder() { DeinitialiseDataPath(); }
  fs::path Root() const { return path; }
  fs::path Tasks() const { return path / "tasks"; }
};

struct Engine {
  Waypoints db;
  std::vector<WaypointPtr> wps;
  TaskBehaviour behaviour = Behaviour();
  TaskManager tm{behaviour, db};
  ProtectedTaskManager ptm{tm, behaviour};

  Engine() {
    wps = Line(db, 5);
    db.Optimise();
    ptm.Commit(*MakeTask(behaviour, TaskFactoryType::Racing, {wps[0], wps[1], wps[2]}));
  }

  std::unique_ptr<OrderedTask> Task(std::vector<unsigned> indices,
                                    TaskFactoryType type = TaskFactoryType::Racing) {
    std::vector<WaypointPtr> v;
    for (unsigned i : indices)
      v.push_back(wps[i]);
    return MakeTask(behaviour, type, v);
  }

  unsigned FlownSize() const { return tm.GetOrderedTask().TaskSize(); }
};

} // namespace

TEST(TaskManagerLogic, CaptionAndEscape)
{
  EXPECT_EQ(FormatCaption("Wels.tsk", "Turn Points"), "Task Manager: Wels.tsk - Turn Points");
  EXPECT_EQ(FormatCaption("", "Turn Points"), "Task Manager: Turn Points");
  /* cut at 128 bytes, never inside a character */
  std::string name;
  for (int i = 0; i < 70; ++i)
    name += "ä";
  const std::string caption = FormatCaption(name, "Rules");
  EXPECT_LT(caption.size(), 128u);
  EXPECT_EQ(caption.size() % 2, 0u) << "\"Task Manager: \" is 14 bytes, each ä two";

  for (unsigned tab = 0; tab < 4; ++tab) {
    EXPECT_TRUE(EscapeShowsCloseTab(true, tab)) << tab;
    EXPECT_FALSE(EscapeShowsCloseTab(false, tab)) << tab;
  }
  EXPECT_FALSE(EscapeShowsCloseTab(true, CLOSE_TAB));
}

TEST(TaskManagerLogic, CommitByValidation)
{
  const DataFolder data;
  Engine e;
  const fs::path saved = data.Tasks() / "Default.tsk";

  {
    /* nothing modified: nothing committed, nothing saved */
    Boxes boxes;
    auto copy = e.Task({3, 4});
    bool modified = false;
    EXPECT_TRUE(Commit(*copy, modified, e.ptm, &e.db));
    EXPECT_EQ(e.FlownSize(), 3u);
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_TRUE(boxes.shown.empty());
  }

  {
    /* an empty task commits without a question */
    Boxes boxes;
    OrderedTask empty(e.behaviour);
    bool modified = true;
    EXPECT_TRUE(Commit(empty, modified, e.ptm, &e.db));
    EXPECT_FALSE(modified);
    EXPECT_EQ(e.FlownSize(), 0u);
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_TRUE(boxes.shown.empty());
  }

  {
    /* "Turnpoints not unique" alone is only a warning */
    Boxes boxes;
    auto copy = e.Task({0, 1, 2, 1, 3}, TaskFactoryType::FaiGeneral);
    ASSERT_TRUE(copy->CheckTask().Contains(TaskValidationErrorType::TurnpointsNotUnique));
    bool modified = true;
    EXPECT_TRUE(Commit(*copy, modified, e.ptm, &e.db));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(e.FlownSize(), 5u);
  }

  {
    /* other errors: both boxes; No keeps the dialog, Yes drops the copy */
    auto copy = e.Task({0});
    ASSERT_TRUE(IsError(copy->CheckTask()));
    for (int answer : {IDNO, IDYES}) {
      Boxes boxes;
      boxes.answers = {IDOK, answer};
      bool modified = true;
      EXPECT_EQ(Commit(*copy, modified, e.ptm, &e.db), answer == IDYES);
      ASSERT_EQ(boxes.shown.size(), 2u);
      EXPECT_TRUE(boxes.shown[0].starts_with("Validation Errors: "));
      EXPECT_EQ(boxes.shown[1],
                "Task Manager: Task not valid. Changes will be lost.\nContinue?");
      EXPECT_EQ(e.FlownSize(), 5u);
    }
  }
}

TEST(TaskManagerLogic, FailedDefaultSaveKeepsTheDialogOpen)
{
  const TestUtil::TempDir dir("taskmanager-file");
  /* the data folder is a plain file: "tasks" cannot be made below it */
  const fs::path file = dir / "not-a-folder";
  std::ofstream(file) << "x";
  SetSingleDataPath(Path{file.c_str()});

  Engine e;
  auto copy = e.Task({3, 4});
  bool modified = true;
  EXPECT_FALSE(Commit(*copy, modified, e.ptm, &e.db));
  EXPECT_TRUE(modified);
  /* the task engine flies the new task already */
  EXPECT_EQ(e.FlownSize(), 2u);
  DeinitialiseDataPath();
}

TEST(TaskManagerLogic, MakeFinishReachesTheCommit)
{
  const DataFolder data;
  Engine e;
  OrderedTask task(e.behaviour);
  auto &f = task.GetFactory();
  ASSERT_TRUE(f.Append(*f.CreateStart(e.wps[0]), false));
  ASSERT_TRUE(f.Append(*f.CreateIntermediate(e.wps[1]), false));
  task.UpdateGeometry();

  EXPECT_TRUE(GetEditButtons(task, 1).make_finish);
  EXPECT_FALSE(GetEditButtons(task, 0).make_finish);
  ASSERT_TRUE(MakeFinish(task));
  EXPECT_TRUE(task.HasFinish());
  EXPECT_FALSE(GetEditButtons(task, 1).make_finish);
  EXPECT_FALSE(MakeFinish(task));

  /* the panel sets modified for the conversion: Close commits it */
  bool modified = true;
  Boxes boxes;
  EXPECT_TRUE(Commit(task, modified, e.ptm, &e.db));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(e.tm.GetOrderedTask().HasFinish());
  EXPECT_EQ(e.tm.GetOrderedTask().GetPoint(1)->GetWaypoint().id, e.wps[1]->id);
}

TEST(TaskManagerLogic, ReverseKeepsOrSwapsTheEnds)
{
  Engine e;
  const auto id = [&](unsigned i) { return e.wps[i]->id; };
  struct Case {
    std::vector<unsigned> task, reversed;
  } cases[] = {
    /* closed: start and finish stay */
    {{0, 1, 2, 3, 0}, {0, 3, 2, 1, 0}},
    {{0, 1}, {1, 0}},
    {{0, 1, 2}, {2, 1, 0}},
    {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}},
  };
  for (const auto &c : cases) {
    auto task = e.Task(c.task);
    ASSERT_TRUE(Reverse(*task));
    std::vector<unsigned> expected;
    for (unsigned i : c.reversed)
      expected.push_back(id(i));
    EXPECT_EQ(Ids(*task), expected);
    EXPECT_TRUE(task->GetPoint(0)->GetType() == TaskPointType::Start);
    EXPECT_TRUE(task->HasFinish());
  }

  auto one = e.Task({0});
  EXPECT_FALSE(Reverse(*one));
  EXPECT_FALSE(GetEditButtons(*one, 0).reverse);
}

TEST(TaskManagerLogic, EditRowsAndButtons)
{
  Engine e;
  {
    /* "Clear All" on one point asks nothing */
    Boxes boxes;
    auto task = e.Task({0});
    EXPECT_TRUE(ClearAll(*task));
    EXPECT_EQ(task->TaskSize(), 0u);
    EXPECT_TRUE(boxes.shown.empty());
  }
  {
    Boxes boxes;
    boxes.answers = {IDNO};
    auto task = e.Task({0, 1, 2});
    EXPECT_FALSE(ClearAll(*task));
    EXPECT_EQ(task->TaskSize(), 3u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Task edit: Clear all points?");
  }

  /* an FAI goal holds two points: no "Add Turnpoint" row then */
  auto goal = e.Task({0}, TaskFactoryType::FaiGoal);
  EXPECT_EQ(GetTurnPointRowCount(*goal), 2u);
  EXPECT_TRUE(AppendWaypoint(*goal, e.wps[1]));
  EXPECT_EQ(GetTurnPointRowCount(*goal), 2u);
  EXPECT_FALSE(AppendWaypoint(*goal, e.wps[2]));

  auto task = e.Task({0, 1, 2});
  task->SetName("Named.tsk");
  const auto b0 = GetEditButtons(*task, 0), b2 = GetEditButtons(*task, 2);
  EXPECT_TRUE(b0.move_down);
  EXPECT_FALSE(b0.move_up);
  EXPECT_FALSE(b2.move_down);
  EXPECT_TRUE(b2.move_up);
  EXPECT_FALSE(MoveUp(*task, 0));
  ASSERT_TRUE(MoveDown(*task, 0));
  EXPECT_EQ(Ids(*task), (std::vector<unsigned>{e.wps[1]->id, e.wps[0]->id, e.wps[2]->id}));
  EXPECT_EQ(task->GetName(), "");
}

TEST(TaskManagerLogic, PlainTaskNames)
{
  for (const char *good : {"abc", "Task 1", "a.b", "Ä.tsk"})
    EXPECT_TRUE(IsPlainTaskName(good)) << good;
  for (const char *bad : {"", "../x", "a/b", "..", ".hidden", "a\\b", "x\ny"})
    EXPECT_FALSE(IsPlainTaskName(bad)) << bad;
  EXPECT_EQ(WithTaskSuffix("abc"), "abc.tsk");
  EXPECT_EQ(WithTaskSuffix("abc.TSK"), "abc.TSK");
}

TEST(TaskManagerLogic, SaveAsWritesIntoTheTasksFolder)
{
  const DataFolder data;
  Engine e;
  auto task = e.Task({0, 1, 2});

  {
    Typing typing;
    typing.texts = {"abc"};
    Boxes boxes;
    const unsigned generation = GetTaskFileGeneration();
    EXPECT_TRUE(AskTaskNameAndSave(*task));
    EXPECT_TRUE(fs::is_regular_file(data.Tasks() / "abc.tsk"));
    EXPECT_EQ(task->GetName(), "abc.tsk");
    EXPECT_NE(GetTaskFileGeneration(), generation);
    EXPECT_TRUE(boxes.shown.empty());
  }

  for (const char *bad : {"../x", "a/b", ".x"}) {
    Typing typing;
    typing.texts = {bad};
    Boxes boxes;
    EXPECT_FALSE(AskTaskNameAndSave(*task)) << bad;
    EXPECT_EQ(boxes.shown.size(), 1u) << bad;
  }
  EXPECT_FALSE(fs::exists(data.Root().parent_path() / "x.tsk"));
  EXPECT_FALSE(fs::exists(data.Root() / "x.tsk"));

  {
    /* an existing file is replaced only after a Yes */
    const std::string before = TestUtil::ReadFile(data.Tasks() / "abc.tsk");
    auto other = e.Task({3, 4});
    Typing typing;
    typing.texts = {"abc", "abc"};
    Boxes boxes;
    boxes.answers = {IDNO, IDYES};
    EXPECT_FALSE(AskTaskNameAndSave(*other));
    EXPECT_EQ(TestUtil::ReadFile(data.Tasks() / "abc.tsk"), before);
    EXPECT_TRUE(AskTaskNameAndSave(*other));
    EXPECT_NE(TestUtil::ReadFile(data.Tasks() / "abc.tsk"), before);
    EXPECT_EQ(boxes.shown.size(), 2u);
  }

  {
    /* cancelled */
    Typing typing;
    EXPECT_FALSE(AskTaskNameAndSave(*task));
  }
}

TEST(TaskManagerLogic, RenameNeverLeavesTheFolderNorReplaces)
{
  const DataFolder data;
  fs::create_directories(data.Tasks());
  const fs::path a = data.Tasks() / "a.tsk", b = data.Tasks() / "b.tsk";
  std::ofstream(a) << "A";
  std::ofstream(b) << "B";
  const fs::path cup = data.Root() / "x.cup";
  std::ofstream(cup) << "C";

  {
    Boxes boxes;
    Typing typing;
    EXPECT_FALSE(RenameTaskFile(Path{cup.c_str()}, "x.cup"));
    EXPECT_FALSE(DeleteTaskFile(Path{cup.c_str()}, "x.cup"));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0], "Rename Error: Can't rename .CUP files");
    EXPECT_EQ(boxes.shown[1], "Error: Can't delete .CUP files");
    EXPECT_TRUE(fs::exists(cup));
  }

  for (const char *bad : {"../x", "a/b", ".hidden"}) {
    Boxes boxes;
    Typing typing;
    typing.texts = {bad};
    EXPECT_FALSE(RenameTaskFile(Path{a.c_str()}, "a.tsk")) << bad;
    EXPECT_EQ(boxes.shown.size(), 1u) << bad;
    EXPECT_TRUE(fs::exists(a)) << bad;
  }

  {
    /* onto another task file: refused with the reason, both stay */
    Boxes boxes;
    Typing typing;
    typing.texts = {"b"};
    EXPECT_FALSE(RenameTaskFile(Path{a.c_str()}, "a.tsk"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].starts_with("Rename Error: "));
    EXPECT_EQ(TestUtil::ReadFile(a), "A");
    EXPECT_EQ(TestUtil::ReadFile(b), "B");
  }

  {
    Boxes boxes;
    Typing typing;
    typing.texts = {"c"};
    EXPECT_TRUE(RenameTaskFile(Path{a.c_str()}, "a.tsk"));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(TestUtil::ReadFile(data.Tasks() / "c.tsk"), "A");
    EXPECT_TRUE(boxes.shown.empty());
  }

  {
    Boxes boxes;
    boxes.answers = {IDYES};
    EXPECT_TRUE(DeleteTaskFile(Path{b.c_str()}, "b.tsk"));
    EXPECT_FALSE(fs::exists(b));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Task Browser: Delete the selected task?\n(b.tsk)");
  }
}

TEST(TaskManagerLogic, LoadQuestionShowsEveryError)
{
  Engine e;
  auto task = e.Task({0, 1, 2, 1, 3}, TaskFactoryType::FaiGeneral);
  EXPECT_EQ(FormatLoadQuestion(*task, "t.tsk"),
            "Load the selected task?\n(t.tsk)\nTurnpoints not unique\n");
  auto copy = CopyLoadedTask(*task, "t.tsk");
  EXPECT_EQ(copy->GetName(), "t.tsk");
  EXPECT_EQ(Ids(*copy), Ids(*task));
}

TEST(TaskManagerLogic, NewTaskTakesTheDefaultType)
{
  Engine e;
  Boxes boxes;
  auto task = e.Task({0}, TaskFactoryType::Aat);
  EXPECT_TRUE(NewTask(*task));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(task->TaskSize(), 0u);
  EXPECT_EQ(task->GetFactoryType(), e.behaviour.task_type_default);
}

TEST(TaskManagerLogic, RulesRowsAndTypeConversion)
{
  using TT = TaskFactoryType;
  struct Case {
    TT type;
    bool fai, aat_min_time, constraints, fai_rules;
  } cases[] = {
    {TT::Racing, false, false, true, true},
    {TT::Aat, false, true, true, false},
    {TT::Mat, false, true, true, false},
    {TT::FaiGeneral, false, false, true, true},
    {TT::Racing, true, false, false, true},
  };
  for (const auto &c : cases) {
    const auto rows = GetRulesRows(c.type, c.fai);
    EXPECT_EQ(rows.aat_min_time, c.aat_min_time) << unsigned(c.type);
    EXPECT_EQ(rows.constraints, c.constraints) << unsigned(c.type);
    EXPECT_EQ(rows.fai_rules, c.fai_rules) << unsigned(c.type);
  }

  /* Racing to AAT: the turn point cylinders become areas on leaving */
  Engine e;
  auto task = e.Task({0, 1, 2, 3});
  EXPECT_FALSE(ConvertPointsToType(*task, TT::Racing));
  task->SetFactory(TT::Aat);
  EXPECT_TRUE(ConvertPointsToType(*task, TT::Racing));
  EXPECT_TRUE(task->GetPoint(1)->GetType() == TaskPointType::Aat);
  EXPECT_TRUE(task->GetPoint(2)->GetType() == TaskPointType::Aat);
}

TEST(TaskPointLogic, ZoneSizes)
{
  using namespace TaskPointLogic;
  Units::SetUserUnits(GetUnitPreset(UnitSystem::EUROPEAN));

  LineSectorZone line(kOrigin, 2000);
  EXPECT_FALSE(SaveGateWidth(line, 2.0, true));
  /* FAI badge tasks keep their lines */
  EXPECT_FALSE(SaveGateWidth(line, 3.0, IsZoneSizeEditable(TaskFactoryType::FaiGeneral)));
  EXPECT_TRUE(SaveGateWidth(line, 3.0, true));
  EXPECT_DOUBLE_EQ(line.GetRadius(), 1500);

  CylinderZone cylinder(kOrigin, 1000);
  /* below 1 % of the step: not a change */
  EXPECT_FALSE(SaveRadius(cylinder, 1.005, true));
  EXPECT_DOUBLE_EQ(cylinder.GetRadius(), 1000);
  EXPECT_TRUE(SaveRadius(cylinder, 1.5, true));
  EXPECT_DOUBLE_EQ(cylinder.GetRadius(), 1500);

  AnnularSectorZone annular(kOrigin, 5000);
  EXPECT_TRUE(SaveInnerRadius(annular, 7.0));
  EXPECT_DOUBLE_EQ(annular.GetInnerRadius(), 7000);
  EXPECT_DOUBLE_EQ(annular.GetRadius(), 7000);

  EXPECT_TRUE(IsZoneSizeEditable(TaskFactoryType::Racing));
}

TEST(TaskPointLogic, ButtonsAndTexts)
{
  using namespace TaskPointLogic;
  const auto first = GetStepButtons(0, 3), last = GetStepButtons(2, 3);
  EXPECT_FALSE(first.previous);
  EXPECT_TRUE(first.next);
  EXPECT_TRUE(last.previous);
  EXPECT_FALSE(last.next);

  /* no alternates: the start row and the add row */
  for (unsigned c : {0u, 1u}) {
    const auto b = GetAlternateButtons(c, 0);
    EXPECT_EQ(b.relocate, c == 1) << c;
    EXPECT_FALSE(b.remove) << c;
  }
  EXPECT_TRUE(GetAlternateButtons(2, 2).remove);
  EXPECT_FALSE(GetAlternateButtons(3, 2).remove);

  EXPECT_EQ(FormatAlternatesCaption(0), "Enable Alternate Starts");
  EXPECT_EQ(FormatAlternatesCaption(2), "Edit Alternates (2)");
  EXPECT_STREQ(GetPointCaption(TaskPointType::Aat), "Assigned area point");
  EXPECT_EQ(FormatPointName(TaskPointType::Ast, 2, "Linz"), "2:  Linz");

  using TaskConfigLogic::GetZoneSizeCaption;
  EXPECT_STREQ(GetZoneSizeCaption(unsigned(TaskPointFactoryType::StartLine), false), "Gate width");
  EXPECT_STREQ(GetZoneSizeCaption(unsigned(TaskPointFactoryType::StartCylinder), false), "Radius");
  EXPECT_STREQ(GetZoneSizeCaption(unsigned(TaskPointFactoryType::FinishLine), true), "Gate width");
  EXPECT_STREQ(GetZoneSizeCaption(unsigned(TaskPointFactoryType::StartLine), true), "Radius");
}
