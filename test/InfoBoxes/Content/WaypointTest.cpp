#include "ContentFixture.hpp"
#include "TaskFixture.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "InfoBoxes/Content/Waypoint.hpp"
#include "Geodata/GeodataHooks.hpp"

#include <stdexcept>

namespace {

/* a flying glider 5 km south of the first task point */
void
Flying(ContentFixture &f)
{
  f.basic.location = ManagerTest::Offset(ManagerTest::kOrigin, 180, 5000);
  f.basic.location_available = ContentFixture::Now();
  f.GpsAltitude(1500);
  f.settings.polar.glide_polar_task = ManagerTest::Polar(0);
}

/* records the chooser calls and answers as told */
struct FakeWaypointDialogs : InfoBoxDialogs::WaypointDialogs {
  unsigned details = 0, selects = 0;
  std::size_t offered = 0;
  int preselected = -2;
  bool resume_entry = false;
  InfoBoxDialogs::WaypointChoice answer;
  bool fail = false;

  FakeWaypointDialogs() { InfoBoxDialogs::SetWaypointDialogs(this); }
  ~FakeWaypointDialogs() noexcept override { InfoBoxDialogs::SetWaypointDialogs(nullptr); }

  void ShowDetails(const WaypointPtr &) override { ++details; }

  InfoBoxDialogs::WaypointChoice Select(const GeoPoint &,
                                        std::span<const WaypointPtr> list,
                                        int index, bool resume) override {
    ++selects;
    offered = list.size();
    preselected = index;
    resume_entry = resume;
    if (fail)
      throw std::runtime_error("dialog failed");
    return answer;
  }
};

/* counts the thread suspensions */
struct ThreadCounter {
  unsigned suspended = 0, resumed = 0;
  decltype(suspend_all_threads)::Scoped suspend{suspend_all_threads,
                                                [this] { ++suspended; }};
  decltype(resume_all_threads)::Scoped resume{resume_all_threads,
                                              [this] { ++resumed; }};
};

} // namespace

TEST(InfoBoxContent, HomeActiveAndPrevious)
{
  ContentFixture f;
  TaskFixture task;
  Flying(f);

  /* home: the distance comes from the task manager's home vector */
  task.db.SetHomeById(task.points[0]->id);
  f.settings.home_waypoint = int(task.points[0]->id);
  f.settings.home_location = task.points[0]->location;
  f.settings.home_location_available = true;
  {
    ProtectedTaskManager::ExclusiveLease lease(task.protected_task_manager);
    const_cast<TaskCommonStats &>(lease->GetCommonStats()).vector_home =
      GeoVector(5000, Angle::Zero());
  }
  InfoBoxData home = f.Run(130);
  EXPECT_EQ(std::string(home.title), "P0");
  EXPECT_NE(std::string(home.value), "---");
  EXPECT_EQ(std::string(home.comment), "5.00 km");
  EXPECT_EQ(std::string(f.Run(126).comment), "5.00 km");
  EXPECT_EQ(std::string(f.Run(60).value), "5.00");

  /* without a home elevation: "---", the title stays */
  f.settings.home_waypoint = -1;
  home = f.Run(130);
  EXPECT_EQ(std::string(home.title), "Home");
  EXPECT_EQ(std::string(home.value), "---");

  /* the active waypoint: the first point of the task */
  InfoBoxData active = f.Run(133);
  EXPECT_EQ(std::string(active.title), "P0");
  EXPECT_NE(std::string(active.value), "---");
  EXPECT_EQ(std::string(active.comment), "5.00 km");

  /* the previous one on the first leg is the start */
  InfoBoxData previous = f.Run(134);
  EXPECT_EQ(std::string(previous.title), "P0");

  /* a waypoint without elevation: no arrival, the distance stays */
  Waypoint bare(ManagerTest::Offset(ManagerTest::kOrigin, 0, 2000));
  bare.name = "Bare";
  const auto bare_ptr = task.db.Append(std::move(bare));
  task.db.Optimise();
  ASSERT_TRUE(task.task_manager.DoGoto(bare_ptr));
  active = f.Run(133);
  EXPECT_EQ(std::string(active.title), "Bare");
  EXPECT_EQ(std::string(active.value), "---");
  EXPECT_EQ(std::string(active.comment), "7.00 km");

  /* without a location */
  f.basic.location_available.Clear();
  active = f.Run(133);
  EXPECT_EQ(std::string(active.title), "Active WP");
  EXPECT_EQ(std::string(active.value), "---");
}

