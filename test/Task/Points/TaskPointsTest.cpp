#include "Task/ObservationZones/KeyholeZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "Task/Points/UnorderedTaskPoint.hpp"
#include "Task/TaskTestUtil.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace TaskTest;

namespace {

const GeoPoint kStart = GeoPoint::FromDegrees(7.0, 51.0);
const GeoPoint kTurn = GeoPoint::FromDegrees(7.0, 50.7);
const GeoPoint kFinish = GeoPoint::FromDegrees(7.4, 50.9);

struct Settings {
  TaskBehaviour behaviour;
  OrderedTaskSettings ordered;

  Settings() {
    behaviour.SetDefaults();
    ordered.SetDefaults();
  }
};

std::unique_ptr<StartPoint>
MakeStart(const Settings &s, std::unique_ptr<ObservationZonePoint> oz = nullptr,
          double elevation = 0)
{
  if (oz == nullptr)
    oz = std::make_unique<CylinderZone>(kStart, 1000);
  return std::make_unique<StartPoint>(std::move(oz), MakeWaypoint(kStart, elevation, 1),
                                      s.behaviour, s.ordered);
}

std::unique_ptr<FinishPoint>
MakeFinish(const Settings &s, double elevation = 0)
{
  return std::make_unique<FinishPoint>(std::make_unique<CylinderZone>(kFinish, 1000),
                                       MakeWaypoint(kFinish, elevation, 3), s.behaviour,
                                       s.ordered);
}

std::unique_ptr<ASTPoint>
MakeTurn(const Settings &s, double radius = 500)
{
  return std::make_unique<ASTPoint>(std::make_unique<CylinderZone>(kTurn, radius),
                                    MakeWaypoint(kTurn, 0, 2), s.behaviour);
}

} // namespace

TEST(StartPoint, HeightRule)
{
  struct Case {
    unsigned max_height;
    AltitudeReference ref;
    bool fai;
    double altitude;
    bool inside;
  };
  /* waypoint elevation 300 m, height margin 50 m that the rule never applies */
  const Case cases[] = {
    {0, AltitudeReference::Msl, false, 9000, true},
    {1000, AltitudeReference::Msl, false, 990, true},
    {1000, AltitudeReference::Msl, false, 1000, true},
    {1000, AltitudeReference::Msl, false, 1040, false},
    {1000, AltitudeReference::Agl, false, 1290, true},
    {1000, AltitudeReference::Agl, false, 1310, false},
    {1000, AltitudeReference::Msl, true, 5000, true},
  };

  for (const auto &c : cases) {
    Settings s;
    s.behaviour.start_max_height_margin = 50;
    s.ordered.start_constraints.max_height = c.max_height;
    s.ordered.start_constraints.max_height_ref = c.ref;
    s.ordered.start_constraints.fai_start = c.fai;
    auto start = MakeStart(s, nullptr, 300);
    EXPECT_EQ(start->IsInSector(MakeState(kStart, c.altitude)), c.inside)
      << c.max_height << " " << int(c.ref) << " " << c.altitude;
  }
}

TEST(StartPoint, ExitRules)
{
  const GeoPoint inside = Offset(kStart, 180, 500);
  const GeoPoint outside = Offset(kStart, 180, 1500);

  struct Case {
    const char *what;
    int32_t open_time, close_time;
    double max_speed, speed_margin;
    double last_time, now_time;
    double last_speed, now_speed;
    bool exit;
  };
  const Case cases[] = {
    {"no rules", -1, -1, 0, 0, 36000, 36004, 50, 50, true},
    {"before the open time", 36002, -1, 0, 0, 36000, 36004, 0, 0, false},
    {"last fix at the open time", 36000, -1, 0, 0, 36000, 36004, 0, 0, true},
    {"after the close time", -1, 36002, 0, 0, 36000, 36004, 0, 0, false},
    /* a close time just after midnight, crossed at one minute to midnight */
    {"close after midnight", -1, 300, 0, 0, 86336, 86340, 0, 0, true},
    {"past the close after midnight", -1, 300, 0, 0, 396, 400, 0, 0, false},
    {"window across midnight", 86000, 600, 0, 0, 86390, 2, 0, 0, true},
    {"speed within the margin", -1, -1, 40, 2, 36000, 36004, 41.5, 41.9, true},
    {"speed beyond the margin", -1, -1, 40, 2, 36000, 36004, 41.5, 42.5, false},
    {"last fix too fast", -1, -1, 40, 0, 36000, 36004, 40.5, 39, false},
  };

  for (const auto &c : cases) {
    Settings s;
    s.behaviour.start_max_speed_margin = c.speed_margin;
    s.ordered.start_constraints.open_time = c.open_time;
    s.ordered.start_constraints.close_time = c.close_time;
    s.ordered.start_constraints.max_speed = c.max_speed;
    auto start = MakeStart(s);

    AircraftState last = MakeState(inside, 800, c.last_time);
    last.ground_speed = c.last_speed;
    AircraftState now = MakeState(outside, 800, c.now_time);
    now.ground_speed = c.now_speed;
    EXPECT_EQ(start->CheckExitTransition(now, last), c.exit) << c.what;
  }
}

