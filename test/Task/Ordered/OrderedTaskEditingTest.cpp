/* Editing an ordered task: the point list rules, the active index, optional
   starts, the task type, commit from a clone and the summary. */

#include "OrderedTaskTestUtil.hpp"

#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/ObservationZones/SectorZone.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace OrderedTest;

namespace {

const GeoPoint kA = kHome;
const GeoPoint kB = Offset(kHome, 0, 50000);
const GeoPoint kC = Offset(kHome, 90, 50000);
const GeoPoint kD = Offset(kHome, 45, 80000);

/** start A, turn B, turn C, finish A */
void
BuildFour(OrderedTask &task)
{
  Build(task, Points(StartLine(kA, 1000, 1), TurnCylinder(kB, 500, 2), TurnCylinder(kC, 500, 3),
                     FinishCylinder(kA, 1000, 4)));
}

std::vector<uint32_t>
Ids(const OrderedTask &task)
{
  std::vector<uint32_t> ids;
  for (const auto &p : task.GetPoints())
    ids.push_back(p->GetWaypoint().id);
  return ids;
}

/** Every point's neighbours are the points around it. */
void
ExpectLinked(const OrderedTask &task)
{
  const auto &points = task.GetPoints();
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i]->GetPrevious(), i > 0 ? points[i - 1].get() : nullptr) << i;
    EXPECT_EQ(points[i]->GetNext(), i + 1 < points.size() ? points[i + 1].get() : nullptr) << i;
  }
}

} // namespace

TEST(OrderedTaskEditing, RefusedEditsLeaveTheTaskUnchanged)
{
  const TaskBehaviour behaviour = DefaultBehaviour();

  struct Case {
    const char *what;
    std::function<bool(OrderedTask &)> edit;
  };
  const Case cases[] = {
    {"start appended to a non-empty task",
     [](OrderedTask &t) { return t.Append(*StartLine(kD, 1000, 7)); }},
    {"turn point appended after the finish",
     [](OrderedTask &t) { return t.Append(*TurnCylinder(kD, 500, 7)); }},
    {"insert before the start",
     [](OrderedTask &t) { return t.Insert(*TurnCylinder(kD, 500, 7), 0); }},
    {"start inserted in the middle",
     [](OrderedTask &t) { return t.Insert(*StartLine(kD, 1000, 7), 2); }},
    {"finish inserted in the middle",
     [](OrderedTask &t) { return t.Insert(*FinishCylinder(kD, 500, 7), 1); }},
    {"finish replacing a turn point",
     [](OrderedTask &t) { return t.Replace(*FinishCylinder(kD, 500, 7), 2); }},
    {"start replacing a turn point",
     [](OrderedTask &t) { return t.Replace(*StartLine(kD, 1000, 7), 1); }},
    {"replace out of range", [](OrderedTask &t) { return t.Replace(*TurnCylinder(kD, 500, 7), 4); }},
    {"remove out of range", [](OrderedTask &t) { return t.Remove(4); }},
    {"relocate out of range", [](OrderedTask &t) { return t.Relocate(9, MakeWaypoint(kD, 0, 7)); }},
    {"optional start out of range",
     [](OrderedTask &t) { return t.ReplaceOptionalStart(*StartLine(kD, 1000, 7), 0); }},
  };

  for (const Case &c : cases) {
    OrderedTask task(behaviour);
    BuildFour(task);
    EXPECT_FALSE(c.edit(task)) << c.what;
    EXPECT_EQ(Ids(task), (std::vector<uint32_t>{1, 2, 3, 4})) << c.what;
    ExpectLinked(task);
  }

  /* an insert at or beyond the end is an append: a finish may only stand last */
  OrderedTask open(behaviour);
  Build(open, Points(StartLine(kA, 1000, 1), TurnCylinder(kB, 500, 2)));
  EXPECT_TRUE(open.Insert(*FinishCylinder(kA, 1000, 4), 7));
  EXPECT_EQ(Ids(open), (std::vector<uint32_t>{1, 2, 4}));
  EXPECT_TRUE(open.Insert(*TurnCylinder(kC, 500, 3), 2));
  EXPECT_EQ(Ids(open), (std::vector<uint32_t>{1, 2, 3, 4}));
  ExpectLinked(open);

  /* the task keeps its own copies */
  auto mine = TurnCylinder(kD, 500, 7);
  ASSERT_TRUE(open.Insert(*mine, 1));
  EXPECT_NE(open.GetPoint(1), mine.get());
}

