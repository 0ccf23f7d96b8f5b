#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/TaskStats.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const GeoPoint CENTER = GeoPoint::FromDegrees(8, 47);

GeoPoint
Offset(double bearing_deg, double metres, const GeoPoint &from = CENTER)
{
  return FindLatitudeLongitude(from, Angle::Degrees(bearing_deg), metres);
}

AirspacePtr
Circle(const GeoPoint &center, double radius, double base, double top,
       AirspaceClass cls = AirspaceClass::RESTRICTED,
       const char *name = "R", AirspaceClass type = AirspaceClass::OTHER,
       const char *station = "")
{
  auto c = std::make_shared<AirspaceCircle>(center, radius);
  c->SetProperties(name, station, cls, type, AirspaceAltitude::MSL(base),
                   AirspaceAltitude::MSL(top));
  return c;
}

AircraftState
At(const GeoPoint &location, double altitude, double speed = 0,
   double track_deg = 0, double vario = 0)
{
  AircraftState s;
  s.Reset();
  s.location = location;
  s.altitude = altitude;
  s.altitude_agl = altitude - 300;
  s.ground_speed = speed;
  s.true_airspeed = speed;
  s.track = Angle::Degrees(track_deg);
  s.vario = vario;
  s.flying = true;
  s.time = 36000;
  return s;
}

AirspaceWarningSettings
Settings(unsigned warning_time = 30, unsigned margin = 100)
{
  AirspaceWarningSettings s;
  s.SetDefaults();
  s.warning_time = warning_time;
  s.acknowledgement_time = 30;
  s.altitude_warning_margin = margin;
  return s;
}

TaskStats
NoTask()
{
  TaskStats t;
  t.Reset();
  t.task_valid = false;
  return t;
}

struct Fixture {
  Airspaces airspaces;
  std::vector<AirspacePtr> all;
  AirspaceWarningManager manager;
  TaskStats task = NoTask();

  explicit Fixture(std::vector<AirspacePtr> v,
                   const AirspaceWarningSettings &settings = Settings())
    :all(std::move(v)), manager(settings, airspaces) {
    for (auto &a : all)
      airspaces.Add(a);
    airspaces.Optimise();
  }

  bool Update(const AircraftState &state, const GlidePolar &polar,
              unsigned dt = 1) {
    return manager.Update(state, polar, task, false, dt);
  }

  const AirspaceWarning *Find(std::size_t i) const {
    return manager.FindWarning(*all[i]);
  }

  AirspaceWarning::State StateOf(std::size_t i) const {
    const auto *w = Find(i);
    return w != nullptr ? w->GetState() : AirspaceWarning::NONE;
  }
};

const GlidePolar &
ValidPolar()
{
  static const GlidePolar polar(1.5);
  return polar;
}

const GlidePolar &
NoPolar()
{
  static const GlidePolar polar = GlidePolar::Invalid();
  return polar;
}

} // namespace

TEST(AirspaceWarningManager, InsideWithAndWithoutPolar)
{
  ASSERT_TRUE(ValidPolar().IsValid());
  ASSERT_FALSE(NoPolar().IsValid());

  struct Case {
    const char *what;
    const GlidePolar &polar;
    AirspaceClass cls;
    double altitude;
    AirspaceWarning::State expected;
  } cases[] = {
    {"no polar: inside still warns", NoPolar(), AirspaceClass::RESTRICTED, 1500, AirspaceWarning::INSIDE},
    {"valid polar", ValidPolar(), AirspaceClass::RESTRICTED, 1500, AirspaceWarning::INSIDE},
    {"class with warnings off", ValidPolar(), AirspaceClass::CLASSG, 1500, AirspaceWarning::NONE},
    {"class off, no polar", NoPolar(), AirspaceClass::CLASSE, 1500, AirspaceWarning::NONE},
    {"above the top", NoPolar(), AirspaceClass::RESTRICTED, 2500, AirspaceWarning::NONE},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f({Circle(CENTER, 5000, 1000, 2000, c.cls)});
    const bool changed = f.Update(At(CENTER, c.altitude), c.polar);
    EXPECT_EQ(f.StateOf(0), c.expected);
    EXPECT_EQ(changed, c.expected != AirspaceWarning::NONE);
    if (c.expected == AirspaceWarning::INSIDE) {
      EXPECT_TRUE(f.Find(0)->IsActiveUnacknowledged());
      EXPECT_EQ(f.manager.size(), 1u);
    }
  }
}

