#include "TaskFileTestUtil.hpp"

#include "Foundation/Util/RemoveAnySuffix.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/File/DefaultTask.hpp"
#include "Task/File/TaskFile.hpp"
#include "Task/File/TaskStore.hpp"

using namespace TaskFileTest;

namespace {

constexpr std::string_view kCupWaypoints =
  "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
  "\"Home\",\"H\",DE,4800.000N,01000.000E,500m,2,,,,\n"
  "\"TP1\",\"T1\",DE,4812.000N,01015.000E,600m,1,,,,\n"
  "\"TP2\",\"T2\",DE,4800.000N,01030.000E,700m,1,,,,\n"
  "-----Related Tasks-----\n";

const std::string kTaskLine = "\"Home\",\"TP1\",\"TP2\",\"Home\"\n";

std::string
TskText(std::string_view type = "RT")
{
  return "<Task type=\"" + std::string{type} + "\">" + PointXml("Start", "A", 7, 46) +
    PointXml("Finish", "B", 7.3, 46.3) + "</Task>\n";
}

const char *const kIgc =
  "AXXX001\nC130718065902130718000101Decl\nC4710000N01020000ET\nC4711000N01021000ES\n"
  "C4712000N01022000E1\nC4713000N01023000EF\nC4714000N01024000EL\n";

std::vector<std::string>
DisplayNames(const TaskStore &store)
{
  std::vector<std::string> names;
  for (const auto &item : store.GetItems())
    names.push_back(item.name);
  return names;
}

} // namespace

TEST(TaskFile, CreateByEnding)
{
  struct Case {
    const char *path;
    bool zeplor, seeyou, igc, xctrack;
  };
  const Case cases[] = {
    {"/data/TASK.TSK", true, false, false, false},
    {"/data/a.tsk", true, false, false, false},
    {"/data/f.Cup", false, true, false, false},
    {"/data/flight.IGC", false, false, true, false},
    {"/data/t.xctsk", false, false, false, true},
    {"/data/task.xml", false, false, false, false},
    {"/data/tsk", false, false, false, false},
    {"/data/a.tsk.bak", false, false, false, false},
  };
  for (const auto &c : cases) {
    const auto file = TaskFile::Create(c.path);
    EXPECT_EQ(dynamic_cast<TaskFileZeplor *>(file.get()) != nullptr, c.zeplor) << c.path;
    EXPECT_EQ(dynamic_cast<TaskFileSeeYou *>(file.get()) != nullptr, c.seeyou) << c.path;
    EXPECT_EQ(dynamic_cast<TaskFileIGC *>(file.get()) != nullptr, c.igc) << c.path;
    EXPECT_EQ(dynamic_cast<XCTrackTaskFile *>(file.get()) != nullptr, c.xctrack) << c.path;
    if (file != nullptr) {
      EXPECT_STREQ(file->GetPath().c_str(), c.path);
    }
  }

  EXPECT_EQ(TaskFile::GetTaskByIndex("/data/task.xml", DefaultBehaviour(), nullptr, 0), nullptr);

  /* readers of files that cannot be read: no task, or the error for the
     pilot (".tsk"); listing passes the error on */
  EXPECT_ANY_THROW(TaskFile::GetTaskByIndex("/nonexistent/a.tsk", DefaultBehaviour(), nullptr, 0));
  EXPECT_EQ(TaskFile::GetTaskByIndex("/nonexistent/a.cup", DefaultBehaviour(), nullptr, 0), nullptr);
  EXPECT_ANY_THROW(TaskFile::Create("/nonexistent/a.cup")->GetList());
  EXPECT_ANY_THROW(TaskFile::Create("/nonexistent/a.igc")->GetList());
}