TEST(OrderedTaskEditing, ReplaceByAnEqualPointChangesNothing)
{
  OrderedTask task(DefaultBehaviour());
  BuildFour(task);
  const OrderedTaskPoint *stored = task.GetPoint(1);

  EXPECT_TRUE(task.Replace(*TurnCylinder(kB, 500, 2), 1));
  EXPECT_EQ(task.GetPoint(1), stored);

  /* a different radius is a different point */
  EXPECT_TRUE(task.Replace(*TurnCylinder(kB, 1500, 2), 1));
  EXPECT_NE(task.GetPoint(1), stored);
  EXPECT_DOUBLE_EQ(task.GetPoint(1)->GetCylinderRadiusOrMinusOne(), 1500);
  ExpectLinked(task);
}

TEST(OrderedTaskEditing, ActiveIndexFollowsInsertAndRemove)
{
  struct Case {
    unsigned active;
    std::function<bool(OrderedTask &)> edit;
    unsigned expected_active;
    uint32_t expected_active_id;
  };
  const Case cases[] = {
    /* removing before the active point keeps the same point active */
    {2, [](OrderedTask &t) { return t.Remove(1); }, 1, 3},
    /* removing after it changes nothing */
    {1, [](OrderedTask &t) { return t.Remove(2); }, 1, 2},
    /* the last point active: any removal moves the index down */
    {3, [](OrderedTask &t) { return t.Remove(3); }, 2, 3},
    {3, [](OrderedTask &t) { return t.Remove(2); }, 2, 4},
    /* inserting at or before the active point keeps it active */
    {2, [](OrderedTask &t) { return t.Insert(*TurnCylinder(kD, 500, 7), 2); }, 3, 3},
    {1, [](OrderedTask &t) { return t.Insert(*TurnCylinder(kD, 500, 7), 2); }, 1, 2},
  };

  for (const Case &c : cases) {
    OrderedTask task(DefaultBehaviour());
    BuildFour(task);
    task.SetActiveTaskPoint(c.active);
    ASSERT_TRUE(c.edit(task));
    EXPECT_EQ(task.GetActiveTaskPointIndex(), c.expected_active) << c.active;
    ASSERT_NE(task.GetActiveTaskPoint(), nullptr);
    EXPECT_EQ(task.GetActiveTaskPoint()->GetWaypoint().id, c.expected_active_id) << c.active;
    ExpectLinked(task);
  }

  /* removing every point leaves no active point and no start or finish */
  OrderedTask task(DefaultBehaviour());
  BuildFour(task);
  task.SetActiveTaskPoint(3);
  while (task.TaskSize() > 0)
    ASSERT_TRUE(task.Remove(0));
  EXPECT_EQ(task.GetActiveTaskPoint(), nullptr);
  EXPECT_FALSE(task.HasStart());
  EXPECT_FALSE(task.HasFinish());
}

TEST(OrderedTaskEditing, GetPointOutOfRangeGivesNoPoint)
{
  OrderedTask task(DefaultBehaviour());
  BuildFour(task);
  EXPECT_EQ(task.GetPoint(3)->GetWaypoint().id, 4u);
#ifdef NDEBUG
  EXPECT_EQ(task.GetPoint(4), nullptr);
  EXPECT_EQ(std::as_const(task).GetPoint(400), nullptr);
#else
  EXPECT_DEATH((void)task.GetPoint(4), "");
#endif
  EXPECT_EQ(task.GetOptionalStartPoint(0), nullptr);
}

