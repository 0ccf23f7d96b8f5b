#include "Task/Advance/TaskAdvance.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "Task/TaskTestUtil.hpp"

#include <gtest/gtest.h>

using namespace TaskTest;
using State = TaskAdvance::State;

namespace {

const GeoPoint kStart = GeoPoint::FromDegrees(7.0, 51.0);
const GeoPoint kTurn = GeoPoint::FromDegrees(7.0, 50.7);
const GeoPoint kFinish = GeoPoint::FromDegrees(7.4, 50.9);

struct Fixture {
  TaskBehaviour behaviour;
  OrderedTaskSettings ordered;
  PointChain chain;
  StartPoint *start;
  ASTPoint *turn;
  AATPoint *area;
  FinishPoint *finish;

  explicit Fixture(bool require_arm, bool score_exit = true) {
    behaviour.SetDefaults();
    ordered.SetDefaults();
    ordered.start_constraints.require_arm = require_arm;
    ordered.start_constraints.score_exit = score_exit;
    start = &chain.Add(std::make_unique<StartPoint>(
      std::make_unique<CylinderZone>(kStart, 1000), MakeWaypoint(kStart), behaviour, ordered));
    turn = &chain.Add(std::make_unique<ASTPoint>(
      std::make_unique<CylinderZone>(kTurn, 500), MakeWaypoint(kTurn), behaviour));
    area = &chain.Add(std::make_unique<AATPoint>(
      std::make_unique<CylinderZone>(kFinish, 20000), MakeWaypoint(kFinish), behaviour));
    finish = &chain.Add(std::make_unique<FinishPoint>(
      std::make_unique<CylinderZone>(kStart, 1000), MakeWaypoint(kStart), behaviour, ordered));
    chain.Link(0);
  }
};

} // namespace

TEST(TaskAdvance, StatesAndLabels)
{
  /* the six states with the labels the buttons show */
  const std::pair<State, const char *> labels[] = {
    {State::Manual, "Advance\n(manual)"},   {State::Auto, "Advance\n(auto)"},
    {State::StartArmed, "Abort\nStart"},    {State::StartDisarmed, "Arm\nStart"},
    {State::TurnArmed, "Abort\nTurn"},      {State::TurnDisarmed, "Arm\nTurn"},
  };
  for (unsigned i = 0; i < std::size(labels); ++i) {
    EXPECT_EQ(unsigned(labels[i].first), i);
    EXPECT_STREQ(GetTaskAdvanceStateLabel(labels[i].first), labels[i].second);
  }

  /* a new advance: manual, not armed, no request */
  SmartTaskAdvance advance;
  EXPECT_EQ(advance.GetState(), State::Manual);
  EXPECT_FALSE(advance.IsArmed());
  EXPECT_FALSE(advance.NeedToArm());

  /* arming outside the armed states leaves the state alone */
  advance.SetArmed(true);
  EXPECT_EQ(advance.GetState(), State::Manual);
  EXPECT_TRUE(advance.IsArmed());
  advance.Clear();
  EXPECT_FALSE(advance.IsArmed());
}

TEST(TaskAdvance, StartWithoutArming)
{
  Fixture f(false);
  SmartTaskAdvance advance;
  const AircraftState inside = MakeState(kStart);

  /* scored on exit: ready exactly in the fix that leaves */
  EXPECT_FALSE(advance.CheckReadyToAdvance(*f.start, inside, false, false));
  EXPECT_EQ(advance.GetState(), State::Auto);
  EXPECT_TRUE(advance.CheckReadyToAdvance(*f.start, inside, false, true));
  EXPECT_FALSE(advance.NeedToArm());

  /* not scored on exit: ready once it has an entry */
  Fixture g(false, false);
  EXPECT_FALSE(advance.CheckReadyToAdvance(*g.start, inside, false, true));
  g.start->TransitionEnter(inside, MakeState(Offset(kStart, 0, 3000)));
  EXPECT_TRUE(advance.CheckReadyToAdvance(*g.start, inside, false, false));
}

TEST(TaskAdvance, StartThatNeedsArming)
{
  Fixture f(true);
  SmartTaskAdvance advance;
  const AircraftState inside = MakeState(kStart);
  const AircraftState outside = MakeState(Offset(kStart, 0, 3000));

  /* outside the zone: not armed, no request */
  EXPECT_FALSE(advance.CheckReadyToAdvance(*f.start, outside, false, false));
  EXPECT_EQ(advance.GetState(), State::StartDisarmed);
  EXPECT_FALSE(advance.NeedToArm());

  /* inside: the pilot is asked to arm */
  EXPECT_FALSE(advance.CheckReadyToAdvance(*f.start, inside, false, false));
  EXPECT_EQ(advance.GetState(), State::StartDisarmed);
  EXPECT_TRUE(advance.NeedToArm());

  /* leaving unarmed does not advance */
  EXPECT_FALSE(advance.CheckReadyToAdvance(*f.start, outside, false, true));

  advance.SetArmed(true);
  EXPECT_EQ(advance.GetState(), State::StartArmed);
  EXPECT_FALSE(advance.NeedToArm());
  EXPECT_FALSE(advance.CheckReadyToAdvance(*f.start, inside, false, false));
  EXPECT_TRUE(advance.CheckReadyToAdvance(*f.start, outside, false, true));

  /* disarming after the advance */
  advance.SetArmed(false);
  EXPECT_EQ(advance.GetState(), State::StartDisarmed);
}

TEST(TaskAdvance, TurnAreaAndFinish)
{
  Fixture f(false);
  SmartTaskAdvance advance;
  const AircraftState at_turn = MakeState(kTurn);

  /* a turn point advances by itself once entered */
  f.chain.SetActive(1);
  EXPECT_FALSE(advance.CheckReadyToAdvance(*f.turn, at_turn, false, false));
  EXPECT_EQ(advance.GetState(), State::Auto);
  f.turn->TransitionEnter(at_turn, MakeState(Offset(kTurn, 0, 3000)));
  EXPECT_TRUE(advance.CheckReadyToAdvance(*f.turn, at_turn, true, false));

  /* an area point: entering it unarmed asks for arming */
  f.chain.SetActive(2);
  const AircraftState in_area = MakeState(kFinish);
  EXPECT_FALSE(advance.CheckReadyToAdvance(*f.area, in_area, false, false));
  EXPECT_EQ(advance.GetState(), State::TurnDisarmed);
  EXPECT_FALSE(advance.NeedToArm());

  f.area->TransitionEnter(in_area, MakeState(Offset(kFinish, 0, 30000)));
  EXPECT_FALSE(advance.CheckReadyToAdvance(*f.area, in_area, true, false));
  EXPECT_TRUE(advance.NeedToArm());

  /* armed and entered: ready */
  advance.SetArmed(true);
  EXPECT_EQ(advance.GetState(), State::TurnArmed);
  EXPECT_TRUE(advance.CheckReadyToAdvance(*f.area, in_area, false, false));
  EXPECT_FALSE(advance.NeedToArm());

  /* armed but not entered: not ready */
  Fixture g(false);
  g.chain.SetActive(2);
  EXPECT_FALSE(advance.CheckReadyToAdvance(*g.area, in_area, false, false));

  /* the finish never advances and keeps the state */
  f.chain.SetActive(3);
  f.finish->TransitionEnter(MakeState(kStart), MakeState(Offset(kStart, 0, 3000)));
  EXPECT_FALSE(advance.CheckReadyToAdvance(*f.finish, MakeState(kStart), true, false));
  EXPECT_EQ(advance.GetState(), State::TurnArmed);
}