TEST(TaskFile, RemoveAnySuffix)
{
  struct Case {
    const char *text;
    std::vector<std::string_view> suffixes;
    bool removed;
    const char *rest;
  };
  const Case cases[] = {
    {"wind.png", {".jpg", ".png"}, true, "wind"},
    {"wind.png.png", {".png", ".png.png"}, true, "wind.png"},
    {"wind.png", {".png.png", ".png"}, true, "wind"},
    {"wind.PNG", {".png"}, false, "wind.PNG"},
    {"wind.png", {}, false, "wind.png"},
    {"wind.png", {"", ".png"}, true, "wind.png"},
    {"png", {".png"}, false, "png"},
    {".png", {".png"}, true, ""},
  };
  for (const auto &c : cases) {
    std::string_view text = c.text;
    EXPECT_EQ(RemoveAnySuffix(text, std::span<const std::string_view>{c.suffixes}), c.removed)
      << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(TaskStore, ScanNamesAndOrder)
{
  ScopedDataPath data;
  WriteText(data / "a.tsk", TskText());
  WriteText(data / "b.tsk", TskText());
  WriteText(data / "B.tsk", TskText());
  WriteText(data / "tasks/sub/c.tsk", TskText());
  WriteText(data / "f.cup", std::string{kCupWaypoints} + "\"A\"," + kTaskLine + "," + kTaskLine +
            "\"C\"," + kTaskLine);
  WriteText(data / "g.cup", std::string{kCupWaypoints} + "," + kTaskLine);
  WriteText(data / "plain.cup", std::string{kCupWaypoints.substr(0, kCupWaypoints.find("-----"))});
  WriteText(data / "flight.igc", kIgc);
  WriteText(data / "route.xctsk", "{}");
  WriteText(data / "task.xml", TskText());

  TaskStore store;
  EXPECT_EQ(store.Size(), 0u);
  store.Scan();
  EXPECT_EQ(DisplayNames(store), (std::vector<std::string>{"B.tsk", "a.tsk", "b.tsk", "c.tsk"}));
  EXPECT_EQ(store.GetItem(3).filename.ToStringView(), data / "tasks/sub/c.tsk");

  store.Scan(true);
  EXPECT_EQ(DisplayNames(store),
            (std::vector<std::string>{"B.tsk", "a.tsk", "b.tsk", "c.tsk", "f.cup: A", "f.cup: C",
                                      "f.cup: Task #2", "flight.igc: Decl", "g.cup"}));

  /* the items know their file and index */
  const auto &second = store.GetItem(6);
  EXPECT_EQ(second.filename.ToStringView(), data / "f.cup");
  EXPECT_EQ(second.task_index, 1u);
  const OrderedTask *task = store.GetTask(6, DefaultBehaviour(), nullptr);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->TaskSize(), 2u);
  EXPECT_EQ(task->GetPoint(0)->GetWaypoint().name, "TP1");

  const OrderedTask *declared = store.GetTask(7, DefaultBehaviour(), nullptr);
  ASSERT_NE(declared, nullptr);
  EXPECT_EQ(declared->TaskSize(), 3u);

  store.Clear();
  EXPECT_EQ(store.Size(), 0u);
}

TEST(TaskStore, LazyLoadingAndInvalidItems)
{
  ScopedDataPath data;
  WriteText(data / "good.tsk", TskText());
  WriteText(data / "gone.tsk", TskText());
  WriteText(data / "damaged.tsk", "<Tasks/>");

  TaskStore store;
  store.Scan();
  ASSERT_EQ(DisplayNames(store),
            (std::vector<std::string>{"damaged.tsk", "gone.tsk", "good.tsk"}));

  fs::remove(data / "gone.tsk");

  const OrderedTask *good = store.GetTask(2, DefaultBehaviour(), nullptr);
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->TaskSize(), 2u);
  /* loaded once, geometry ready */
  EXPECT_EQ(store.GetTask(2, DefaultBehaviour(), nullptr), good);
  EXPECT_TRUE(good->GetTaskProjection().GetCenter().IsValid());

  for (unsigned i : {0u, 1u}) {
    EXPECT_EQ(store.GetTask(i, DefaultBehaviour(), nullptr), nullptr);
    EXPECT_FALSE(store.GetItem(i).valid);
  }

  /* an invalid item stays so, even when its file comes back */
  WriteText(data / "gone.tsk", TskText());
  EXPECT_EQ(store.GetTask(1, DefaultBehaviour(), nullptr), nullptr);

  /* a new scan starts afresh */
  store.Scan();
  EXPECT_NE(store.GetTask(1, DefaultBehaviour(), nullptr), nullptr);
}

