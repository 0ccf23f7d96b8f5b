/* The ordered task's distances: nominal, maximum, scored and the minimum
   search's economies. */

#include "OrderedTaskTestUtil.hpp"

#include "Task/ObservationZones/KeyholeZone.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace OrderedTest;

namespace {

const GeoPoint kA = kHome;
const GeoPoint kB = Offset(kHome, 0, 50000);
const GeoPoint kC = Offset(kB, 120, 40000);

using PointMaker = std::function<std::unique_ptr<OrderedTaskPoint>(const GeoPoint &, uint32_t)>;
using ZoneMaker = std::function<std::unique_ptr<ObservationZonePoint>(const GeoPoint &)>;

/** The fixed turn point zones of the racing tasks and what scoring takes off each leg end. */
struct TurnZone {
  const char *what;
  ZoneMaker make;
  double deducted;
};

const TurnZone kTurnZones[] = {
  {"DAeC keyhole", [](auto &at) { return KeyholeZone::CreateDaecKeyhole(at); }, 0},
  {"BGA fixed course", [](auto &at) { return KeyholeZone::CreateBgaFixedCourse(at); }, 0},
  {"BGA enhanced option", [](auto &at) { return KeyholeZone::CreateBgaEnhancedOption(at); }, 0},
  {"custom keyhole", [](auto &at) { return std::make_unique<KeyholeZone>(at, 3000); }, 0},
  {"custom keyhole, 2 km inner radius",
   [](auto &at) {
     auto k = std::make_unique<KeyholeZone>(at, 10000);
     k->SetInnerRadius(2000);
     return k;
   },
   0},
  {"cylinder", [](auto &at) { return std::make_unique<CylinderZone>(at, 500); }, 500},
};

std::unique_ptr<OrderedTaskPoint>
Turn(const TurnZone &zone, const GeoPoint &at, uint32_t id = 2)
{
  return std::make_unique<ASTPoint>(zone.make(at), MakeWaypoint(at, 0, id), DefaultBehaviour());
}

} // namespace

TEST(TaskDistance, NominalDeductsStartAndFinishCylindersOnly)
{
  const double d = kA.EllipsoidDistance(kB);

  struct Case {
    const char *what;
    PointMaker start, finish;
    double deducted;
  };
  const Case cases[] = {
    {"lines", [](auto &at, uint32_t id) { return StartLine(at, 1000, id); },
     [](auto &at, uint32_t id) { return FinishLine(at, 1000, id); }, 0},
    {"start cylinder", [](auto &at, uint32_t id) { return StartCylinder(at, 1000, id); },
     [](auto &at, uint32_t id) { return FinishLine(at, 1000, id); }, 1000},
    {"both cylinders", [](auto &at, uint32_t id) { return StartCylinder(at, 1000, id); },
     [](auto &at, uint32_t id) { return FinishCylinder(at, 1000, id); }, 2000},
    {"sector start, finish cylinder",
     [](auto &at, uint32_t id) { return StartFaiSector(at, id); },
     [](auto &at, uint32_t id) { return FinishCylinder(at, 3000, id); }, 3000},
  };

  for (const Case &c : cases) {
    OrderedTask task(DefaultBehaviour());
    Build(task, Points(c.start(kA, 1), c.finish(kB, 2)));
    EXPECT_NEAR(task.ScanDistanceNominal(), d - c.deducted, 1e-6) << c.what;
    /* the geometry update fills the statistics before the start */
    EXPECT_NEAR(task.GetStats().distance_nominal, d - c.deducted, 1e-6) << c.what;
  }

  /* turn points do not change it; a radius beyond the distance is not deducted */
  OrderedTask task(DefaultBehaviour());
  Build(task, Points(StartCylinder(kA, 1000), TurnCylinder(kB, 5000), FinishLine(kC, 1000)));
  EXPECT_NEAR(task.ScanDistanceNominal(), d + kB.EllipsoidDistance(kC) - 1000, 1e-6);

  OrderedTask tiny(DefaultBehaviour());
  Build(tiny, Points(StartCylinder(kA, 1000), FinishCylinder(Offset(kA, 0, 800), 1000)));
  EXPECT_NEAR(tiny.ScanDistanceNominal(), 800, 1);

  OrderedTask empty(DefaultBehaviour());
  EXPECT_EQ(empty.ScanDistanceNominal(), 0);
  EXPECT_EQ(empty.ScanDistanceMax(), 0);
}