TEST(AirspaceWarningManager, PredictedWarningsAndAltitudeMargin)
{
  /* straight ahead: an airspace 1 km east, flying east at 50 m/s */
  {
    Fixture f({Circle(Offset(90, 1500), 500, 0, 3000)});
    f.Update(At(CENTER, 1000, 50, 90), ValidPolar());
    EXPECT_EQ(f.StateOf(0), AirspaceWarning::STRAIGHT_PATH);
    const auto &s = f.Find(0)->GetSolution();
    EXPECT_GE(s.elapsed_time, 0);
    EXPECT_LE(s.elapsed_time, 30);
    EXPECT_NEAR(s.distance, 1000, 20);

    /* no polar: no straight prediction */
    Fixture g({Circle(Offset(90, 1500), 500, 0, 3000)});
    g.Update(At(CENTER, 1000, 50, 90), NoPolar());
    EXPECT_NE(g.StateOf(0), AirspaceWarning::STRAIGHT_PATH);
  }

  /* the base 1500 m above: searched only when the margin reaches it
     (the margin never counts for less than 1000 m) */
  for (const auto &[margin, expect] : {std::pair{100u, false}, std::pair{2000u, true}}) {
    SCOPED_TRACE(margin);
    Fixture f({Circle(CENTER, 30000, 2500, 4000)}, Settings(2000, margin));
    f.Update(At(CENTER, 1000, 10, 90, 1), ValidPolar());
    EXPECT_EQ(f.Find(0) != nullptr, expect);
    if (expect) {
      EXPECT_EQ(f.StateOf(0), AirspaceWarning::STRAIGHT_PATH);
    }
  }
}

TEST(AirspaceWarningManager, Configuration)
{
  Fixture f({Circle(Offset(90, 1200), 300, 0, 3000)}, Settings(5));
  EXPECT_EQ(f.manager.GetStraightPredictionTime(), 5);
  EXPECT_EQ(f.manager.GetFilterPredictionTime(), 5);

  f.manager.SetConfig(Settings(60));
  EXPECT_EQ(f.manager.GetStraightPredictionTime(), 60);
  EXPECT_EQ(f.manager.GetFilterPredictionTime(), 60);
  f.manager.SetConfig(Settings(5));

  /* the task path reaches at most 5 s x v_max = 375 m: the airspace at
     900 m along the leg is out of reach; with 30 s it is warned */
  TaskStats task = NoTask();
  task.task_valid = true;
  task.current_leg.location_remaining = Offset(90, 10000);
  auto &leg = task.current_leg.solution_remaining;
  leg.Reset();
  leg.validity = GlideResult::Validity::Valid;
  leg.vector = GeoVector(10000, Angle::Degrees(90));
  leg.time_elapsed = 300;
  leg.height_climb = 0;
  leg.height_glide = 0;

  for (const auto &[time, expect] : {std::pair{5u, false}, std::pair{30u, true}}) {
    SCOPED_TRACE(time);
    f.manager.SetConfig(Settings(time));
    f.task = task;
    f.Update(At(CENTER, 1000), ValidPolar());
    EXPECT_EQ(f.StateOf(0) == AirspaceWarning::TASK_PATH, expect);
  }
}

TEST(AirspaceWarningManager, AcknowledgementTimers)
{
  /* a timer of -1 is loaded at the next update, less its step */
  Fixture f({Circle(CENTER, 5000, 1000, 2000)});
  const auto inside = At(CENTER, 1500);
  ASSERT_TRUE(f.Update(inside, ValidPolar()));
  const unsigned serial = f.manager.GetSerial();
  f.manager.Acknowledge(*f.all[0]);
  EXPECT_NE(f.manager.GetSerial(), serial);
  EXPECT_EQ(f.Find(0)->GetAckTimeInside(), -1);
  EXPECT_FALSE(f.Find(0)->IsUnacknowledged());

  f.Update(inside, ValidPolar(), 5);
  EXPECT_EQ(f.Find(0)->GetAckTimeInside(), 25);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(f.Update(inside, ValidPolar(), 5));
    EXPECT_FALSE(f.Find(0)->IsUnacknowledged());
  }
  /* 5 s left: the next step brings it to 0 and it alerts again */
  EXPECT_TRUE(f.Update(inside, ValidPolar(), 5));
  EXPECT_EQ(f.Find(0)->GetAckTimeInside(), 0);
  EXPECT_TRUE(f.Find(0)->IsActiveUnacknowledged());

  /* acknowledged inside, then leaving through the side: the rest of the
     inside time keeps the predicted warning quiet */
  Fixture g({Circle(CENTER, 2000, 1000, 2000)});
  g.Update(At(CENTER, 1500), ValidPolar());
  g.manager.Acknowledge(*g.all[0]);
  g.Update(At(CENTER, 1500), ValidPolar(), 10);
  EXPECT_EQ(g.Find(0)->GetAckTimeInside(), 20);
  /* just outside, heading back in */
  g.Update(At(Offset(90, 2200), 1500, 40, 270), ValidPolar(), 1);
  ASSERT_TRUE(AirspaceWarning::IsPredicted(g.StateOf(0)));
  EXPECT_EQ(g.Find(0)->GetAckTimeWarning(), 19);
  EXPECT_FALSE(g.Find(0)->IsUnacknowledged());
}

