#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "Task/Points/UnorderedTaskPoint.hpp"
#include "Task/Solvers/TaskBestMc.hpp"
#include "Task/Solvers/TaskGlideRequired.hpp"
#include "Task/Solvers/TaskMinTarget.hpp"
#include "Task/Solvers/TaskOptTarget.hpp"
#include "Task/Solvers/TaskSolveTravelled.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/TaskTestUtil.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace TaskTest;

namespace {

const GeoPoint kStart = GeoPoint::FromDegrees(10.0, 48.0);
const GeoPoint kTurn = Offset(kStart, 90, 30000);
const GeoPoint kFinish = Offset(kTurn, 0, 20000);

struct Solvers : ::testing::Test {
  TaskBehaviour behaviour;
  OrderedTaskSettings ordered;
  GlideSettings settings;
  GlidePolar polar{0};
  PointChain chain;

  Solvers() {
    behaviour.SetDefaults();
    behaviour.safety_height_arrival = 0;
    ordered.SetDefaults();
    settings.SetDefaults();
  }

  /** Start, a 500 m turn point at 200 m and a finish at 400 m, the turn point active. */
  void BuildTwoLegs() {
    chain.Add(std::make_unique<StartPoint>(std::make_unique<CylinderZone>(kStart, 1000),
                                           MakeWaypoint(kStart, 300), behaviour, ordered));
    chain.Add(std::make_unique<ASTPoint>(std::make_unique<CylinderZone>(kTurn, 500),
                                         MakeWaypoint(kTurn, 200), behaviour));
    chain.Add(std::make_unique<FinishPoint>(std::make_unique<CylinderZone>(kFinish, 1000),
                                            MakeWaypoint(kFinish, 400), behaviour, ordered));
    chain.Link(1);
  }

  /** The points from the active one on, as the ordered task hands them over. */
  auto Remaining() { return std::make_pair(chain.points.begin() + 1, chain.points.end()); }

  /** Still air final glide at MacCready mc: metres lost per metre, from the polar's own shape. */
  double HeightPerMetre(double mc) const {
    GlidePolar p = polar;
    p.SetMC(mc);
    const PolarCoefficients &c = p.GetCoefficients();
    const double v = std::sqrt((c.c + mc) / c.a);
    return p.SinkRateAtSpeed(v) / v;
  }
};

} // namespace

TEST_F(Solvers, BestMcMatchesAHandCalculation)
{
  BuildTwoLegs();
  const GeoPoint aircraft = Offset(kStart, 90, 5000);
  chain.ScanRemaining(aircraft);
  const double d1 = aircraft.EllipsoidDistance(kTurn), d2 = kTurn.EllipsoidDistance(kFinish);
  EXPECT_NEAR(d1 + d2, 45000, 5);

  /* altitude for a final glide at MacCready 2 ending exactly at the finish's 400 m */
  const double altitude = 400 + (d1 + d2) * HeightPerMetre(2);
  const AircraftState state = MakeState(aircraft, altitude);

  auto [begin, end] = Remaining();
  TaskBestMc best(begin, end, state, settings, polar);
  double mc = -1;
  ASSERT_TRUE(best.Search(1.0, mc));
  EXPECT_NEAR(mc, 2, 0.01);

  /* exactly reachable at the current value: that value is the root */
  GlidePolar at2 = polar;
  at2.SetMC(2);
  TaskMacCreadyRemaining tm(begin, end, settings, at2);
  const GlideResult r = tm.GlideSolution(MakeState(aircraft, 3000));
  ASSERT_TRUE(r.IsOk());
  const double exact = 3000 - r.altitude_difference;
  TaskBestMc again(begin, end, MakeState(aircraft, exact), settings, polar);
  ASSERT_TRUE(again.Search(2, mc));
  EXPECT_NEAR(mc, 2, 1e-4);
}

TEST_F(Solvers, BestMcUnreachable)
{
  BuildTwoLegs();
  const GeoPoint aircraft = Offset(kStart, 90, 5000);
  chain.ScanRemaining(aircraft);

  /* far too low for even MacCready 0 */
  auto [begin, end] = Remaining();
  TaskBestMc best(begin, end, MakeState(aircraft, 600), settings, polar);
  double mc = -1;
  EXPECT_FALSE(best.Search(1.5, mc));
  EXPECT_DOUBLE_EQ(mc, 1.5);
}