TEST(TaskDistance, MaximumIsMeasuredFromTheCylinderEdge)
{
  OrderedTask task(DefaultBehaviour());
  Build(task, Points(StartCylinder(kA, 5000), TurnCylinder(kB, 500), FinishCylinder(kC, 2000)));

  const double total = task.GetStats().distance_max_total;
  const GeoPoint start = task.GetPoint(0)->GetSearchMaxTotal().GetLocation();
  const GeoPoint turn = task.GetPoint(1)->GetSearchMaxTotal().GetLocation();
  const GeoPoint finish = task.GetPoint(2)->GetSearchMaxTotal().GetLocation();

  /* on the edges, facing the chosen turn point */
  EXPECT_NEAR(kA.EllipsoidDistance(start), 5000, 1);
  EXPECT_NEAR(kC.EllipsoidDistance(finish), 2000, 1);
  EXPECT_NEAR(std::remainder(kA.EllipsoidBearing(start).Degrees() -
                               kA.EllipsoidBearing(turn).Degrees(), 360.),
              0, 0.01);
  EXPECT_NEAR(kB.EllipsoidDistance(turn), 500, 30);

  EXPECT_NEAR(total, start.EllipsoidDistance(turn) + turn.EllipsoidDistance(finish), 1e-6);
  /* the far side of the turn point adds up to its radius on each leg */
  const double nominal = kA.EllipsoidDistance(kB) + kB.EllipsoidDistance(kC);
  EXPECT_GT(total, nominal - 7000);
  EXPECT_LT(total, nominal - 7000 + 1000 + 1);

  /* before any progress the maximum from progress is the same */
  EXPECT_NEAR(task.GetStats().distance_max, total, 1);
}

TEST(TaskDistance, ScoredDistanceAlongTheFlight)
{
  /* a cylinder turn point scored from its centre and one scored from its
     boundary; the totals are checked by hand below */
  for (const bool boundary_scored : {false, true}) {
    OrderedTask task(DefaultBehaviour());
    Build(task, Points(StartCylinder(kA, 1000, 1), TurnCylinder(kB, 500, 2, boundary_scored),
                       FinishCylinder(kC, 1000, 3)));

    Flight flight(task, Offset(kA, 180, 3000));
    std::vector<double> scored;
    const auto record = [&] { scored.push_back(task.GetStats().distance_scored); };

    flight.To(Offset(kA, 180, 1500), record);
    for (double s : scored)
      EXPECT_EQ(s, 0) << "before the start";

    scored.clear();
    flight.To(kB, record);
    flight.To(kC, record);
    ASSERT_TRUE(task.GetStats().task_finished) << boundary_scored;

    /* never negative, and no fix adds more than the aircraft flew toward the goal */
    double max_step = 0;
    for (std::size_t i = 0; i < scored.size(); ++i) {
      EXPECT_GE(scored[i], 0);
      if (i > 0)
        max_step = std::max(max_step, scored[i] - scored[i - 1]);
    }
    EXPECT_LE(max_step, flight.speed + 60) << boundary_scored;

    /* grows on the first leg */
    EXPECT_GT(scored[scored.size() / 4], scored[10]);

    /* by hand: centre to centre less the start's and the finish's radius, and the
       turn point's radius on both legs when it is scored from its centre; scored
       from its boundary, the farthest point reached counts: here its centre */
    const double legs = kA.EllipsoidDistance(kB) + kB.EllipsoidDistance(kC);
    const double expected = legs - 1000 - 1000 - (boundary_scored ? 0 : 500 + 500);
    EXPECT_NEAR(task.GetStats().distance_scored, expected, 40) << boundary_scored;
  }
}

TEST(TaskDistance, ScoredDistanceHasNoJumpAtZoneEntryOfALargerCylinder)
{
  /* a line start followed by a 3 km turn point cylinder: entering the cylinder
     must not add its radius (nor take it off twice) */
  for (const bool boundary_scored : {false, true}) {
    OrderedTask task(DefaultBehaviour());
    Build(task, Points(StartLine(kA, 2000, 1), TurnCylinder(kB, 3000, 2, boundary_scored),
                       FinishCylinder(kC, 500, 3)));
    Flight flight(task, Offset(kA, 180, 2000));
    double before_entry = -1, at_entry = -1, biggest = 0, last = 0;
    flight.To(kB, [&] {
      const double s = task.GetStats().distance_scored;
      biggest = std::max(biggest, s - last);
      last = s;
      if (!task.GetPoint(1)->HasEntered())
        before_entry = s;
      else if (at_entry < 0)
        at_entry = s;
    });
    ASSERT_GE(at_entry, 0);
    EXPECT_NEAR(at_entry - before_entry, flight.speed, 5) << boundary_scored;
    /* the minimum point on the cylinder moves a little while the aircraft comes
       closer, which the active leg follows; nothing near the radius */
    EXPECT_LE(biggest, flight.speed + 60) << boundary_scored;
    /* at the turn point's centre: the first leg less the turn point's radius when
       scored from its centre; all of it when scored from the farthest point reached */
    EXPECT_NEAR(last, kA.EllipsoidDistance(kB) - (boundary_scored ? 0 : 3000), 40)
      << boundary_scored;
  }
}