TEST(AirspaceWarningManager, AcknowledgeOperationsAndSerial)
{
  Fixture f({Circle(CENTER, 5000, 1000, 2000), Circle(CENTER, 3000, 0, 3000)});
  f.Update(At(CENTER, 1500), ValidPolar());
  ASSERT_EQ(f.manager.size(), 2u);

  unsigned serial = f.manager.GetSerial();
  f.manager.AcknowledgeAll();
  EXPECT_NE(f.manager.GetSerial(), serial);
  for (const auto &w : f.manager)
    EXPECT_FALSE(w.IsUnacknowledged());
  serial = f.manager.GetSerial();
  f.manager.AcknowledgeAll();
  EXPECT_EQ(f.manager.GetSerial(), serial);

  /* only a change of the timer's state counts */
  f.manager.AcknowledgeInside(f.all[0], true);
  EXPECT_EQ(f.manager.GetSerial(), serial);
  f.manager.AcknowledgeInside(f.all[0], false);
  EXPECT_NE(f.manager.GetSerial(), serial);
  serial = f.manager.GetSerial();
  f.manager.AcknowledgeInside(f.all[0], false);
  EXPECT_EQ(f.manager.GetSerial(), serial);
  f.manager.AcknowledgeWarning(f.all[0], false);
  EXPECT_NE(f.manager.GetSerial(), serial);
  serial = f.manager.GetSerial();
  f.manager.AcknowledgeWarning(f.all[0], false);
  EXPECT_EQ(f.manager.GetSerial(), serial);
  f.manager.AcknowledgeWarning(f.all[0], true);
  EXPECT_NE(f.manager.GetSerial(), serial);

  /* unacknowledged first */
  EXPECT_EQ(&f.manager.begin()->GetAirspace(), f.all[0].get());

  /* clearing a warning that does not exist makes nothing */
  auto other = Circle(Offset(0, 50000), 1000, 0, 1000);
  f.manager.AcknowledgeWarning(other, false);
  EXPECT_EQ(f.manager.FindWarning(*other), nullptr);
}

TEST(AirspaceWarningManager, DayAcknowledgement)
{
  auto normal = Circle(CENTER, 5000, 1000, 2000, AirspaceClass::RESTRICTED, "N");
  auto notam = Circle(CENTER, 4000, 1000, 2000, AirspaceClass::RESTRICTED, "NOTAM",
                      AirspaceClass::NOTAM, "A0001/26");
  Fixture f({normal, notam});
  f.Update(At(CENTER, 1500), ValidPolar());
  f.manager.AcknowledgeDay(normal, true);
  f.manager.AcknowledgeDay(notam, true);
  EXPECT_TRUE(f.manager.IsDayAcknowledged(*normal));
  EXPECT_FALSE(f.manager.IsWarningEnabled(*normal));
  EXPECT_TRUE(f.manager.IsDayAcknowledged(*notam));

  /* a day-acknowledged warning outlives its state */
  f.Update(At(Offset(0, 50000), 1500), ValidPolar());
  EXPECT_NE(f.Find(0), nullptr);

  /* the NOTAMs and the file are loaded again: new objects */
  auto normal2 = Circle(CENTER, 5000, 1000, 2000, AirspaceClass::RESTRICTED, "N");
  auto notam2 = Circle(CENTER, 4000, 1000, 2000, AirspaceClass::RESTRICTED, "NOTAM",
                       AirspaceClass::NOTAM, "A0001/26");
  f.airspaces.Clear();
  f.airspaces.Add(normal2);
  f.airspaces.Add(notam2);
  f.airspaces.Optimise();
  f.manager.Reset(At(CENTER, 1500));
  EXPECT_FALSE(f.manager.IsDayAcknowledged(*normal));
  EXPECT_FALSE(f.manager.IsDayAcknowledged(*normal2));
  EXPECT_TRUE(f.manager.IsDayAcknowledged(*notam2));

  f.Update(At(CENTER, 1500), ValidPolar());
  const auto *w2 = f.manager.FindWarning(*notam2);
  ASSERT_NE(w2, nullptr);
  EXPECT_TRUE(w2->GetAckDay());
  EXPECT_FALSE(w2->IsUnacknowledged());
  const auto *n2 = f.manager.FindWarning(*normal2);
  ASSERT_NE(n2, nullptr);
  EXPECT_TRUE(n2->IsActiveUnacknowledged());

  /* undone by key */
  f.manager.AcknowledgeDay(notam2, false);
  EXPECT_FALSE(f.manager.IsDayAcknowledged(*notam2));
}