TEST(InfoBoxContent, PreviousWaypointFollowsTheChoice)
{
  ContentFixture f;
  TaskFixture task;
  Flying(f);
  task.protected_task_manager.IncrementActiveTaskPoint(1);

  FakeWaypointDialogs dialogs;
  auto content = InfoBoxFactory::Create(134);
  auto *previous = dynamic_cast<InfoBoxContentPreviousWaypoint *>(content.get());
  ASSERT_NE(previous, nullptr);

  InfoBoxData data;
  data.ClearAll();
  content->Update(data);
  EXPECT_EQ(std::string(data.title), "P0");

  /* a manual choice; the task points were offered, the active one first */
  dialogs.answer = InfoBoxDialogs::WaypointChoice::Waypoint(task.tower);
  EXPECT_TRUE(content->HandleClick());
  EXPECT_EQ(dialogs.selects, 1u);
  EXPECT_EQ(dialogs.offered, 3u);
  EXPECT_EQ(dialogs.preselected, 1);
  EXPECT_FALSE(dialogs.resume_entry);
  content->Update(data);
  EXPECT_EQ(std::string(data.title), "Tower");

  /* stays after the task moves on */
  task.protected_task_manager.IncrementActiveTaskPoint(1);
  content->Update(data);
  EXPECT_EQ(std::string(data.title), "Tower");

  /* back to automatic tracking, offered while a choice is in effect */
  dialogs.answer = {InfoBoxDialogs::WaypointChoice::Kind::RESUME_AUTO, nullptr};
  EXPECT_TRUE(content->HandleClick());
  EXPECT_TRUE(dialogs.resume_entry);
  content->Update(data);
  EXPECT_EQ(std::string(data.title), "P1");
  /* the choice never changed the task */
  EXPECT_EQ(task.task_manager.GetActiveTaskPointIndex(), 2u);
}

