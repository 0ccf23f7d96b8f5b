#include "Shell/Components.hpp"
#include "Shell/Input/EventOrigin.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include "FlightDataBlackboard/FakeDeviceSettingsPort.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Task/Advance/TaskAdvance.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Task/Manager/ManagerTestUtil.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "Foundation/OS/DataPath.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

/* A back-end with only the task manager, as the task events see it. */
class TaskEventsTest : public testing::Test {
protected:
  Waypoints waypoints;
  TaskBehaviour behaviour;
  BackendComponents backend;
  std::vector<std::string> messages;
  FakeDeviceSettingsPort port;

  Hook<void(const char *, const char *)>::Scoped status{add_status_message,
    [this](const char *text, const char *data) {
      messages.emplace_back(data != nullptr ? std::string(text) + "|" + data
                                            : std::string(text));
    }};
  Hook<DeviceSettingsPort *()>::Scoped port_hook{
    SettingsActions::GetDeviceSettingsPort, [this] { return &port; }};

  void SetUp() override {
    behaviour.SetDefaults();
    backend.task_manager = std::make_unique<TaskManager>(behaviour, waypoints);
    backend.protected_task_manager =
      std::make_unique<ProtectedTaskManager>(*backend.task_manager, behaviour);
    backend_components = &backend;
  }

  void TearDown() override {
    backend_components = nullptr;
  }

  static void Run(const char *event, const char *argument) {
    InputEvents::FindEventHandler(event)(argument);
  }

  TaskType Mode() const { return backend.task_manager->GetMode(); }
};

} // namespace

/* Without any task: toggle aborts, toggle again cannot resume; "show"
   names each mode. */
TEST_F(TaskEventsTest, AbortToggleAndResumeWithoutTask)
{
  Run("AbortTask", "show");
  Run("AbortTask", "resume");
  EXPECT_EQ(Mode(), TaskType::None);

  Run("AbortTask", "toggle");
  EXPECT_EQ(Mode(), TaskType::Abort);
  Run("AbortTask", "show");
  Run("AbortTask", "toggle");

  EXPECT_EQ(messages, (std::vector<std::string>{
    "No task", "No task to resume", "Task aborted", "Task aborted",
    "No task to resume"}));
}

TEST_F(TaskEventsTest, TaskTransitionMessages)
{
  Run("TaskTransition", "next");
  Run("TaskTransition", "finish");
  Run("TaskTransition", "other");
  EXPECT_EQ(messages, (std::vector<std::string>{"Next Turnpoint",
                                                "Task finished"}));
}

/* Nothing happens before the task manager exists. */
TEST(TaskEventsNoBackend, DoNothing)
{
  std::vector<std::string> messages;
  Hook<void(const char *, const char *)>::Scoped status{add_status_message,
    [&messages](const char *text, const char *) { messages.emplace_back(text); }};
  for (const char *arg : {"toggle", "abort", "resume", "show"})
    InputEvents::FindEventHandler("AbortTask")(arg);
  InputEvents::FindEventHandler("ResetTask")("");
  EXPECT_TRUE(messages.empty());
}

/* At the limits nothing changes and nothing is sent: 5 m/s normally,
   the safety value 10 m/s in abort mode. */
TEST_F(TaskEventsTest, MacCreadyAtLimits)
{
  ComputerSettings &settings = GetUIBlackboard().SetComputerSettings();
  settings.polar.glide_polar_task.SetMC(5);
  settings.task.safety_mc = 10;
  Run("MacCready", "up");
  EXPECT_EQ(settings.polar.glide_polar_task.GetMC(), 5);

  Run("AbortTask", "abort");
  Run("MacCready", "up");
  EXPECT_EQ(settings.task.safety_mc, 10);
  EXPECT_TRUE(port.sent.empty());

  /* below the limit the safety value moves in abort mode */
  Run("MacCready", "down");
  EXPECT_LT(settings.task.safety_mc, 10);
  EXPECT_EQ(settings.polar.glide_polar_task.GetMC(), 5);
}

/* The start window opens after the wait time, wrapped into the day; a
   window of 0 leaves the end open. */