TEST(AirspaceWarningManager, DayAcknowledgeOverlap)
{
  /* the aircraft inside two overlapping airspaces: acknowledging one for
     the day takes the other along; a disjoint band stays */
  Fixture f({Circle(CENTER, 5000, 1000, 2000), Circle(CENTER, 3000, 1200, 3000),
             Circle(CENTER, 3000, 2500, 3000)});
  f.Update(At(Offset(0, 500), 1500), ValidPolar());
  ASSERT_EQ(f.StateOf(1), AirspaceWarning::INSIDE);
  const auto &s = f.Find(1)->GetSolution();
  ASSERT_TRUE(s.IsValid());
  ASSERT_LE(s.distance, 0);
  f.manager.AcknowledgeDay(f.all[0], true);
  EXPECT_TRUE(f.Find(1)->GetAckDay());
  EXPECT_FALSE(f.manager.IsDayAcknowledged(*f.all[2]));
}

TEST(AirspaceWarningManager, ClearanceCoversOthers)
{
  /* a cleared airspace whose top is above the aircraft covers the other
     warnings there */
  Fixture f({Circle(CENTER, 8000, 0, 3000), Circle(CENTER, 3000, 1000, 2000)});

  /* clearing an airspace without a warning still makes one */
  f.manager.SetClearance(f.all[1], false);
  ASSERT_NE(f.Find(1), nullptr);
  EXPECT_FALSE(f.Find(1)->GetClearance());

  f.manager.SetClearance(f.all[0], true);
  EXPECT_TRUE(f.manager.HasClearance(*f.all[0]));
  const auto here = Offset(0, 500);
  f.Update(At(here, 1500), ValidPolar());
  ASSERT_EQ(f.StateOf(1), AirspaceWarning::INSIDE);
  ASSERT_NE(f.Find(0), nullptr);
  EXPECT_FALSE(f.Find(0)->IsUnacknowledged());
  EXPECT_TRUE(f.Find(1)->IsCovered());
  EXPECT_FALSE(f.Find(1)->IsUnacknowledged());

  /* climbing fast towards the cleared top: not covered */
  f.Update(At(here, 1500, 0, 0, 100), ValidPolar());
  EXPECT_FALSE(f.Find(1)->IsCovered());

  /* the clearance taken back: warned again */
  f.manager.SetClearance(f.all[0], false);
  f.Update(At(CENTER, 1500), ValidPolar());
  EXPECT_TRUE(f.Find(1)->IsActiveUnacknowledged());
  EXPECT_TRUE(f.Find(0)->IsActiveUnacknowledged());
}

TEST(AirspaceWarningManager, ClearedCorridorCoversPath)
{
  /* flying east along a cleared corridor that crosses a restricted area:
     the crossing is covered */
  auto restricted = Circle(Offset(90, 1500), 800, 0, 3000);
  std::vector<AirspacePtr> v{restricted};
  for (int i = 0; i <= 6; ++i)
    v.push_back(Circle(Offset(90, 400.0 * i), 600, 0, 3000,
                       AirspaceClass::CTR, "corridor"));
  Fixture f(v);
  for (std::size_t i = 1; i < v.size(); ++i)
    f.manager.SetClearance(v[i], true);

  f.Update(At(CENTER, 1000, 50, 90), ValidPolar());
  const auto *w = f.manager.FindWarning(*restricted);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsCovered());
  EXPECT_FALSE(w->IsUnacknowledged());

  /* without the corridor the crossing is warned */
  Fixture g({Circle(Offset(90, 1500), 800, 0, 3000)});
  g.Update(At(CENTER, 1000, 50, 90), ValidPolar());
  ASSERT_NE(g.Find(0), nullptr);
  EXPECT_TRUE(g.Find(0)->IsActiveUnacknowledged());
}