TEST(InfoBoxContent, WaypointClicks)
{
  ContentFixture f;
  Flying(f);

  {
    /* nothing to choose from without the databases */
    FakeWaypointDialogs dialogs;
    EXPECT_FALSE(InfoBoxFactory::Create(130)->HandleClick());
    EXPECT_FALSE(InfoBoxFactory::Create(133)->HandleClick());
    EXPECT_FALSE(InfoBoxFactory::Create(11)->HandleClick());
    EXPECT_EQ(dialogs.selects + dialogs.details, 0u);
  }

  TaskFixture task;

  {
    /* details of the active waypoint, once */
    FakeWaypointDialogs dialogs;
    EXPECT_TRUE(InfoBoxFactory::Create(3)->HandleClick());
    EXPECT_EQ(dialogs.details, 1u);
  }

  {
    /* a new home: chosen, set with the threads held, once */
    FakeWaypointDialogs dialogs;
    ThreadCounter threads;
    dialogs.answer = InfoBoxDialogs::WaypointChoice::Waypoint(task.points[2]);
    EXPECT_TRUE(InfoBoxFactory::Create(130)->HandleClick());
    EXPECT_EQ(dialogs.selects, 1u);
    EXPECT_EQ(dialogs.offered, 0u);  /* the whole database */
    EXPECT_EQ(threads.suspended, 1u);
    EXPECT_EQ(threads.resumed, 1u);
    EXPECT_EQ(f.settings.home_waypoint, int(task.points[2]->id));
    EXPECT_TRUE(f.settings.home_location_available);
    EXPECT_EQ(task.db.GetHome(), task.points[2]);
  }

  {
    /* the active point chosen from the ordered task */
    FakeWaypointDialogs dialogs;
    ThreadCounter threads;
    dialogs.answer = InfoBoxDialogs::WaypointChoice::Waypoint(task.points[2]);
    EXPECT_TRUE(InfoBoxFactory::Create(133)->HandleClick());
    EXPECT_EQ(dialogs.offered, 3u);
    EXPECT_EQ(dialogs.preselected, 0);
    EXPECT_EQ(task.task_manager.GetActiveTaskPointIndex(), 2u);
    EXPECT_EQ(threads.suspended, 0u);

    /* one that is no task point: a goto, the old goto point removed
       with the threads held */
    dialogs.answer = InfoBoxDialogs::WaypointChoice::Waypoint(task.tower);
    EXPECT_TRUE(InfoBoxFactory::Create(133)->HandleClick());
    EXPECT_EQ(task.task_manager.GetMode(), TaskType::Goto);
    EXPECT_EQ(threads.suspended, 1u);
    EXPECT_EQ(threads.resumed, 1u);
  }

  {
    /* a failing dialog: handled, nothing left suspended */
    FakeWaypointDialogs dialogs;
    ThreadCounter threads;
    dialogs.fail = true;
    EXPECT_FALSE(InfoBoxFactory::Create(130)->HandleClick());
    EXPECT_FALSE(InfoBoxFactory::Create(133)->HandleClick());
    EXPECT_FALSE(InfoBoxFactory::Create(134)->HandleClick());
    EXPECT_EQ(dialogs.selects, 3u);
    EXPECT_EQ(threads.suspended, threads.resumed);
  }

  {
    /* an exception while the threads are held still resumes them */
    ThreadCounter threads;
    {
      decltype(suspend_all_threads)::Scoped suspend{suspend_all_threads,
                                                    [&] { ++threads.suspended; }};
      try {
        const ScopeSuspendAllThreads guard;
        throw std::runtime_error("failed");
      } catch (const std::runtime_error &) {
      }
    }
    EXPECT_EQ(threads.suspended, 1u);
    EXPECT_EQ(threads.resumed, 1u);
  }
}

TEST(InfoBoxContent, AtcRadialAndTakeoff)
{
  InfoBoxData data;
  const GeoPoint reference = GeoPoint::FromDegrees(7, 50);
  SetATCRadial(data, ManagerTest::Offset(reference, 90, 18520), reference,
               Angle::Degrees(2));
  EXPECT_EQ(std::string(data.value), "88°");
  EXPECT_EQ(std::string(data.comment), "10.0 NM");

  using C = ContentFixture;
  CheckRows({
    /* the box reads the reference and the declination of the settings */
    {"ATC radial without a reference", 103, [](C &f) {
       f.Location();
     }, "---"},
    {"ATC radial without a fix", 103, [](C &f) {
       f.settings.atc_reference = GeoPoint::FromDegrees(7, 50);
     }, "---"},
    {"ATC radial", 103, [](C &f) {
       f.Location();
       f.settings.atc_reference =
         ManagerTest::Offset(f.basic.location, 270, 18520);
       f.settings.atc_declination = Angle::Degrees(2);
     }, "88°", "10.0 NM"},
    {"take-off on the ground", 107, [](C &f) {
       f.Location();
       f.calculated.flight.takeoff_location = GeoPoint::FromDegrees(7, 50.01);
     }, "---"},
    {"take-off", 107, [](C &f) {
       f.Location();
       f.Track(0);
       f.calculated.flight.flying = true;
       f.calculated.flight.takeoff_location = GeoPoint::FromDegrees(7, 50.01);
     }, "1.11", "«»"},
  });
}