TEST_F(TaskEventsTest, PilotEventOpensStartWindow)
{
  struct Case { double now; unsigned wait, window; int32_t open, close; };
  const Case cases[] = {
    {3600, 300, 600, 3900, 4500},
    {86000, 300, 600, 86300, 500},
    {86300, 200, 0, 100, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.now);
    OrderedTaskSettings settings =
      backend.task_manager->GetOrderedTask().GetOrderedTaskSettings();
    settings.start_constraints.pev_start_wait_time = c.wait;
    settings.start_constraints.pev_start_window = c.window;
    backend.task_manager->GetOrderedTask().SetOrderedTaskSettings(settings);
    GetUIBlackboard().SetBasic().time = c.now;

    Run("PilotEvent", "");
    const auto &w = backend.task_manager->GetCommonStats().pev_start_window;
    EXPECT_EQ(w.open, c.open);
    EXPECT_EQ(w.close, c.close);
  }
}

/* Names that leave the data directory are refused with a log line and
   touch nothing; a plain name saves and loads back. */
TEST_F(TaskEventsTest, TaskFilesStayInDataDirectory)
{
  const TestUtil::LogWatch log;
  const TestUtil::TempDir dir{"task-files"};
  SetSingleDataPath((dir / "data").c_str());
  std::filesystem::create_directories(dir / "data");

  for (const char *name : {"../x.tsk", "/etc/x", "tasks/../../x.tsk"}) {
    Run("TaskSave", name);
    Run("TaskLoad", name);
  }
  EXPECT_EQ(log.Count("TaskSave refused"), 3u);
  EXPECT_EQ(log.Count("TaskLoad refused"), 3u);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.tsk"));

  /* an empty name only runs the follow-up */
  Run("TaskSave", "");
  Run("TaskLoad", "");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "data"));

  Run("TaskSave", "x.tsk");
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "x.tsk"));
  Run("TaskLoad", "x.tsk");
  EXPECT_EQ(Mode(), TaskType::None);
  DeinitialiseDataPath();
}

TEST_F(TaskEventsTest, WithoutActivePointOrStart)
{
  Run("WaypointDetails", "current");
  Run("TaskTransition", "start");   /* not started: no message */
  Run("AdjustWaypoint", "nextarm");
  Run("ArmAdvance", "show");
  Run("ArmAdvance", "on");
  Run("ArmAdvance", "off");
  EXPECT_EQ(messages, (std::vector<std::string>{
    "No active waypoint!", "Advance manually", "Armed start activated"}));
  EXPECT_FALSE(backend.task_manager->GetTaskAdvance().IsArmed());

  Run("ArmAdvance", "toggle");
  EXPECT_TRUE(backend.task_manager->GetTaskAdvance().IsArmed());
}

TEST_F(TaskEventsTest, AutoMacCreadyIsStored)
{
  ComputerSettings &settings = GetUIBlackboard().SetComputerSettings();
  settings.task.auto_mc = false;
  Run("MacCready", "auto toggle");
  EXPECT_TRUE(settings.task.auto_mc);
  EXPECT_STREQ(Profile::Get("AutoMc"), "1");
  Run("MacCready", "auto show");
  EXPECT_EQ(messages, (std::vector<std::string>{"Auto. MacCready on"}));

  /* a manual step switches it off again */
  settings.polar.glide_polar_task.SetMC(1);
  Run("MacCready", "up");
  EXPECT_FALSE(settings.task.auto_mc);
  EXPECT_STREQ(Profile::Get("AutoMc"), "0");
}

/* A loaded task's points become the database's waypoints: the known one
   is shared, the new ones are added; the threads stay suspended
   meanwhile. */