TEST_F(Solvers, GotoBestMcNeverBelowATenth)
{
  UnorderedTaskPoint tp(MakeWaypoint(kTurn, 0), behaviour);
  const GeoPoint aircraft = Offset(kTurn, 270, 20000);

  /* exactly reachable at MacCready 0.02: the answer stops at 0.1 (a few metres
     short lie within the acceptance of 2 × tolerance × distance) */
  TaskBestMc low(&tp, MakeState(aircraft, 20000 * HeightPerMetre(0.02)), settings, polar);
  double mc = -1;
  ASSERT_TRUE(low.Search(0.5, mc));
  EXPECT_NEAR(mc, 0.1, 1e-9);

  /* not reachable at all: the current value */
  TaskBestMc none(&tp, MakeState(aircraft, 100), settings, polar);
  EXPECT_FALSE(none.Search(0.5, mc));
  EXPECT_DOUBLE_EQ(mc, 0.5);

  /* a root above 0.1 is found */
  TaskBestMc high(&tp, MakeState(aircraft, 20000 * HeightPerMetre(1)), settings, polar);
  ASSERT_TRUE(high.Search(0.5, mc));
  EXPECT_NEAR(mc, 1, 0.01);
}

TEST_F(Solvers, GlideRequiredOnTheGlidePath)
{
  BuildTwoLegs();
  const GeoPoint aircraft = Offset(kStart, 90, 5000);
  chain.ScanRemaining(aircraft);
  const double d = aircraft.EllipsoidDistance(kTurn) + kTurn.EllipsoidDistance(kFinish);
  const double gradient = polar.GetSBestLD() / polar.GetVBestLD();

  auto [begin, end] = Remaining();
  TaskGlideRequired on_path(begin, end, MakeState(aircraft, 400 + d * gradient), settings,
                            polar);
  EXPECT_NEAR(on_path.Search(), gradient, 1e-4);

  /* twice the height to lose: twice the gradient */
  TaskGlideRequired steep(begin, end, MakeState(aircraft, 400 + 2 * d * gradient), settings,
                          polar);
  EXPECT_NEAR(steep.Search(), 2 * gradient, 1e-4);

  /* a goto point */
  UnorderedTaskPoint tp(MakeWaypoint(kTurn, 0), behaviour);
  TaskGlideRequired single(&tp, MakeState(Offset(kTurn, 270, 10000), 10000 * gradient),
                           settings, polar);
  EXPECT_NEAR(single.Search(), gradient, 1e-4);
}

TEST_F(Solvers, RemainingBeforeTheStart)
{
  BuildTwoLegs();
  chain.SetActive(0);
  const GeoPoint aircraft = Offset(kStart, 270, 20000);
  chain.ScanRemaining(aircraft);

  /* from the start itself: the leg to the start is empty and the glide begins at
     the start's elevation figure */
  GlidePolar p = polar;
  p.SetMC(1);
  TaskMacCreadyRemaining from_start(chain.points.begin(), chain.points.end(), settings, p,
                                    false);
  const GlideResult r = from_start.GlideSolution(MakeState(aircraft, 2500));
  EXPECT_DOUBLE_EQ(from_start.GetLegSolution(0).vector.distance, 0);
  EXPECT_NEAR(r.vector.distance, 50000, 30);
  /* 300 m at the start, 400 m at the finish: climbs make up the rest */
  EXPECT_GT(r.height_climb, 0);

  /* from the aircraft: the leg to the start (its centre until a search moves the
     minimum point) counts */
  TaskMacCreadyRemaining from_aircraft(chain.points.begin(), chain.points.end(), settings, p);
  const GlideResult ra = from_aircraft.GlideSolution(MakeState(aircraft, 2500));
  EXPECT_NEAR(from_aircraft.GetLegSolution(0).vector.distance, 20000, 30);
  EXPECT_NEAR(ra.vector.distance, 70000, 60);
}