TEST(AirspaceWarningManager, IntervalSubtraction)
{
  const double u = 100;
  auto I = [](double a, double b) {
    return PathInterval{a, GeoPoint::FromDegrees(0, a / 1e5), b,
                        GeoPoint::FromDegrees(0, b / 1e5)};
  };
  const auto invalid = PathInterval::Invalid();
  struct Case {
    const char *what;
    PathInterval a, b, expected;
  } cases[] = {
    {"before", I(1000, 2000), I(0, 500), I(1000, 2000)},
    {"after", I(1000, 2000), I(2500, 3000), I(1000, 2000)},
    {"covers the beginning", I(1000, 2000), I(500, 1200), I(1200, 2000)},
    {"covers the end", I(1000, 2000), I(1800, 2500), I(1000, 1800)},
    {"inside, first piece long", I(1000, 2000), I(1100, 1950), I(1000, 1100)},
    {"inside, first short, second long", I(1000, 2000), I(1050, 1800), I(1800, 2000)},
    {"inside, both short", I(1000, 2000), I(1050, 1950), invalid},
    {"covers all", I(1000, 2000), I(900, 2100), invalid},
    {"invalid B", I(1000, 2000), invalid, I(1000, 2000)},
    {"invalid A", invalid, I(0, 100), invalid},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = SubtractPathInterval(c.a, c.b, u);
    EXPECT_EQ(r.IsValid(), c.expected.IsValid());
    if (c.expected.IsValid()) {
      EXPECT_EQ(r.start, c.expected.start);
      EXPECT_EQ(r.end, c.expected.end);
      EXPECT_TRUE(r.start_location == c.expected.start_location);
      EXPECT_TRUE(r.end_location == c.expected.end_location);
    }
  }
}

TEST(AirspaceWarningManager, ListOrder)
{
  std::vector<AirspacePtr> v;
  for (int i = 0; i < 5; ++i)
    v.push_back(Circle(CENTER, 1000 + i, 0, 1000));

  std::list<AirspaceWarning> list;
  for (auto &a : v)
    list.emplace_back(a);
  auto it = list.begin();
  auto sol = [](double t) {
    return AirspaceInterceptSolution{CENTER, t < 0 ? -1. : 10., 0, t};
  };
  (it++)->UpdateSolution(AirspaceWarning::TASK_PATH, sol(5));      // 0
  (it++)->UpdateSolution(AirspaceWarning::STRAIGHT_PATH, sol(20)); // 1
  (it++)->UpdateSolution(AirspaceWarning::STRAIGHT_PATH, sol(-1)); // 2
  (it)->UpdateSolution(AirspaceWarning::INSIDE, sol(30));          // 3
  (it++)->Acknowledge();
  (it++)->UpdateSolution(AirspaceWarning::STRAIGHT_PATH, sol(10)); // 4

  list.sort();
  std::vector<const AbstractAirspace *> order;
  for (const auto &w : list)
    order.push_back(&w.GetAirspace());
  const std::vector<const AbstractAirspace *> expected{
    v[2].get(), v[4].get(), v[1].get(), v[0].get(), v[3].get()};
  EXPECT_EQ(order, expected);
}

TEST(AirspaceWarningManager, EmptyDatabase)
{
  Fixture f({Circle(CENTER, 5000, 1000, 2000)});
  f.Update(At(CENTER, 1500), ValidPolar());
  ASSERT_EQ(f.manager.size(), 1u);

  f.airspaces.Clear();
  EXPECT_TRUE(f.Update(At(CENTER, 1500), ValidPolar()));
  EXPECT_TRUE(f.manager.empty());
  EXPECT_FALSE(f.Update(At(CENTER, 1500), ValidPolar()));

  /* a warning without any flag goes at the next update */
  Fixture g({Circle(CENTER, 5000, 1000, 2000)});
  g.Update(At(CENTER, 1500), ValidPolar());
  EXPECT_TRUE(g.Update(At(Offset(0, 50000), 1500), ValidPolar()));
  EXPECT_TRUE(g.manager.empty());
}

TEST(AirspaceWarningManager, ClearanceLimits)
{
  /* more cleared and inside warnings than the fixed limits: nothing
     overflows and every inside warning is still there */
  std::vector<AirspacePtr> v;
  for (int i = 0; i < 40; ++i)
    v.push_back(Circle(CENTER, 6000 + i, 0, 3000, AirspaceClass::CTR));
  for (int i = 0; i < 20; ++i)
    v.push_back(Circle(CENTER, 3000 + i, 1000, 2000));
  Fixture f(v);
  for (int i = 0; i < 40; ++i)
    f.manager.SetClearance(v[i], true);
  f.Update(At(CENTER, 1500, 30, 90), ValidPolar());
  EXPECT_EQ(f.manager.size(), 60u);
  std::size_t cleared = 0;
  for (const auto &w : f.manager)
    cleared += w.GetClearance();
  EXPECT_EQ(cleared, 40u);
}