TEST(TaskDistance, KeyholeTurnPointIsScoredFromItsCentre)
{
  /* a 100 km out-and-return from lines at A round a fixed turn point at B,
     flown through B's centre or only just inside its inner circle (or the
     cylinder): a keyhole counts its whole legs, a cylinder its legs less its
     radius at each end */
  const double nominal = 2 * kA.EllipsoidDistance(kB);
  ASSERT_NEAR(nominal, 100000, 1);

  for (const TurnZone &zone : kTurnZones) {
    for (const double short_of_centre : {0., 490.}) {
      const std::string what = std::string(zone.what) + ", " +
        std::to_string(int(short_of_centre)) + " m short of the centre";
      OrderedTask task(DefaultBehaviour());
      Build(task, Points(StartLine(kA, 2000, 1), Turn(zone, kB), FinishLine(kA, 2000, 3)));
      ASSERT_NEAR(task.GetStats().distance_nominal, nominal, 1e-6) << what;

      Flight flight(task, Offset(kA, 180, 2000));
      flight.To(kA);
      flight.To(Offset(kB, 180, short_of_centre));
      ASSERT_TRUE(task.GetPoint(1)->HasEntered()) << what;
      flight.To(Offset(kA, 180, 500));
      ASSERT_TRUE(task.GetStats().task_finished) << what;

      /* the start counts where the line was crossed, within a fix of A */
      const GeoPoint start = task.GetPoint(0)->GetLocationScored();
      ASSERT_LE(start.EllipsoidDistance(kA), flight.speed) << what;
      const double legs = start.EllipsoidDistance(kB) + kB.EllipsoidDistance(kA);
      EXPECT_NEAR(task.GetStats().distance_scored, legs - 2 * zone.deducted, 0.1) << what;
      EXPECT_NEAR(task.GetStats().distance_scored, nominal - 2 * zone.deducted,
                  flight.speed) << what;
    }
  }
}

TEST(TaskDistance, OutlandingPastAKeyholeKeepsItsWholeLegs)
{
  /* landed out 20 km along the second leg, after the turn point at B: the
     first leg counts from A to B's centre, the second from B's centre to the
     point reached; only a cylinder's radius comes off */
  const GeoPoint landed = Offset(kB, kB.EllipsoidBearing(kC).Degrees(), 20000);

  for (const TurnZone &zone : kTurnZones) {
    OrderedTask task(DefaultBehaviour());
    Build(task, Points(StartLine(kA, 2000, 1), Turn(zone, kB), FinishLine(kC, 2000, 3)));

    Flight flight(task, Offset(kA, 180, 2000));
    flight.To(kA);
    flight.To(kB);
    flight.To(landed);
    ASSERT_EQ(task.GetActiveTaskPointIndex(), 2u) << zone.what;
    ASSERT_FALSE(task.GetStats().task_finished) << zone.what;

    const GeoPoint start = task.GetPoint(0)->GetLocationScored();
    ASSERT_LE(start.EllipsoidDistance(kA), flight.speed) << zone.what;
    /* the open leg is measured along the line toward the finish's nearest
       point, which may sit up to half the finish line off the leg: a few
       metres over 20 km */
    const double first_leg = start.EllipsoidDistance(kB);
    EXPECT_NEAR(task.GetStats().distance_scored, first_leg + 20000 - 2 * zone.deducted, 10)
      << zone.what;
  }
}

TEST(TaskDistance, AreaKeyholeIsScoredByTheFarthestPointReached)
{
  /* the same out-and-return with an area keyhole at B (10 km, facing away
     from A): the farthest point reached in it counts, whether beyond the
     centre or short of it */
  struct Case {
    const char *what;
    GeoPoint farthest;
  };
  const Case cases[] = {
    {"8 km beyond the centre, in the sector", Offset(kB, 0, 8000)},
    {"just inside the inner circle", Offset(kB, 180, 490)},
  };

  for (const Case &c : cases) {
    OrderedTask task(DefaultBehaviour());
    Build(task, Points(StartLine(kA, 2000, 1),
                       std::make_unique<AATPoint>(std::make_unique<KeyholeZone>(kB, 10000),
                                                  MakeWaypoint(kB, 0, 2), DefaultBehaviour()),
                       FinishLine(kA, 2000, 3)));

    const GeoPoint &farthest = c.farthest;
    Flight flight(task, Offset(kA, 180, 2000));
    flight.To(kA);
    flight.To(farthest);
    /* the pilot arms the turn to go home */
    task.GetTaskAdvance().SetArmed(true);
    flight.To(Offset(kA, 180, 500));
    ASSERT_TRUE(task.GetStats().task_finished) << c.what;

    EXPECT_NEAR(task.GetPoint(1)->GetLocationScored().EllipsoidDistance(farthest), 0, 1)
      << c.what;
    const GeoPoint start = task.GetPoint(0)->GetLocationScored();
    ASSERT_LE(start.EllipsoidDistance(kA), flight.speed) << c.what;
    EXPECT_NEAR(task.GetStats().distance_scored,
                start.EllipsoidDistance(farthest) + farthest.EllipsoidDistance(kA), 0.1)
      << c.what;
  }
}