TEST_F(Solvers, TravelledFigures)
{
  BuildTwoLegs();
  StartPoint &start = static_cast<StartPoint &>(chain[0]);
  const AircraftState exit_last = MakeState(Offset(kStart, 90, 900), 1200, 36000);
  start.TransitionEnter(MakeState(Offset(kStart, 90, 500), 1200, 35900),
                        MakeState(Offset(kStart, 270, 2000), 1200, 35800));
  start.TransitionExit(MakeState(Offset(kStart, 90, 1100), 1200, 36004), exit_last,
                       chain.projection);
  ASSERT_TRUE(start.HasExited());

  const GeoPoint aircraft = Offset(kStart, 90, 20000);
  for (auto &p : chain.points)
    p->ScanDistanceTravelled(aircraft);
  const unsigned active = 1;

  /* the time the travelled part would take at cruise efficiency 1.2 */
  GlidePolar p12 = polar;
  p12.SetMC(1.5);
  p12.SetCruiseEfficiency(1.2);
  TaskMacCreadyTravelled probe(chain.points.begin(), chain.points.begin() + 2, active, settings,
                               p12);
  const GlideResult r = probe.GlideSolution(MakeState(aircraft, 1200, 0));
  ASSERT_TRUE(r.IsOk());
  const double flown = r.time_elapsed + r.time_virtual;
  /* measured from the entry into the start */
  const double now = 35900 + flown;

  GlidePolar p15 = polar;
  p15.SetMC(1.5);
  TaskCruiseEfficiency ce(chain.points.begin(), chain.points.begin() + 2, active,
                          MakeState(aircraft, 1200, now), settings, p15);
  EXPECT_NEAR(ce.Search(1), 1.2, 0.01);

  /* the effective MacCready that takes as long */
  TaskEffectiveMacCready emc(chain.points.begin(), chain.points.begin() + 2, active,
                             MakeState(aircraft, 1200, now), settings, p15);
  const double mc = emc.Search(1.5);
  EXPECT_GT(mc, 1.5);

  /* before the start: the given values, no search */
  start.Reset();
  TaskCruiseEfficiency ce0(chain.points.begin(), chain.points.begin() + 2, active,
                           MakeState(aircraft, 1200, now), settings, p15);
  EXPECT_DOUBLE_EQ(ce0.Search(1), 1);
  TaskEffectiveMacCready emc0(chain.points.begin(), chain.points.begin() + 2, active,
                              MakeState(aircraft, 1200, now), settings, p15);
  EXPECT_DOUBLE_EQ(emc0.Search(1.5), 1.5);
}

TEST_F(Solvers, MoreThan32PointsAreNotSolved)
{
  std::vector<std::unique_ptr<OrderedTaskPoint>> points;
  for (unsigned i = 0; i < 33; ++i) {
    const GeoPoint p = Offset(kStart, 90, 5000. * i);
    points.push_back(std::make_unique<ASTPoint>(std::make_unique<CylinderZone>(p, 500),
                                                MakeWaypoint(p), behaviour));
  }
  for (unsigned i = 0; i < points.size(); ++i)
    points[i]->SetNeighbours(i > 0 ? points[i - 1].get() : nullptr,
                             i + 1 < points.size() ? points[i + 1].get() : nullptr);

  const AircraftState state = MakeState(kStart, 3000);
  TaskMacCreadyRemaining remaining(points.begin(), points.end(), settings, polar);
  EXPECT_FALSE(remaining.IsSolvable());
  EXPECT_EQ(remaining.GlideSolution(state).validity, GlideResult::Validity::NotSolved);
  EXPECT_EQ(remaining.GlideSink(state, 1).validity, GlideResult::Validity::NotSolved);

  TaskMacCreadyTotal total(points.begin(), points.end(), 5, settings, polar);
  EXPECT_EQ(total.GlideSolution(state).validity, GlideResult::Validity::NotSolved);

  double mc = -1;
  TaskBestMc best(points.begin(), points.end(), state, settings, polar);
  EXPECT_FALSE(best.Search(1, mc));
  EXPECT_DOUBLE_EQ(mc, 1);

  TaskGlideRequired required(points.begin(), points.end(), state, settings, polar);
  EXPECT_DOUBLE_EQ(required.Search(), 0);

  /* 32 points are solved */
  TaskMacCreadyRemaining thirty_two(points.begin(), points.begin() + 32, settings, polar);
  for (auto &p : points)
    p->ScanDistanceRemaining(state.location);
  EXPECT_EQ(thirty_two.GlideSolution(state).validity, GlideResult::Validity::Valid);
}

namespace {

/** Start 30 km west of a 10 km area, finish 30 km east of it; the area active. */
struct AreaSolvers : Solvers {
  AATPoint *area;
  const GeoPoint center = Offset(kStart, 90, 30000);