TEST(OrderedTaskEditing, OptionalStartsShareTheFirstLegAndRelocationRelinks)
{
  OrderedTask task(DefaultBehaviour());
  Build(task, Points(StartFaiSector(kA, 1), TurnCylinder(kB, 500, 2), FinishCylinder(kA, 1000, 3)));

  const GeoPoint east = Offset(kA, 90, 20000);
  ASSERT_TRUE(task.AppendOptionalStart(*StartFaiSector(kD, 5)));
  ASSERT_TRUE(task.RelocateOptionalStart(0, MakeWaypoint(east, 0, 6)));
  task.UpdateGeometry();

  const OrderedTaskPoint &optional = *task.GetOptionalStartPoint(0);
  EXPECT_EQ(optional.GetWaypoint().id, 6u);
  EXPECT_EQ(optional.GetNext(), task.GetPoint(1));
  EXPECT_EQ(optional.GetPrevious(), nullptr);

  /* the relocated sector faces away from the first leg from its new place,
     exactly as a start created there */
  OrderedTask reference(DefaultBehaviour());
  Build(reference, Points(StartFaiSector(east, 6), TurnCylinder(kB, 500, 2),
                          FinishCylinder(kA, 1000, 3)));
  const auto &got = static_cast<const SectorZone &>(optional.GetObservationZone());
  const auto &want =
    static_cast<const SectorZone &>(reference.GetPoint(0)->GetObservationZone());
  EXPECT_NEAR(got.GetStartRadial().Degrees(), want.GetStartRadial().Degrees(), 1e-9);
  EXPECT_NEAR(got.GetEndRadial().Degrees(), want.GetEndRadial().Degrees(), 1e-9);

  /* and it is detected as that sector: flying out of it along the leg is an exit */
  const double leg = east.EllipsoidBearing(kB).Degrees();
  auto inside = MakeState(Offset(east, leg + 180, 300));
  auto outside = MakeState(Offset(east, leg, 300), 1000, inside.time + 30);
  EXPECT_TRUE(optional.CheckExitTransition(outside, inside));

  /* replacing re-links too, removing out of range is refused */
  ASSERT_TRUE(task.ReplaceOptionalStart(*StartFaiSector(kD, 5), 0));
  EXPECT_EQ(task.GetOptionalStartPoint(0)->GetNext(), task.GetPoint(1));
  EXPECT_FALSE(task.RemoveOptionalStart(1));
  EXPECT_TRUE(task.RemoveOptionalStart(0));
  EXPECT_EQ(task.GetOptionalStartPointCount(), 0u);
}

TEST(OrderedTaskEditing, SelectingAnOptionalStartSwapsItWithPointZero)
{
  OrderedTask task(DefaultBehaviour());
  BuildFour(task);
  ASSERT_TRUE(task.AppendOptionalStart(*StartLine(kD, 1000, 5)));
  ASSERT_TRUE(task.AppendOptionalStart(*StartLine(kC, 1000, 6)));

  task.SelectOptionalStart(1);
  EXPECT_EQ(Ids(task), (std::vector<uint32_t>{6, 2, 3, 4}));
  ASSERT_EQ(task.GetOptionalStartPointCount(), 2u);
  EXPECT_EQ(task.GetOptionalStartPoint(0)->GetWaypoint().id, 5u);
  EXPECT_EQ(task.GetOptionalStartPoint(1)->GetWaypoint().id, 1u);
  EXPECT_EQ(task.GetStartPoint(), task.GetPoint(0));
  ExpectLinked(task);
  EXPECT_EQ(task.GetOptionalStartPoint(1)->GetNext(), task.GetPoint(1));
}

TEST(OrderedTaskEditing, TypeSwitchKeepsProgressOnlyForMixed)
{
  for (const auto type : {TaskFactoryType::Mixed, TaskFactoryType::Aat,
                          TaskFactoryType::FaiGeneral, TaskFactoryType::Touring}) {
    OrderedTask task(DefaultBehaviour());
    BuildFour(task);
    task.SetActiveTaskPoint(2);
    task.SetFactory(type);
    EXPECT_EQ(task.GetFactoryType(), type);
    EXPECT_EQ(task.GetActiveTaskPointIndex(), type == TaskFactoryType::Mixed ? 2u : 0u)
      << unsigned(type);
  }

  /* the type's fixed rules reach the settings and every point */
  OrderedTask task(DefaultBehaviour());
  BuildFour(task);
  task.SetFactory(TaskFactoryType::Mixed);
  EXPECT_TRUE(task.GetOrderedTaskSettings().start_constraints.require_arm);
  EXPECT_TRUE(task.GetStartPoint()->GetConstraints().require_arm);
  task.SetFactory(TaskFactoryType::FaiGeneral);
  EXPECT_TRUE(task.GetFinishPoint()->GetConstraints().fai_finish);
  EXPECT_FALSE(task.GetStartPoint()->GetConstraints().require_arm);
  EXPECT_FALSE(task.IsScored() && task.GetFactoryType() == TaskFactoryType::Touring);
  task.SetFactory(TaskFactoryType::Touring);
  EXPECT_FALSE(task.IsScored());
}