TEST(TaskDistance, TravelledAndRemainingAddUpToPlanned)
{
  OrderedTask task(DefaultBehaviour());
  Build(task, Points(StartLine(kA, 2000, 1), TurnCylinder(kB, 500, 2), FinishLine(kC, 1000, 3)));
  Flight flight(task, Offset(kA, 180, 2000));
  flight.To(Offset(kA, 0, 20000));

  const TaskStats &stats = task.GetStats();
  EXPECT_NEAR(stats.total.travelled.distance + stats.total.remaining.distance,
              stats.total.planned.distance, 1e-6);
  EXPECT_GT(stats.total.travelled.distance, 19000);
  EXPECT_LT(stats.total.travelled.distance, 23000);
  EXPECT_NEAR(stats.current_leg.vector_remaining.distance,
              Offset(kA, 0, 20000).EllipsoidDistance(task.GetPoint(1)->GetLocationRemaining()),
              1);
  EXPECT_GT(stats.distance_min, 0);
  EXPECT_LE(stats.distance_min, stats.distance_max + 1);
}

TEST(TaskDistance, NoLegVectorWithoutAPosition)
{
  OrderedTask task(DefaultBehaviour());
  Build(task, Points(StartLine(kA, 2000, 1), TurnCylinder(kB, 500, 2), FinishLine(kC, 1000, 3)));
  Flight flight(task, Offset(kA, 180, 2000));
  ASSERT_TRUE(task.GetStats().current_leg.vector_remaining.IsValid());

  /* the position lost: an ordered point still holds its last vector */
  AircraftState lost = flight.last;
  lost.location = GeoPoint::Invalid();
  lost.time += 1;
  task.Update(lost, flight.last, flight.polar);
  EXPECT_TRUE(task.GetStats().task_valid);
  EXPECT_FALSE(task.GetStats().current_leg.vector_remaining.IsValid());
}

TEST(TaskDistance, MinimumSearchIsSkippedForSmallMoves)
{
  /* an active cylinder turn point B with the finish far to the east: where the
     aircraft is decides which edge point of B the minimum search takes */
  struct Case {
    const char *what;
    GeoPoint first, second;
    bool skipped;
  };
  const Case cases[] = {
    {"within 2 flat units", Offset(kB, 200, 1500), Offset(Offset(kB, 200, 1500), 90, 100), true},
    {"near, moved 800 m", Offset(kB, 200, 1500), Offset(Offset(kB, 200, 1500), 90, 800), false},
    {"far, within 5 %", Offset(kB, 180, 20000), Offset(Offset(kB, 180, 20000), 270, 3000), true},
    {"far, same distance elsewhere", Offset(kB, 180, 20000), Offset(kB, 240, 20000), true},
    {"far, 25 % closer", Offset(kB, 180, 20000), Offset(kB, 230, 15000), false},
  };

  for (const Case &c : cases) {
    OrderedTask task(DefaultBehaviour());
    Build(task, Points(StartLine(kA, 1000, 1), TurnCylinder(kB, 5000, 2),
                       FinishLine(Offset(kB, 90, 60000), 1000, 3)));
    task.SetActiveTaskPoint(1);
    task.UpdateGeometry();

    task.ScanDistanceMin(c.first, true);
    const GeoPoint before = task.GetPoint(1)->GetLocationMin();
    const double d_skip = task.ScanDistanceMin(c.second, false);
    const GeoPoint after = task.GetPoint(1)->GetLocationMin();

    OrderedTask fresh(DefaultBehaviour());
    Build(fresh, Points(StartLine(kA, 1000, 1), TurnCylinder(kB, 5000, 2),
                        FinishLine(Offset(kB, 90, 60000), 1000, 3)));
    fresh.SetActiveTaskPoint(1);
    fresh.UpdateGeometry();
    const double d_full = fresh.ScanDistanceMin(c.second, true);
    const GeoPoint full = fresh.GetPoint(1)->GetLocationMin();

    if (c.skipped) {
      EXPECT_TRUE(after == before) << c.what;
    } else {
      EXPECT_TRUE(after == full) << c.what;
      EXPECT_NEAR(d_skip, d_full, 1e-6) << c.what;
    }
  }
}
