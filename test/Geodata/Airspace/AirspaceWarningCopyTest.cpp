#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/AirspaceWarningCopy.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/TaskStats.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const GeoPoint CENTER = GeoPoint::FromDegrees(8, 47);

AirspacePtr
Circle(double radius, double base = 1000, double top = 2000)
{
  auto c = std::make_shared<AirspaceCircle>(CENTER, radius);
  c->SetProperties("R" + std::to_string(int(radius)), "",
                   AirspaceClass::RESTRICTED, AirspaceClass::OTHER,
                   AirspaceAltitude::MSL(base), AirspaceAltitude::MSL(top));
  return c;
}

AirspaceWarningSettings
Settings()
{
  AirspaceWarningSettings s;
  s.SetDefaults();
  return s;
}

AircraftState
At(const GeoPoint &location, double altitude)
{
  AircraftState s;
  s.Reset();
  s.location = location;
  s.altitude = altitude;
  s.altitude_agl = altitude;
  s.time = 1000;
  s.flying = true;
  return s;
}

struct Fixture {
  Airspaces airspaces;
  std::vector<AirspacePtr> all;
  AirspaceWarningManager manager{Settings(), airspaces};
  ProtectedAirspaceWarningManager protected_manager{manager};

  explicit Fixture(std::vector<AirspacePtr> v) :all(std::move(v)) {
    for (auto &a : all)
      airspaces.Add(a);
    airspaces.Optimise();
  }
};

const AirspaceInterceptSolution SOLUTION{
  FindLatitudeLongitude(CENTER, Angle::Degrees(90), 500), 500, 1500, 10};

} // namespace

TEST(AirspaceWarningCopy, Membership)
{
  Fixture f({Circle(1000), Circle(1001), Circle(1002), Circle(1003),
             Circle(1004), Circle(1005), Circle(1006)});
  auto &m = f.manager;
  const auto &a = f.all;

  /* 0: predicted, acknowledged */
  m.GetWarning(a[0]).UpdateSolution(AirspaceWarning::STRAIGHT_PATH, SOLUTION);
  m.GetWarning(a[0]).Acknowledge();
  /* 1: predicted, unacknowledged */
  m.GetWarning(a[1]).UpdateSolution(AirspaceWarning::FILTER_PATH, SOLUTION);
  /* 2: inside, acknowledged */
  m.GetWarning(a[2]).UpdateSolution(AirspaceWarning::INSIDE, SOLUTION);
  m.GetWarning(a[2]).Acknowledge();
  /* 3: no state, day-acknowledged */
  m.GetWarning(a[3]).SetAckDay(true);
  /* 4: covered without acknowledgement */
  m.GetWarning(a[4]).UpdateSolution(AirspaceWarning::INSIDE, SOLUTION);
  m.GetWarning(a[4]).SetCovered(true);
  /* 5: cleared, inside */
  m.GetWarning(a[5]).UpdateSolution(AirspaceWarning::INSIDE, SOLUTION);
  m.GetWarning(a[5]).SetClearance(true);
  /* 6: covered and acknowledged */
  m.GetWarning(a[6]).UpdateSolution(AirspaceWarning::TASK_PATH, SOLUTION);
  m.GetWarning(a[6]).Acknowledge();
  m.GetWarning(a[6]).SetCovered(true);

  AirspaceWarningCopy copy;
  copy.Visit(f.protected_manager);
  EXPECT_EQ(copy.manager, &m);
  EXPECT_EQ(copy.serial, m.GetSerial());

  auto in = [](const auto &list, const AirspacePtr &p) {
    return std::find(list.begin(), list.end(), p.get()) != list.end();
  };

  struct Row {
    int i;
    bool inside, warnings, acknowledged, cleared;
  } rows[] = {
    {0, false, true, true, false},
    {1, false, true, false, false},
    {2, true, false, true, false},
    {3, false, false, true, false},
    {4, false, false, false, false},
    {5, false, false, false, true},
    {6, false, false, true, false},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.i);
    EXPECT_EQ(in(copy.inside, a[r.i]), r.inside);
    EXPECT_EQ(in(copy.warnings, a[r.i]), r.warnings);
    EXPECT_EQ(in(copy.acknowledged, a[r.i]), r.acknowledged);
    EXPECT_EQ(in(copy.cleared, a[r.i]), r.cleared);
    EXPECT_EQ(copy.HasWarning(*a[r.i]), r.warnings);
    EXPECT_EQ(copy.IsInside(*a[r.i]), r.inside);
  }

  /* only the unacknowledged predicted warning gives a position */
  ASSERT_EQ(copy.positions.size(), 1u);
  EXPECT_TRUE(copy.positions[0] == SOLUTION.location);

  /* an inactive airspace is neither warned nor inside for the map */
  a[1]->SetDays(0);
  a[1]->SetActivity(0xff);
  EXPECT_FALSE(copy.HasWarning(*a[1]));
}