TEST(OrderedTaskEditing, CommitFromAClone)
{
  const TaskBehaviour behaviour = DefaultBehaviour();
  OrderedTask task(behaviour);
  BuildFour(task);
  task.SetName("Sunday");

  /* an unchanged clone changes nothing */
  auto copy = task.Clone(behaviour);
  EXPECT_EQ(copy->GetName(), "Sunday");
  EXPECT_EQ(Ids(*copy), Ids(task));
  const OrderedTaskPoint *kept = task.GetPoint(2);
  EXPECT_FALSE(task.Commit(*copy));
  EXPECT_EQ(task.GetPoint(2), kept);

  /* shorter, with one point moved and an optional start: only what differs is replaced */
  ASSERT_TRUE(copy->Remove(2));
  ASSERT_TRUE(copy->Relocate(1, MakeWaypoint(kD, 0, 8)));
  ASSERT_TRUE(copy->AppendOptionalStart(*StartLine(kC, 1000, 6)));
  copy->SetName("Monday");
  const OrderedTaskPoint *start = task.GetPoint(0);
  EXPECT_TRUE(task.Commit(*copy));
  EXPECT_EQ(Ids(task), (std::vector<uint32_t>{1, 8, 4}));
  EXPECT_EQ(task.GetPoint(0), start);
  EXPECT_EQ(task.GetName(), "Monday");
  EXPECT_EQ(task.GetOptionalStartPointCount(), 1u);
  ExpectLinked(task);
  EXPECT_TRUE(task.GetStats().task_valid);
  EXPECT_TRUE(task.GetStats().has_optional_starts);

  /* longer again */
  auto longer = task.Clone(behaviour);
  ASSERT_TRUE(longer->Insert(*TurnCylinder(kC, 500, 3), 2));
  EXPECT_TRUE(task.Commit(*longer));
  EXPECT_EQ(Ids(task), (std::vector<uint32_t>{1, 8, 3, 4}));
  ExpectLinked(task);
}

TEST(OrderedTaskEditing, SummaryOfEmptyAndOverlongTasks)
{
  OrderedTask empty(DefaultBehaviour());
  const TaskSummary none = empty.GetSummary();
  EXPECT_DOUBLE_EQ(none.p_remaining, 1);
  EXPECT_EQ(none.size, 0u);

  /* 40 points built by hand: more than any type allows, invalid, but sound */
  OrderedTask task(DefaultBehaviour());
  ASSERT_TRUE(task.Append(*StartLine(kA, 1000, 1)));
  for (unsigned i = 0; i < 38; ++i)
    ASSERT_TRUE(task.Append(*TurnCylinder(Offset(kA, i * 9.0, 30000), 500, 10 + i)));
  ASSERT_TRUE(task.Append(*FinishCylinder(kA, 1000, 99)));
  task.UpdateGeometry();
  ASSERT_EQ(task.TaskSize(), 40u);
  EXPECT_FALSE(task.GetStats().task_valid);

  Flight flight(task, Offset(kA, 180, 3000));
  flight.To(Offset(kA, 0, 3000));
  flight.To(Offset(kA, 0, 29000));

  const TaskSummary summary = task.GetSummary();
  EXPECT_EQ(summary.size, TaskSummary::kMaxPoints);
  EXPECT_GE(summary.p_remaining, 0);
  EXPECT_LE(summary.p_remaining, 1);

  auto copy = task.Clone(DefaultBehaviour());
  EXPECT_EQ(copy->TaskSize(), 40u);
  EXPECT_EQ(task.FindWaypointIndex(99), 39);
  EXPECT_EQ(task.FindWaypointIndex(12345), -1);
}

TEST(OrderedTaskEditing, SummaryRowsAfterTheStart)
{
  OrderedTask task(DefaultBehaviour());
  BuildFour(task);
  Flight flight(task, Offset(kA, 180, 2000));
  flight.To(Offset(kA, 0, 5000));

  const TaskSummary s = task.GetSummary();
  ASSERT_EQ(s.size, 4u);
  EXPECT_TRUE(s.pts[0].achieved);
  EXPECT_FALSE(s.pts[1].achieved);
  EXPECT_GT(s.p_remaining, 0.9);
  EXPECT_LT(s.p_remaining, 1);
  /* the rows carry cumulative fractions of the planned total, the last is 1 */
  EXPECT_DOUBLE_EQ(s.pts[0].bearing, 0);
  EXPECT_NEAR(s.pts[3].bearing, 1, 1e-9);
  EXPECT_LT(s.pts[1].bearing, s.pts[2].bearing);
}

