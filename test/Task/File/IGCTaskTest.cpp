#include "TaskFileTestUtil.hpp"

#include "Task/File/IGCTask.hpp"
#include "Task/File/TaskFile.hpp"

using namespace TaskFileTest;

namespace {

/** "C" + location of point @p i of a row going east, + name. */
std::string
Turnpoint(unsigned i, std::string_view name = "")
{
  return "C47" + std::to_string(10000 + i * 1000).substr(0, 5) + "N010" +
    std::to_string(20000 + i * 800).substr(0, 5) + "E" + std::string{name};
}

std::string
Header(unsigned count, std::string_view name = "", std::string_view time = "065902")
{
  const std::string tt = count < 10 ? "0" + std::to_string(count) : std::to_string(count);
  return "C130718" + std::string{time} + "1307180001" + tt + std::string{name};
}

std::string
IgcText(const std::string &header, unsigned records, bool named = true)
{
  std::string text = "AXXX001\nHFDTE130718\n" + header + "\n";
  for (unsigned i = 0; i < records; ++i)
    text += Turnpoint(i, named ? "P" + std::to_string(i) : "") + "\n";
  text += "B1101355206343N00006198WA0058700558\n";
  return text;
}

std::vector<std::string>
Names(const OrderedTask &task)
{
  std::vector<std::string> names;
  for (const auto &p : task.GetPoints())
    names.push_back(p->GetWaypoint().name);
  return names;
}

} // namespace

TEST(IgcDeclarationTask, RecordCounts)
{
  TempDir dir;
  struct Case {
    std::string text;
    std::vector<std::string> names; /* empty: no task */
    std::vector<std::string> list;
  };
  const Case cases[] = {
    {IgcText(Header(2, "Two"), 6), {"P1", "P2", "P3", "P4"}, {"Two"}},
    {IgcText(Header(2, "Two"), 4), {"P0", "P1", "P2", "P3"}, {"Two"}},
    {IgcText(Header(2, "Two"), 5), {}, {"Two"}},
    {IgcText(Header(2, "Two"), 3), {}, {"Two"}},
    {IgcText(Header(0, "None"), 2), {"P0", "P1"}, {}},
    /* no name of its own: listed under the file's name, when the
       points make a task */
    {IgcText(Header(1, "Task"), 3), {"P0", "P1", "P2"}, {""}},
    {IgcText(Header(1, ""), 3), {"P0", "P1", "P2"}, {""}},
    {IgcText(Header(1, ""), 5), {"P1", "P2", "P3"}, {""}},
    {IgcText(Header(1, ""), 4), {}, {}},
    {IgcText(Header(1, "Task"), 6), {}, {}},
    {IgcText(Header(1, "M\xc3\xbchle"), 3), {"P0", "P1", "P2"}, {"Mhle"}},
    {IgcText(Header(2), 4, false), {"Start", "Turnpoint #1", "Turnpoint #2", "Finish"}, {""}},
    {IgcText(Header(2, "Bad", "065960"), 4), {}, {}},
    {IgcText(Header(2, "Bad", "245902"), 4), {}, {}},
    /* malformed point lines are skipped, so the count check fails */
    {IgcText(Header(1, "Skip"), 3) + "C99000000N00000000E\n", {"P0", "P1", "P2"}, {"Skip"}},
    {"AXXX\nHFDTE130718\nB1101355206343N00006198WA0058700558\n", {}, {}},
    /* far more points than declared: refused without keeping them all */
    {IgcText(Header(1, "Many"), 2000), {}, {"Many"}},
  };

  unsigned n = 0;
  for (const auto &c : cases) {
    const std::string path = dir / ("f" + std::to_string(n++) + ".igc");
    WriteText(path, c.text);
    const auto task = LoadIGCTask(path.c_str(), DefaultBehaviour());
    if (c.names.empty()) {
      EXPECT_EQ(task, nullptr) << c.text;
    } else {
      ASSERT_NE(task, nullptr) << c.text;
      EXPECT_EQ(Names(*task), c.names) << c.text;
    }
    EXPECT_EQ(ListIGCTasks(path.c_str()), c.list) << c.text;
  }
}