TEST(AirspaceWarningCopy, SeventyInside)
{
  std::vector<AirspacePtr> v;
  for (int i = 0; i < 70; ++i)
    v.push_back(Circle(2000 + i));
  Fixture f(v);

  TaskStats task;
  task.Reset();
  task.task_valid = false;
  {
    ProtectedAirspaceWarningManager::ExclusiveLease lease(f.protected_manager);
    lease->Update(At(FindLatitudeLongitude(CENTER, Angle::Degrees(0), 300), 1500),
                  GlidePolar(1), task, false, 1);
  }
  ASSERT_EQ(f.manager.size(), 70u);

  AirspaceWarningCopy copy;
  copy.Visit(f.protected_manager);
  ASSERT_EQ(copy.inside.size(), 64u);
  auto it = f.manager.begin();
  for (std::size_t i = 0; i < 64; ++i, ++it)
    EXPECT_EQ(copy.inside[i], &it->GetAirspace());
  for (; it != f.manager.end(); ++it)
    EXPECT_FALSE(copy.IsInside(it->GetAirspace()));
}

/* the details pages read the projection while the calculation thread
   holds the manager */
TEST(ProtectedAirspaceWarningManager, ProjectionWithoutTheLock)
{
  Fixture f({Circle(1000)});
  ProtectedAirspaceWarningManager::ExclusiveLease lease(f.protected_manager);
  const FlatProjection &projection = f.protected_manager.GetProjection();
  EXPECT_EQ(&projection, &f.airspaces.GetProjection());
  EXPECT_TRUE(projection.IsValid());
}

TEST(ProtectedAirspaceWarningManager, ClearanceErrorAndPredicate)
{
  Fixture f({Circle(1000)});

  std::vector<std::string> messages;
  Hook<void(const char *, const char *)>::Scoped hook(add_status_message,
    [&messages](const char *text, const char *) { messages.emplace_back(text); });

  EXPECT_TRUE(SetAirspaceClearance(f.protected_manager, f.all[0], true));
  EXPECT_TRUE(f.manager.HasClearance(*f.all[0]));
  EXPECT_TRUE(messages.empty());

  /* a manager that throws: false and one message */
  EXPECT_FALSE(SetAirspaceClearance(f.protected_manager, nullptr, true));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Failed to update airspace clearance");

  /* the lock was released on the way out */
  f.protected_manager.AcknowledgeAll();

  /* the predicate: without a manager only the active flag counts */
  auto off = Circle(1001, 0, 1000);
  auto warned = Circle(1002);
  warned->SetProperties("G", "", AirspaceClass::CLASSG, AirspaceClass::OTHER,
                        AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(1000));
  off->SetDays(0);
  off->SetActivity(0xff);
  EXPECT_FALSE(ActiveAirspacePredicate(nullptr)(*off));
  EXPECT_TRUE(ActiveAirspacePredicate(nullptr)(*warned));
  EXPECT_FALSE(ActiveAirspacePredicate(&f.protected_manager)(*warned));
  EXPECT_TRUE(ActiveAirspacePredicate(&f.protected_manager)(*f.all[0]));
  f.protected_manager.AcknowledgeDay(f.all[0], true);
  EXPECT_FALSE(ActiveAirspacePredicate(&f.protected_manager)(*f.all[0]));

  /* the registration */
  EXPECT_EQ(GetAirspaceWarnings(), nullptr);
  SetAirspaceWarnings(&f.protected_manager);
  EXPECT_EQ(GetAirspaceWarnings(), &f.protected_manager);
  SetAirspaceWarnings(nullptr);
  EXPECT_EQ(GetAirspaceWarnings(), nullptr);
}

TEST(ProtectedAirspaceWarningManager, CalculationAndUserInterfaceThreads)
{
  std::vector<AirspacePtr> v;
  for (int i = 0; i < 10; ++i)
    v.push_back(Circle(1000 + 300 * i));
  Fixture f(v);

  TaskStats task;
  task.Reset();
  task.task_valid = false;
  const GlidePolar polar(1);

  std::atomic<bool> done{false};
  std::thread calculation([&] {
    for (int i = 0; i < 300; ++i) {
      const double d = (i % 50) * 100;
      ProtectedAirspaceWarningManager::ExclusiveLease lease(f.protected_manager);
      lease->SetConfig(Settings());
      lease->Update(At(FindLatitudeLongitude(CENTER, Angle::Degrees(90), d), 1500),
                    polar, task, i % 2 == 0, 1);
    }
    done = true;
  });

  unsigned copies = 0;
  while (!done) {
    AirspaceWarningCopy copy;
    copy.Visit(f.protected_manager);
    for (const auto *a : copy.inside)
      EXPECT_TRUE(copy.IsInside(*a));
    f.protected_manager.AcknowledgeAll();
    f.protected_manager.AcknowledgeWarning(v[copies % v.size()], copies % 2 == 0);
    (void)f.protected_manager.IsWarningEnabled(*v[0]);
    ++copies;
  }
  calculation.join();
  EXPECT_GT(copies, 0u);
}