TEST(TaskStore, DefaultTask)
{
  ScopedDataPath data;
  TaskBehaviour behaviour = DefaultBehaviour();
  behaviour.task_type_default = TaskFactoryType::Aat;

  EXPECT_EQ(GetDefaultTaskPath().ToStringView(), data / "tasks/Default.tsk");

  /* no saved task: an empty one of the default type, quietly */
  {
    const LogCapture log;
    const auto task = LoadDefaultTask(behaviour, nullptr);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->TaskSize(), 0u);
    EXPECT_EQ(task->GetFactoryType(), TaskFactoryType::Aat);
    EXPECT_EQ(log.Get().find("Default.tsk"), std::string::npos) << log.Get();
  }

  /* a damaged file: the same, and the loss is logged with the path */
  struct Damage {
    const char *text;
    const char *message;
  };
  const Damage damages[] = {
    {"<Tasks type=\"RT\"/>", "Invalid task file"},
    {"", "No elements found"},
  };
  for (const auto &d : damages) {
    WriteText(data / "tasks/Default.tsk", d.text);
    const LogCapture log;
    const auto task = LoadDefaultTask(behaviour, nullptr);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->TaskSize(), 0u);
    EXPECT_EQ(task->GetFactoryType(), TaskFactoryType::Aat);
    const std::string logged = log.Get();
    EXPECT_NE(logged.find(data / "tasks/Default.tsk"), std::string::npos) << logged;
    EXPECT_NE(logged.find(d.message), std::string::npos) << logged;
  }

  /* saved and loaded again */
  Waypoints db;
  const auto a = AddWaypoint(db, "Alpha", GeoPoint::FromDegrees(115.123456, -31.5));
  const auto b = AddWaypoint(db, "Bravo", GeoPoint::FromDegrees(115.5, -31.7));
  db.Optimise();
  OrderedTask task{behaviour};
  task.SetFactory(TaskFactoryType::Racing);
  auto &f = task.GetFactory();
  ASSERT_TRUE(f.Append(*f.CreateStart(a)));
  ASSERT_TRUE(f.Append(*f.CreateFinish(b)));
  SaveDefaultTask(task);

  const auto loaded = LoadDefaultTask(behaviour, &db);
  ASSERT_EQ(loaded->TaskSize(), 2u);
  EXPECT_EQ(loaded->GetFactoryType(), TaskFactoryType::Racing);
  EXPECT_EQ(loaded->GetPoint(0)->GetWaypointPtr(), a);
  EXPECT_TRUE(loaded->GetPoint(1)->Equals(*task.GetPoint(1)));

  /* the old place, directly in the data directory */
  fs::remove(data / "tasks/Default.tsk");
  WriteText(data / "Default.tsk", TskText("FAIGoal"));
  EXPECT_EQ(LoadDefaultTask(behaviour, nullptr)->GetFactoryType(), TaskFactoryType::FaiGoal);
}

/* a default task that cannot be read is the pilot's only copy: it is
   moved aside before anything is saved, never over an earlier copy */
TEST(TaskStore, UnreadableDefaultTaskIsKeptAside)
{
  ScopedDataPath data;
  const TaskBehaviour behaviour = DefaultBehaviour();
  const std::string file = data / "tasks/Default.tsk";

  std::string over_limit = TskText();
  over_limit.insert(over_limit.size() - 8, 65537 - over_limit.size(), ' ');
  ASSERT_EQ(over_limit.size(), 65537u);

  std::string random(3000, '\0');
  unsigned seed = 12345;
  for (char &ch : random)
    ch = char((seed = seed * 1103515245 + 12345) >> 16);

  std::string nested = "<Task type=\"RT\">";
  for (int i = 0; i < 20000; ++i)
    nested += "<a>";

  struct Case {
    const char *name;
    std::string text;
    const char *message;
  };
  const Case cases[] = {
    {"one byte over the limit", over_limit, "is too large (65537 bytes; the limit is 64 KiB)"},
    {"truncated", TskText().substr(0, 4), ""},
    {"random bytes", random, ""},
    {"nested 20,000 deep", nested, "Too deeply nested"},
  };

  /* an earlier copy of the pilot's is never replaced */
  WriteText(file + ".bad", "earlier");

  unsigned n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    WriteText(file, c.text);

    DefaultTaskProblem problem;
    const auto task = LoadDefaultTask(behaviour, nullptr, &problem);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->TaskSize(), 0u);
    EXPECT_NE(problem.error.find(c.message), std::string::npos) << problem.error;
    EXPECT_FALSE(problem.error.empty());

    const std::string kept = file + ".bad." + std::to_string(n);
    ASSERT_FALSE(problem.kept_as.IsNull());
    EXPECT_EQ(problem.kept_as.ToStringView(), kept);
    EXPECT_EQ(ReadText(kept), c.text);
    EXPECT_FALSE(fs::exists(file));

    /* the shutdown's save writes a new file, the copy stays */
    SaveDefaultTask(*task);
    EXPECT_EQ(ReadText(kept), c.text);
    DefaultTaskProblem again;
    EXPECT_NE(LoadDefaultTask(behaviour, nullptr, &again), nullptr);
    EXPECT_TRUE(again.error.empty()) << again.error;
  }
  EXPECT_EQ(ReadText(file + ".bad"), "earlier");
}

/* a default task that loads in part is the pilot's task as far as it was
   read; the file is kept aside before the shutdown's save could make the
   loss final, with each loss logged and told */