TEST(OrderedTaskEditing, ClearEmptiesEverything)
{
  OrderedTask task(DefaultBehaviour());
  BuildFour(task);
  task.AppendOptionalStart(*StartLine(kD, 1000, 5));
  task.SetName("x");
  task.SetActiveTaskPoint(2);
  task.Clear();
  EXPECT_EQ(task.TaskSize(), 0u);
  EXPECT_EQ(task.GetOptionalStartPointCount(), 0u);
  EXPECT_TRUE(task.GetName().empty());
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 0u);
  EXPECT_FALSE(task.HasStart());
  EXPECT_TRUE(task.CheckTask().Contains(TaskValidationErrorType::EmptyTask));

  /* a long name is cut without splitting a character */
  std::string name(63, 'a');
  name += "\xc3\xa9\xc3\xa9";
  task.SetName(name);
  EXPECT_EQ(task.GetName().size(), 63u);
}

TEST(OrderedTaskEditing, IncompleteTasksAreFlownWithoutHarm)
{
  /* one point that is a finish is no finish: the searches need two points */
  OrderedTask single(DefaultBehaviour());
  Build(single, Points(FinishCylinder(kA, 1000, 4)));
  EXPECT_FALSE(single.HasFinish());
  EXPECT_FALSE(single.HasStart());
  EXPECT_EQ(single.ScanDistanceMax(), 0);
  Flight one(single, Offset(kA, 180, 3000));
  one.To(kA);
  EXPECT_FALSE(single.GetStats().task_finished);

  /* points appended but the geometry never updated: nothing is detected, nothing breaks */
  OrderedTask raw(DefaultBehaviour());
  ASSERT_TRUE(raw.Append(*StartLine(kA, 1000, 1)));
  ASSERT_TRUE(raw.Append(*FinishCylinder(kB, 1000, 4)));
  EXPECT_TRUE(raw.HasStart());
  Flight flight(raw, Offset(kA, 180, 3000));
  flight.To(Offset(kA, 0, 3000));
  EXPECT_FALSE(raw.TaskStarted());
  raw.UpdateGeometry();
  flight.To(Offset(kA, 180, 3000));
  flight.To(Offset(kA, 0, 3000));
  EXPECT_TRUE(raw.TaskStarted());
}

TEST(OrderedTaskEditing, RelinkWaypointsTakesTheDatabasesPoints)
{
  const auto named = [](const GeoPoint &at, const char *name, uint32_t id) {
    auto wp = std::make_shared<Waypoint>(at);
    wp->name = name;
    wp->id = id;
    return wp;
  };

  Waypoints database;
  Waypoint bravo(Offset(kB, 90, 50));
  bravo.name = "Bravo";
  const WaypointPtr stored = database.Append(std::move(bravo));
  database.Optimise();

  OrderedTask task(DefaultBehaviour());
  const TaskBehaviour b = DefaultBehaviour();
  const OrderedTaskSettings s = DefaultSettings();
  ASSERT_TRUE(task.Append(StartPoint(std::make_unique<LineSectorZone>(kA, 1000),
                                     named(kA, "Alpha", 1000), b, s)));
  ASSERT_TRUE(task.Append(ASTPoint(std::make_unique<CylinderZone>(kB, 500),
                                   named(kB, "Bravo", 1001), b)));
  ASSERT_TRUE(task.Append(FinishPoint(std::make_unique<CylinderZone>(kC, 500),
                                      named(kC, "Charlie", 1002), b, s)));
  task.UpdateGeometry();

  task.RelinkWaypoints(database);
  database.Optimise();

  /* the stored "Bravo" 50 m away is taken, the zone moves with it */
  EXPECT_EQ(task.GetPoint(1)->GetWaypointPtr(), stored);
  EXPECT_TRUE(task.GetPoint(1)->GetLocation() == stored->location);
  /* the others are added under their own names */
  EXPECT_EQ(task.GetPoint(0)->GetWaypointPtr(), database.LookupName("Alpha"));
  EXPECT_EQ(task.GetPoint(2)->GetWaypointPtr(), database.LookupName("Charlie"));
  ExpectLinked(task);
}