TEST(StartPoint, StartThroughTheTop)
{
  Settings s;
  s.ordered.start_constraints.max_height = 1000;
  s.ordered.start_constraints.max_height_ref = AltitudeReference::Msl;

  const GeoPoint inside = Offset(kStart, 0, 200);
  const AircraftState last = MakeState(inside, 990, 36000);
  const AircraftState now = MakeState(Offset(kStart, 0, 260), 1010, 36004);

  /* a cylinder lets a start climb out through its top */
  auto cylinder = MakeStart(s);
  EXPECT_TRUE(cylinder->CheckExitTransition(now, last));
  EXPECT_TRUE(cylinder->TransitionExit(now, last, FlatProjection(kStart)));
  EXPECT_DOUBLE_EQ(cylinder->GetExitedState().time, 36000);
  EXPECT_TRUE(cylinder->HasExited());

  /* a line does not */
  auto line_zone = std::make_unique<LineSectorZone>(kStart, 2000);
  const GeoPoint next = Offset(kStart, 180, 50000);
  line_zone->SetLegs(nullptr, &next);
  auto line = MakeStart(s, std::move(line_zone));
  EXPECT_FALSE(line->CheckExitTransition(now, last));

  /* too high at both fixes: no start at all */
  EXPECT_FALSE(cylinder->CheckExitTransition(MakeState(Offset(kStart, 0, 1500), 1200, 36004),
                                             MakeState(inside, 1100, 36000)));
}

TEST(FinishPoint, HeightRulesAndEntry)
{
  Settings s;
  auto start = MakeStart(s);
  auto finish = MakeFinish(s, 200);
  finish->SetNeighbours(start.get(), nullptr);

  const AircraftState last = MakeState(Offset(kFinish, 90, 1500), 50, 50000);
  const AircraftState now = MakeState(Offset(kFinish, 90, 500), 40, 50004);

  /* minimum height 0 without the FAI flag: every entry the zone accepts */
  EXPECT_TRUE(finish->CheckEnterTransition(now, last));

  /* the previous point was neither entered nor (being the start) left: detected but not recorded */
  EXPECT_TRUE(finish->TransitionEnter(now, last));
  EXPECT_FALSE(finish->HasEntered());

  start->TransitionExit(MakeState(Offset(kStart, 0, 2000), 900, 40004),
                        MakeState(kStart, 900, 40000), FlatProjection(kStart));
  ASSERT_TRUE(start->HasExited());
  EXPECT_TRUE(finish->TransitionEnter(now, last));
  EXPECT_TRUE(finish->HasEntered());
  EXPECT_DOUBLE_EQ(finish->GetEnteredState().time, 50004);

  /* the first entry is kept */
  EXPECT_TRUE(finish->TransitionEnter(MakeState(now.location, 40, 51004),
                                      MakeState(last.location, 50, 51000)));
  EXPECT_DOUBLE_EQ(finish->GetEnteredState().time, 50004);

  /* a minimum height: both fixes must be high enough */
  s.ordered.finish_constraints.min_height = 500;
  s.ordered.finish_constraints.min_height_ref = AltitudeReference::Agl;
  finish->SetOrderedTaskSettings(s.ordered);
  EXPECT_FALSE(finish->CheckEnterTransition(MakeState(now.location, 800), MakeState(last.location, 690)));
  EXPECT_TRUE(finish->CheckEnterTransition(MakeState(now.location, 800), MakeState(last.location, 710)));

  /* the FAI finish: above the finish height */
  s.ordered.finish_constraints.min_height = 0;
  s.ordered.finish_constraints.fai_finish = true;
  finish->SetOrderedTaskSettings(s.ordered);
  finish->SetFaiFinishHeight(500);
  EXPECT_FALSE(finish->IsInSector(MakeState(kFinish, 500)));
  EXPECT_TRUE(finish->IsInSector(MakeState(kFinish, 501)));
}