namespace {

std::string
Read(const std::filesystem::path &path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

/* "TaskSave" writes only a task file of the data folder, found where
   "TaskLoad" finds it, never from a script, and replaces one only on the
   pilot's yes ("No" the default), asked once per file. */
TEST_F(TaskEventsTest, TaskSaveWritesOnlyTaskFiles)
{
  using InputEvents::EventSource;
  const TestUtil::TempDir dir{"task-save"};
  const auto data = dir.Get() / "data";
  SetSingleDataPath(data.c_str());
  const char *const kept[] = {
    "igc/2016-05-04-ZPL-AAA-01.igc", "profiles/default.prf", "logbook.csv",
    "waypoints/demo.cup", "tasks/old.tsk",
  };
  for (const char *name : kept) {
    std::filesystem::create_directories((data / name).parent_path());
    std::ofstream(data / name) << "ORIGINAL " << name;
  }
  std::filesystem::create_symlink("../logbook.csv", data / "tasks" / "link.tsk");

  int answer = IDNO;
  std::vector<std::string> questions;
  decltype(show_message_box)::Scoped boxes{show_message_box,
    [&](const char *text, const char *caption, unsigned flags) {
      questions.push_back(std::string(caption) + ": " + text);
      EXPECT_EQ(flags, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
      return answer;
    }};

  const struct {
    const char *name;
    /* refused whatever the source, else written without a question */
    bool refused, exists;
  } targets[] = {
    {"igc/2016-05-04-ZPL-AAA-01.igc", true, true},
    {"profiles/default.prf", true, true},
    {"logbook.csv", true, true},
    {"waypoints/demo.cup", true, true},
    {"../x.tsk", true, false},
    {"tasks/../../x.tsk", true, false},
    {"tasks\\..\\..\\x.tsk", true, false},
    {"/tmp/x.tsk", true, false},
    {".tsk", true, false},
    {"tasks/x.tsk.igc", true, false},
    {"tasks/new.tsk", false, false},
    {"tasks/UPPER.TSK", false, false},
    {"tasks/old.tsk", false, true},
    {"tasks/link.tsk", false, true},
  };

  for (const EventSource source : {EventSource::SCRIPT,
                                   EventSource::LOADED_TRIGGER,
                                   EventSource::LOADED_PRESS}) {
    SCOPED_TRACE(unsigned(source));
    const InputEvents::ScopeEventSource scope{source};
    const bool script = source == EventSource::SCRIPT;
    InputEvents::ForgetPilotAnswers();
    for (const auto &t : targets) {
      SCOPED_TRACE(t.name);
      const TestUtil::LogWatch log;
      questions.clear();
      std::filesystem::remove(data / "tasks" / "new.tsk");
      std::filesystem::remove(data / "tasks" / "UPPER.TSK");
      const auto path = data / t.name;
      const std::string before = t.exists ? Read(path) : std::string{};

      answer = IDNO;
      Run("TaskSave", t.name);
      if (t.refused) {
        EXPECT_EQ(log.Count(std::string("TaskSave refused: ") + t.name), 1u);
      } else if (script) {
        EXPECT_EQ(log.Count("refused from this source"), 1u);
      }
      if (t.refused || script || t.exists) {
        EXPECT_EQ(std::filesystem::exists(path), t.exists);
        if (t.exists) {
          EXPECT_EQ(Read(path), before);
        }
      } else {
        EXPECT_NE(Read(path).find("<Task"), std::string::npos);
      }
      const std::string question = std::string("TaskSave: Replace the task "
                                               "file \"") + t.name + "\"?";
      const bool asks = !t.refused && !script && t.exists;
      EXPECT_EQ(questions, asks ? std::vector<std::string>{question}
                                : std::vector<std::string>{});

      /* the yes replaces it, and holds for that file */
      if (asks) {
        EXPECT_EQ(log.Count("not saved, the pilot did not agree"), 1u);
        answer = IDYES;
        Run("TaskSave", t.name);
        Run("TaskSave", t.name);
        EXPECT_EQ(questions.size(), 2u);
        EXPECT_NE(Read(path).find("<Task"), std::string::npos);
        std::ofstream(path) << before;
      }
    }
    /* a link in the tasks folder is replaced itself, not what it names */
    for (const char *name : kept)
      EXPECT_EQ(Read(data / name), std::string("ORIGINAL ") + name) << name;
    std::filesystem::remove(data / "tasks" / "link.tsk");
    std::filesystem::create_symlink("../logbook.csv", data / "tasks" / "link.tsk");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Get() / "x.tsk"));
  DeinitialiseDataPath();
}

TEST_F(TaskEventsTest, TaskLoadLinksThePointsToTheDatabase)
{
  const TestUtil::TempDir dir{"task-link"};
  SetSingleDataPath((dir / "data").c_str());
  std::filesystem::create_directories(dir / "data" / "tasks");
  std::ofstream(dir / "data" / "tasks" / "t.cup")
    << "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
       "\"Start\",\"S\",DE,4800.000N,01000.000E,500m,1,,,,\n"
       "\"TP1\",\"T1\",DE,4812.000N,01015.000E,600m,1,,,,\n"
       "\"Finish\",\"F\",DE,4801.000N,01001.000E,500m,1,,,,\n"
       "-----Related Tasks-----\n"
       "\"Task\",\"\",\"Start\",\"TP1\",\"Finish\",\"\"\n";

  DataComponents data;
  data.waypoints = std::make_unique<Waypoints>();
  Waypoint known(GeoPoint(Angle::Degrees(10.25), Angle::Degrees(48.2)));
  known.name = "TP1";
  const WaypointPtr tp1 = data.waypoints->Append(std::move(known));
  data.waypoints->Optimise();
  data_components = &data;

  int suspended = 0, most = 0;
  Hook<void()>::Scoped suspend{suspend_all_threads, [&] { most = std::max(most, ++suspended); }};
  Hook<void()>::Scoped resume{resume_all_threads, [&] { --suspended; }};

  Run("TaskLoad", "tasks/t.cup");
  data_components = nullptr;

  EXPECT_EQ(most, 1);
  EXPECT_EQ(suspended, 0);
  EXPECT_EQ(Mode(), TaskType::Ordered);
  const auto &task = backend.task_manager->GetOrderedTask();
  ASSERT_EQ(task.TaskSize(), 3u);
  EXPECT_EQ(task.GetPoint(1)->GetWaypointPtr(), tp1);
  EXPECT_EQ(data.waypoints->size(), 3u);
  EXPECT_NE(data.waypoints->LookupName("Start"), nullptr);
  EXPECT_EQ(task.GetPoint(0)->GetWaypointPtr(), data.waypoints->LookupName("Start"));
  DeinitialiseDataPath();
}

/* After a start: "Task start" with the altitude, the speed and the time
   of day, each on a line of its own. */
TEST_F(TaskEventsTest, TaskStartMessage)
{
  using namespace ManagerTest;
  const auto points = Line(waypoints, 3);
  waypoints.Optimise();
  TaskManager &tm = *backend.task_manager;
  tm.SetGlidePolar(Polar(1));
  tm.Commit(*MakeTask(Behaviour(), TaskFactoryType::Racing, points));
  ComputerSettings &settings = GetUIBlackboard().SetComputerSettings();
  settings.utc_offset.offset = RoughTimeDelta{0};

  /* inside the start cylinder, then out towards the first point */
  AircraftState a = MakeState(kOrigin, 1000, 36000);
  a.ground_speed = 30;
  tm.Update(a, a);
  AircraftState b = MakeState(Offset(kOrigin, 0, 5000), 1000, 36100);
  b.ground_speed = 30;
  tm.Update(b, a);
  ASSERT_TRUE(tm.GetOrderedTaskStats().start.HasStarted());

  Run("TaskTransition", "start");
  ASSERT_EQ(messages.size(), 1u);
  const std::string &m = messages.front();
  EXPECT_EQ(m.rfind("Task start|\r\nAltitude: 1000 m\r\nSpeed: ", 0), 0u) << m;
  EXPECT_NE(m.find("\r\nTime: 10:0"), std::string::npos) << m;
  EXPECT_EQ(m.find("PEV offset"), std::string::npos) << m;
}

/* the end of "GotoLookup": the "(goto)" point goes, the goto task comes */
TEST_F(TaskEventsTest, GotoChosenWaypoint)
{
  using namespace ManagerTest;
  DataComponents data;
  data.waypoints = std::make_unique<Waypoints>();
  data.waypoints->PlaceTemporaryPoint(kOrigin, std::nullopt, "(goto)");
  const auto target = Add(waypoints, Offset(kOrigin, 90, 5000),
                          Waypoint::Type::Turnpoint, "T");
  waypoints.Optimise();
  data_components = &data;

  InputEvents::GotoChosenWaypoint(target);
  data_components = nullptr;

  EXPECT_EQ(data.waypoints->LookupName("(goto)"), nullptr);
  EXPECT_EQ(Mode(), TaskType::Goto);
}