TEST(TaskStore, DefaultTaskReadInPartIsKeptAside)
{
  ScopedDataPath data;
  const TaskBehaviour behaviour = DefaultBehaviour();
  const std::string file = data / "tasks/Default.tsk";
  const std::string three = "<Task type=\"RT\">" + PointXml("Start", "A", 7, 46) +
    PointXml("Turn", "B", 7.2, 46.2) + PointXml("Finish", "C", 7.3, 46.3) +
    "</Task>\n";
  const auto replace = [&](std::string_view from, std::string_view to) {
    std::string text = three;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string cut = three.substr(0, three.find("latitude=\"46.2") + 13);

  struct Case {
    const char *name;
    std::string text;
    unsigned size;
    std::vector<std::string> losses;
  };
  const Case cases[] = {
    {"unknown type", replace("\"Turn\"", "\"Tum\""), 2,
     {"Point 2 dropped: its type \"Tum\" is unknown"}},
    {"decimal comma", replace("46.2", "47,86833333"), 3,
     {"Point 2: latitude=\"47,86833333\" is not a number"}},
    {"hemisphere letter", replace("7.2", "W121.455"), 3,
     {"Point 2: longitude=\"W121.455\" is not a number"}},
    {"cut inside an attribute", cut, 2,
     {"Point 2: latitude=\"\"46.\" is not a number",
      "The file ends inside a quoted value",
      "The file ends inside the element \"Location\""}},
  };

  /* an earlier copy of the pilot's is never replaced */
  WriteText(file + ".bad", "earlier");

  unsigned n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    WriteText(file, c.text);
    const LogCapture log;

    DefaultTaskProblem problem;
    const auto task = LoadDefaultTask(behaviour, nullptr, &problem);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->TaskSize(), c.size);
    EXPECT_TRUE(problem.error.empty()) << problem.error;
    EXPECT_EQ(problem.losses, c.losses);

    const std::string kept = file + ".bad." + std::to_string(n);
    ASSERT_FALSE(problem.kept_as.IsNull());
    EXPECT_EQ(problem.kept_as.ToStringView(), kept);
    EXPECT_EQ(ReadText(kept), c.text);
    EXPECT_FALSE(fs::exists(file));
    const std::string logged = log.Get();
    EXPECT_NE(logged.find("was read in part"), std::string::npos) << logged;
    for (const std::string &line : c.losses)
      EXPECT_NE(logged.find(line), std::string::npos) << line;
    EXPECT_NE(logged.find("is kept as " + kept), std::string::npos) << logged;

    /* the shutdown's save writes a new file, the copy stays; that one
       reads whole */
    SaveDefaultTask(*task);
    EXPECT_EQ(ReadText(kept), c.text);
    DefaultTaskProblem again;
    EXPECT_EQ(LoadDefaultTask(behaviour, nullptr, &again)->TaskSize(), c.size);
    EXPECT_TRUE(again.error.empty()) << again.error;
    EXPECT_TRUE(again.losses.empty()) << again.losses.front();
    EXPECT_FALSE(fs::exists(file + ".bad." + std::to_string(n + 1)));
  }
  EXPECT_EQ(ReadText(file + ".bad"), "earlier");
}

/* the task browser loads a file that reads in part, and says what it
   lost */
TEST(TaskStore, BrowserSaysWhatWasLost)
{
  ScopedDataPath data;
  const TaskBehaviour behaviour = DefaultBehaviour();
  WriteText(data / "tasks/part.tsk",
            "<Task type=\"RT\">" + PointXml("Start", "A", 7, 46) +
            PointXml("Tum", "B", 7.2, 46.2) + PointXml("Finish", "C", 7.3, 46.3) +
            "</Task>\n");
  WriteText(data / "tasks/whole.tsk", TskText());

  TaskStore store;
  store.Scan();
  ASSERT_EQ(store.Size(), 2u);
  ASSERT_NE(store.GetTask(0, behaviour, nullptr), nullptr);
  EXPECT_EQ(store.GetTask(0, behaviour, nullptr)->TaskSize(), 2u);
  EXPECT_EQ(store.GetItem(0).losses, "Point 2 dropped: its type \"Tum\" is unknown");
  ASSERT_NE(store.GetTask(1, behaviour, nullptr), nullptr);
  EXPECT_EQ(store.GetItem(1).losses, "");
}

TEST(TaskStore, RelinkWaypointsAddsUnknownOnes)
{
  ScopedDataPath data;
  Waypoints db;
  /* "A" of the file is in the database 50 m away; "B" is not in it */
  const auto a = AddWaypoint(db, "A", GeoPoint::FromDegrees(7, 46 + 50 / 111195.));
  db.Optimise();

  WriteText(data / "t.tsk", TskText());
  auto task = TaskFile::GetTaskByIndex((data / "t.tsk").c_str(), DefaultBehaviour(), &db, 0);
  ASSERT_NE(task, nullptr);
  ASSERT_EQ(task->TaskSize(), 2u);
  EXPECT_NE(task->GetPoint(0)->GetWaypointPtr(), a);
  EXPECT_EQ(db.LookupName("B"), nullptr);

  task->RelinkWaypoints(db);
  db.Optimise();

  EXPECT_EQ(task->GetPoint(0)->GetWaypointPtr(), a);
  const WaypointPtr b = db.LookupName("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(task->GetPoint(1)->GetWaypointPtr(), b);
  EXPECT_NEAR(b->location.longitude.Degrees(), 7.3, 1e-9);
}