TEST(FinishPoint, Elevation)
{
  struct Case {
    unsigned min_height;
    AltitudeReference ref;
    bool fai;
    double fai_height;
    double elevation;
  };
  /* waypoint elevation 200 m, arrival safety height 100 m */
  const Case cases[] = {
    {0, AltitudeReference::Agl, false, 0, 300},
    {500, AltitudeReference::Agl, false, 0, 700},
    {500, AltitudeReference::Msl, false, 0, 500},
    {100, AltitudeReference::Msl, false, 0, 300},
    {500, AltitudeReference::Agl, true, 800, 800},
    {500, AltitudeReference::Agl, true, 0, 300},
  };

  for (const auto &c : cases) {
    Settings s;
    s.behaviour.safety_height_arrival = 100;
    s.ordered.finish_constraints.min_height = c.min_height;
    s.ordered.finish_constraints.min_height_ref = c.ref;
    s.ordered.finish_constraints.fai_finish = c.fai;
    auto finish = MakeFinish(s, 200);
    finish->SetFaiFinishHeight(c.fai_height);
    EXPECT_DOUBLE_EQ(finish->GetElevation(), c.elevation)
      << c.min_height << " " << int(c.ref) << " " << c.fai;
  }

  /* a reset clears the FAI finish height */
  Settings s;
  auto finish = MakeFinish(s);
  finish->SetFaiFinishHeight(700);
  finish->Reset();
  EXPECT_DOUBLE_EQ(finish->GetFaiFinishHeight(), 0);
}

TEST(SampledTaskPoint, HullOfSamples)
{
  Settings s;
  auto tp = MakeTurn(s, 10000);
  const FlatProjection projection(kTurn);
  tp->UpdateOZ(projection);

  EXPECT_TRUE(tp->UpdateSampleNear(MakeState(Offset(kTurn, 0, 3000)), projection));
  EXPECT_TRUE(tp->UpdateSampleNear(MakeState(Offset(kTurn, 120, 3000)), projection));
  EXPECT_TRUE(tp->UpdateSampleNear(MakeState(Offset(kTurn, 240, 3000)), projection));
  ASSERT_EQ(tp->GetSamplePoints().size(), 3u);

  /* inside the hull: nothing changes, whichever edge lies nearest */
  for (double bearing : {0., 60., 120., 180., 300.}) {
    EXPECT_FALSE(tp->UpdateSampleNear(MakeState(Offset(kTurn, bearing, 1000)), projection))
      << bearing;
    EXPECT_EQ(tp->GetSamplePoints().size(), 3u);
  }

  /* outside the zone: no sample */
  EXPECT_FALSE(tp->UpdateSampleNear(MakeState(Offset(kTurn, 0, 12000)), projection));
  /* far sampling never samples */
  EXPECT_FALSE(tp->UpdateSampleFar(MakeState(Offset(kTurn, 0, 5000)), projection));
  EXPECT_EQ(tp->GetSamplePoints().size(), 3u);

  /* a circle of 300 fixes: the hull stays at most 64 points and keeps the extremes */
  for (unsigned i = 0; i < 300; ++i)
    tp->UpdateSampleNear(MakeState(Offset(kTurn, i * 1.2, 8000)), projection);
  EXPECT_LE(tp->GetSamplePoints().size(), SampledTaskPoint::kMaxSamples);
  EXPECT_GE(tp->GetSamplePoints().size(), 3u);
  double farthest = 0;
  for (const SearchPoint &p : tp->GetSamplePoints())
    farthest = std::max(farthest, kTurn.EllipsoidDistance(p.GetLocation()));
  EXPECT_NEAR(farthest, 8000, 5);

  /* a reset empties the samples */
  tp->Reset();
  EXPECT_FALSE(tp->HasSampled());
}