  void Build() {
    chain.Add(std::make_unique<StartPoint>(std::make_unique<CylinderZone>(kStart, 1000),
                                           MakeWaypoint(kStart), behaviour, ordered));
    area = &chain.Add(std::make_unique<AATPoint>(std::make_unique<CylinderZone>(center, 10000),
                                                 MakeWaypoint(center), behaviour));
    chain.Add(std::make_unique<FinishPoint>(
      std::make_unique<CylinderZone>(Offset(center, 90, 30000), 1000),
      MakeWaypoint(Offset(center, 90, 30000)), behaviour, ordered));
    chain.Link(1);
  }
};

} // namespace

TEST_F(AreaSolvers, OptimumTargetOnALockedPoint)
{
  Build();
  const GeoPoint aircraft = Offset(kStart, 90, 10000);
  const GeoPoint target = Offset(center, 0, 6000);
  area->SetTarget(target, true);
  area->LockTarget(true);
  chain.ScanRemaining(aircraft);

  auto [begin, end] = Remaining();
  TaskOptTarget opt(begin, end, MakeState(aircraft, 2000), settings, polar, *area,
                    chain.projection);
  EXPECT_DOUBLE_EQ(opt.Search(), -1);
  EXPECT_EQ(area->GetTargetLocation(), target);
}

TEST_F(AreaSolvers, OptimumTargetSlidesAlongTheIsoline)
{
  Build();
  /* the aircraft north of the straight course: the quickest target on the isoline
     through a target north of the centre lies toward the aircraft's side */
  const GeoPoint aircraft = Offset(Offset(kStart, 90, 20000), 0, 8000);
  area->SetTarget(Offset(center, 0, 6000), true);
  chain.ScanRemaining(aircraft);

  auto [begin, end] = Remaining();
  GlidePolar p = polar;
  p.SetMC(1);
  const AircraftState state = MakeState(aircraft, 2500);

  TaskMacCreadyRemaining before(begin, end, settings, p, false);
  const double t_before = before.GlideSolution(state).time_elapsed;

  TaskOptTarget opt(begin, end, state, settings, p, *area, chain.projection);
  const double x = opt.Search();
  ASSERT_GE(x, 0.02);
  ASSERT_LE(x, 0.98);
  EXPECT_TRUE(area->GetObservationZone().IsInSector(area->GetTargetLocation()));

  TaskMacCreadyRemaining after(begin, end, settings, p, false);
  EXPECT_LE(after.GlideSolution(state).time_elapsed, t_before + 1);

  /* a gale that no glider can fly against: no valid solution anywhere on the
     isoline, so the target goes back where it was */
  const GeoPoint kept = area->GetTargetLocation();
  AircraftState stormy = state;
  stormy.wind = SpeedVector(Angle::Degrees(90), 150);
  TaskOptTarget hopeless(begin, end, stormy, settings, p, *area, chain.projection);
  EXPECT_DOUBLE_EQ(hopeless.Search(), -1);
  EXPECT_EQ(area->GetTargetLocation(), kept);
}

TEST_F(AreaSolvers, MinimumTimeTarget)
{
  Build();
  const GeoPoint aircraft = Offset(kStart, 90, 10000);
  area->SetSearchMin(SearchPoint(center, chain.projection));
  area->SetSearchMax(SearchPoint(Offset(center, 0, 9000), chain.projection));
  auto [begin, end] = Remaining();
  GlidePolar p = polar;
  p.SetMC(1.5);
  const AircraftState state = MakeState(aircraft, 3000);

  /* the times with the targets at both ends of their range */
  const auto time_at = [&](double range) {
    TaskMacCreadyRemaining tm(begin, end, settings, p, false);
    tm.SetRange(range, false, aircraft);
    return tm.GlideSolution(state).time_elapsed;
  };
  const double t0 = time_at(0), t1 = time_at(1);
  ASSERT_LT(t0, t1);

  const double wanted = (t0 + t1) / 2;
  TaskMinTarget min(begin, end, state, settings, p, wanted);
  const double range = min.Search();
  EXPECT_GT(range, 0.1);
  EXPECT_LT(range, 0.9);
  EXPECT_NEAR(time_at(range), wanted, 0.01 * (t1 - t0));

  /* with every target locked there is nothing to move */
  area->LockTarget(true);
  TaskMinTarget locked(begin, end, state, settings, p, wanted);
  EXPECT_DOUBLE_EQ(locked.Search(), 0);
}