TEST(IgcDeclarationTask, PointsAndZones)
{
  TempDir dir;
  const std::string path = dir / "flight.igc";
  WriteText(path, IgcText(Header(2, "Two"), 6));

  TaskBehaviour behaviour = DefaultBehaviour();
  behaviour.task_type_default = TaskFactoryType::Aat;
  const auto task = LoadIGCTask(path.c_str(), behaviour);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->GetFactoryType(), TaskFactoryType::Aat);
  ASSERT_EQ(task->TaskSize(), 4u);
  EXPECT_EQ(task->GetPoint(0)->GetType(), TaskPointType::Start);
  EXPECT_EQ(task->GetPoint(1)->GetType(), TaskPointType::Aat);
  EXPECT_EQ(task->GetPoint(3)->GetType(), TaskPointType::Finish);

  /* the second record (after take-off) is the start */
  const GeoPoint start = task->GetPoint(0)->GetWaypoint().location;
  EXPECT_NEAR(start.latitude.Degrees(), 47 + 11000 / 60000., 1e-9);
  EXPECT_NEAR(start.longitude.Degrees(), 10 + 20800 / 60000., 1e-9);

  /* a file that cannot be opened: no task, but the listing reports it */
  EXPECT_EQ(LoadIGCTask((dir / "missing.igc").c_str(), behaviour), nullptr);
  EXPECT_ANY_THROW(ListIGCTasks((dir / "missing.igc").c_str()));
}

TEST(IgcDeclarationTask, ManyTurnpointsGiveAnInvalidTask)
{
  TempDir dir;
  const std::string path = dir / "long.igc";
  WriteText(path, IgcText(Header(40, "Long"), 44));
  const auto task = LoadIGCTask(path.c_str(), DefaultBehaviour());
  ASSERT_NE(task, nullptr);
  task->UpdateGeometry();
  EXPECT_TRUE(IsError(task->CheckTask()));
}

TEST(IgcDeclarationTask, PublicFlights)
{
  struct Case {
    const char *file;
    unsigned size; /* 0: no task */
    const char *start;
    bool closed;
  };
  const Case cases[] = {
    /* a 767 km FAI triangle declared under the name "Task" */
    {"654G6NG1.IGC", 4, "1", true},
    /* five turn points between take-off and landing records of zeros */
    {"bad-line.igc", 7, "002departSud", false},
    /* two declarations one after the other: the counts fit neither form */
    {"example.igc", 0, nullptr, false},
    {"MD_85ugkjj1.IGC", 0, nullptr, false},
  };
  for (const auto &c : cases) {
    const std::string path = std::string{ZEPLOR_SHARED_DATA_DIR} + "/igc/" + c.file;
    const auto file = TaskFile::Create(path.c_str());
    ASSERT_NE(file, nullptr) << c.file;
    /* unnamed (or "Task"): listed under the file's name when it makes
       a task */
    EXPECT_EQ(file->GetList(), c.size == 0 ? std::vector<std::string>{}
                                           : std::vector<std::string>{""})
      << c.file;
    const auto task = file->GetTask(DefaultBehaviour(), nullptr, 7);
    if (c.size == 0) {
      EXPECT_EQ(task, nullptr) << c.file;
      continue;
    }
    ASSERT_NE(task, nullptr) << c.file;
    EXPECT_EQ(task->TaskSize(), c.size);
    task->UpdateGeometry();
    EXPECT_FALSE(IsError(task->CheckTask()));
    EXPECT_EQ(task->GetPoint(0)->GetWaypoint().location ==
              task->GetPoint(c.size - 1)->GetWaypoint().location, c.closed);
    EXPECT_EQ(task->GetPoint(0)->GetWaypoint().name, c.start);
  }
}