TEST(ScoredTaskPoint, TransitionsAndScoredState)
{
  Settings s;
  auto tp = MakeTurn(s, 500);
  const FlatProjection projection(kTurn);
  tp->UpdateOZ(projection);

  const AircraftState outside = MakeState(Offset(kTurn, 0, 800), 1000, 100);
  const AircraftState inside = MakeState(Offset(kTurn, 0, 200), 1000, 104);
  const AircraftState outside2 = MakeState(Offset(kTurn, 180, 800), 1000, 116);

  EXPECT_FALSE(tp->TransitionExit(inside, outside, projection));
  EXPECT_TRUE(tp->TransitionEnter(inside, outside));
  EXPECT_DOUBLE_EQ(tp->GetEnteredState().time, 104);
  EXPECT_DOUBLE_EQ(tp->GetScoredState().time, 104);

  tp->UpdateSampleNear(MakeState(Offset(kTurn, 90, 300), 1000, 108), projection);
  tp->UpdateSampleNear(MakeState(Offset(kTurn, 180, 300), 1000, 112), projection);
  EXPECT_EQ(tp->GetSamplePoints().size(), 2u);

  /* scored on exit: the samples are cut back to the last fix inside */
  tp->SetScoreExit(true);
  const AircraftState last_inside = MakeState(Offset(kTurn, 180, 300), 1000, 112);
  EXPECT_TRUE(tp->TransitionExit(outside2, last_inside, projection));
  EXPECT_DOUBLE_EQ(tp->GetExitedState().time, 112);
  EXPECT_DOUBLE_EQ(tp->GetScoredState().time, 112);
  ASSERT_EQ(tp->GetSamplePoints().size(), 1u);
  EXPECT_EQ(tp->GetSamplePoints()[0].GetLocation(), last_inside.location);

  /* scored location: the waypoint once entered, unless scored from the boundary */
  EXPECT_EQ(tp->GetLocationScored(), kTurn);
  tp->Reset();
  EXPECT_FALSE(tp->HasEntered());
  EXPECT_FALSE(tp->HasExited());
}

TEST(OrderedTaskPoint, CloneEqualsAndSearchPoints)
{
  Settings s;
  PointChain chain;
  chain.Add(MakeStart(s));
  auto &turn = chain.Add(MakeTurn(s));
  turn.SetScoreExit(true);
  chain.Add(MakeFinish(s));
  chain.Link(0);

  for (auto &p : chain.points) {
    auto copy = p->Clone(s.behaviour, s.ordered);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), p->GetType());
    EXPECT_TRUE(copy->Equals(*p));
    EXPECT_TRUE(p->Equals(*copy));
  }

  /* another waypoint moves the zone along */
  auto moved = turn.Clone(s.behaviour, s.ordered, MakeWaypoint(kFinish, 0, 9));
  EXPECT_EQ(moved->GetObservationZone().GetReference(), kFinish);
  EXPECT_FALSE(moved->Equals(turn));

  /* the turn point's scoring flag is part of its identity */
  auto plain = MakeTurn(s);
  EXPECT_FALSE(plain->Equals(turn));

  /* search points: boundary for the active start and points to come */
  EXPECT_EQ(&chain[0].GetSearchPoints(), &chain[0].GetBoundaryPoints());
  EXPECT_EQ(&chain[1].GetSearchPoints(), &chain[1].GetBoundaryPoints());
  /* a point flown without samples: its waypoint */
  chain.SetActive(2);
  EXPECT_EQ(&chain[1].GetSearchPoints(), &chain[1].GetNominalPoints());
  chain[1].UpdateSampleNear(MakeState(kTurn), chain.projection);
  EXPECT_EQ(&chain[1].GetSearchPoints(), &chain[1].GetSamplePoints());

  /* the flat box covers waypoint and boundary */
  const FlatBoundingBox box = chain[1].GetFlatBoundingBox();
  for (const SearchPoint &p : chain[1].GetBoundaryPoints())
    EXPECT_TRUE(box.IsInside(p.GetFlatLocation()));
  EXPECT_TRUE(chain[1].BoundingBoxOverlaps(
    FlatBoundingBox(chain.projection.ProjectInteger(kTurn))));
  EXPECT_FALSE(chain[1].BoundingBoxOverlaps(
    FlatBoundingBox(chain.projection.ProjectInteger(kStart))));
}

TEST(OrderedTaskPoint, LegVectors)
{
  Settings s;
  PointChain chain;
  chain.Add(MakeStart(s));
  chain.Add(MakeTurn(s));
  chain.Add(MakeFinish(s));
  chain.Link(1);

  const double leg1 = kStart.EllipsoidDistance(kTurn);
  const double leg2 = kTurn.EllipsoidDistance(kFinish);
  EXPECT_NEAR(chain[1].ScanDistanceNominal(), leg1, 1e-6);
  EXPECT_NEAR(chain[2].ScanDistanceNominal(), leg2, 1e-6);
  EXPECT_DOUBLE_EQ(chain[0].ScanDistanceNominal(), 0);

  /* remaining from an aircraft half-way along the first leg */
  const GeoPoint aircraft = Offset(kStart, kStart.EllipsoidBearing(kTurn).Degrees(), leg1 / 2);
  EXPECT_NEAR(chain.ScanRemaining(aircraft), leg1 / 2 + leg2, 2);
  EXPECT_DOUBLE_EQ(chain[0].GetRemainingVector().distance, 0);
  EXPECT_NEAR(chain[2].GetVectorRemaining(aircraft).distance, leg2, 1e-6);
  EXPECT_NEAR(chain[1].GetNextLegVector().distance, leg2, 1e-6);
  EXPECT_LT(chain[2].GetNextLegVector().distance, 0);

  /* an invalid location leaves the active leg at 0 */
  EXPECT_NEAR(chain.ScanRemaining(GeoPoint::Invalid()), leg2, 1e-6);

  /* travelled: from the start's scored location to the aircraft */
  chain[0].TransitionEnter(MakeState(kStart, 900, 100), MakeState(Offset(kStart, 0, 5000), 900, 96));
  EXPECT_NEAR(chain[1].ScanDistanceTravelled(aircraft), leg1 / 2, 2);
  EXPECT_DOUBLE_EQ(chain[2].ScanDistanceTravelled(aircraft), 0);
}

TEST(UnorderedTaskPoint, VectorAndElevation)
{
  Settings s;
  s.behaviour.safety_height_arrival = 250;
  UnorderedTaskPoint tp(MakeWaypoint(kTurn, 400), s.behaviour);
  EXPECT_DOUBLE_EQ(tp.GetElevation(), 650);
  EXPECT_NEAR(tp.GetVectorRemaining(kStart).distance, kStart.EllipsoidDistance(kTurn), 1e-6);
  EXPECT_LT(tp.GetVectorRemaining(GeoPoint::Invalid()).distance, 0);
  EXPECT_LT(tp.GetNextLegVector().distance, 0);

  /* a waypoint without elevation counts as 0 */
  UnorderedTaskPoint bare(std::make_shared<Waypoint>(kTurn), s.behaviour);
  EXPECT_DOUBLE_EQ(bare.GetElevation(), 250);
}

TEST(StartPoint, BestStartAndNavigation)
{
  Settings s;
  s.ordered.navigate_nearest = true;
  PointChain chain;
  auto &start = chain.Add(MakeStart(s));
  chain.Add(MakeTurn(s));
  chain.Link(0);

  /* from an aircraft north of the start, the best start lies on the way south */
  const AircraftState aircraft = MakeState(Offset(kStart, 0, 3000));
  start.FindBestStart(aircraft, kTurn);
  ASSERT_TRUE(start.GetBestStart().IsValid());
  EXPECT_NEAR(kStart.EllipsoidDistance(start.GetBestStart()), 1000, 1);
  EXPECT_EQ(start.GetLocationRemaining(), start.GetBestStart());
  EXPECT_EQ(start.GetLocationMin(), start.GetBestStart());

  /* navigating to the nearest edge */
  start.UpdateBoundaryNearest(aircraft.location);
  EXPECT_NEAR(kStart.EllipsoidDistance(start.GetNavigationLocation()), 1000, 1);
  EXPECT_NEAR(start.GetNavigationLocation().EllipsoidDistance(aircraft.location), 2000, 1);

  start.Reset();
  EXPECT_FALSE(start.GetBestStart().IsValid());
  EXPECT_FALSE(start.GetBoundaryNearest().IsValid());
}
