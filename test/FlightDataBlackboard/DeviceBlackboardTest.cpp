#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/ProgramClock.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/OS/Thread/WorkerThread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

/** Merges like the glide computer's merge thread and counts merges. */
class TestMergeThread final : public WorkerThread {
  DeviceBlackboard &blackboard;

  std::mutex count_mutex;
  std::condition_variable count_changed;
  unsigned merges = 0;

public:
  explicit TestMergeThread(DeviceBlackboard &_blackboard)
    :WorkerThread("merge", 1ms, 0ms, 0ms), blackboard(_blackboard) {}

  ~TestMergeThread() noexcept override {
    BeginStop();
    Join();
  }

  unsigned GetMerges() {
    const std::lock_guard lock{count_mutex};
    return merges;
  }

  /** Waits (at most 5 s) for more than @p n merges. */
  bool WaitBeyond(unsigned n) {
    std::unique_lock lock{count_mutex};
    return count_changed.wait_for(lock, 5s, [&]{ return merges > n; });
  }

protected:
  void Tick() noexcept override {
    /* counted under the blackboard's lock: a merge counted after it
       could have read the slots before a writer's last fix */
    const std::lock_guard lock{blackboard.mutex};
    blackboard.Merge();

    const std::lock_guard count_lock{count_mutex};
    ++merges;
    count_changed.notify_all();
  }
};

GeoPoint
Point(double lon, double lat)
{
  return GeoPoint{Angle::Degrees(lon), Angle::Degrees(lat)};
}

/** A fix in @p info, stamped now. */
void
Fix(NMEAInfo &info, double now, GeoPoint location)
{
  info.clock = now;
  info.alive.Update(now);
  info.location = location;
  info.location_available.Update(now);
}

class DeviceBlackboardTest : public testing::Test {
protected:
  DeviceBlackboard blackboard;
  const double now = ProgramClockSeconds();

  void MergeNow() {
    const std::lock_guard lock{blackboard.mutex};
    blackboard.Merge(now);
  }

  GeoPoint MergedLocation() {
    const std::lock_guard lock{blackboard.mutex};
    return blackboard.Basic().location;
  }
};

} // namespace

TEST_F(DeviceBlackboardTest, LowerSlotWins)
{
  Fix(*blackboard.LockSlot(5), now, Point(5, 50));
  Fix(*blackboard.LockSlot(2), now, Point(2, 50));

  MergeNow();
  EXPECT_EQ(MergedLocation(), Point(2, 50));

  const std::lock_guard lock{blackboard.mutex};
  EXPECT_TRUE(blackboard.Basic().location_available);
  EXPECT_TRUE(blackboard.GetMergedData().alive);
  EXPECT_FALSE(blackboard.IsFlarm(2));
  EXPECT_THROW(blackboard.RealState(10), std::out_of_range);
}

TEST_F(DeviceBlackboardTest, SilentSlotExpiresAndSchedulesAMerge)
{
  TestMergeThread merge_thread{blackboard};
  merge_thread.Start();
  blackboard.SetMergeThread(&merge_thread);

  Fix(*blackboard.LockSlot(0), now, Point(7, 51));
  blackboard.ScheduleMerge();
  ASSERT_TRUE(merge_thread.WaitBeyond(0));
  EXPECT_EQ(MergedLocation(), Point(7, 51));

  const unsigned merges = merge_thread.GetMerges();

  /* still within 10 s: nothing happens */
  blackboard.ExpireWallClock(now + 9);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(merge_thread.GetMerges(), merges);
  EXPECT_TRUE(blackboard.LockSlot(0)->alive);

  blackboard.ExpireWallClock(now + 10.5);
  EXPECT_FALSE(blackboard.LockSlot(0)->alive);
  ASSERT_TRUE(merge_thread.WaitBeyond(merges));

  {
    const std::lock_guard lock{blackboard.mutex};
    EXPECT_FALSE(blackboard.Basic().location_available);
    EXPECT_FALSE(blackboard.Basic().alive);
  }

  blackboard.SetMergeThread(nullptr);
}

TEST_F(DeviceBlackboardTest, ReplayAndSimulatorOverrideTheDevices)
{
  Fix(*blackboard.LockSlot(0), now, Point(1, 45));

  /* the simulator, when no replay runs */
  blackboard.SetSimulatorLocation(Point(3, 45));
  MergeNow();
  EXPECT_EQ(MergedLocation(), Point(3, 45));
  {
    const std::lock_guard lock{blackboard.mutex};
    EXPECT_TRUE(blackboard.Basic().gps.simulator);
    EXPECT_FALSE(blackboard.Basic().gps.real);
  }

  /* the replay, whatever the devices and the simulator send */
  {
    auto replay = blackboard.LockReplayData();
    Fix(*replay, now, Point(2, 45));
    replay->gps.replay = true;
  }
  MergeNow();
  EXPECT_EQ(MergedLocation(), Point(2, 45));

  Fix(*blackboard.LockSlot(0), now, Point(1, 46));
  MergeNow();
  EXPECT_EQ(MergedLocation(), Point(2, 45));

  blackboard.StopReplay();
  EXPECT_FALSE(blackboard.LockReplayData()->alive);

  /* the simulator's record is gone: back to the devices */
  blackboard.SetSimulatorState().alive.Clear();
  MergeNow();
  EXPECT_EQ(MergedLocation(), Point(1, 46));
}

TEST_F(DeviceBlackboardTest, SimulatorStep)
{
  blackboard.SetSimulatorLocation(Point(10, 50));
  blackboard.SetSimulatorTrack(Angle::Degrees(90));
  blackboard.SetSimulatorSpeed(30);
  {
    const std::lock_guard lock{blackboard.mutex};
    NMEAInfo &sim = blackboard.SetSimulatorState();
    sim.time = 86399;
    sim.date_time_utc = BrokenDateTime{BrokenDate{2024, 12, 31}, BrokenTime{23, 59, 59}};
  }

  /* only in simulator mode */
  blackboard.ProcessSimulation(now);
  {
    const std::lock_guard lock{blackboard.mutex};
    EXPECT_EQ(blackboard.GetSimulatorData().location, Point(10, 50));
    EXPECT_DOUBLE_EQ(blackboard.GetSimulatorData().time, 86399);
  }

  decltype(is_simulator_mode)::Scoped simulator{is_simulator_mode, []{ return true; }};
  blackboard.ProcessSimulation(now);

  const std::lock_guard lock{blackboard.mutex};
  const NMEAInfo &sim = blackboard.GetSimulatorData();
  EXPECT_DOUBLE_EQ(sim.time, 86400);
  EXPECT_EQ(sim.date_time_utc,
            (BrokenDateTime{BrokenDate{2025, 1, 1}, BrokenTime{0, 0, 0}}));
  EXPECT_TRUE(sim.time_available);
  EXPECT_TRUE(sim.gps.simulator);

  const GeoPoint expected = FindLatitudeLongitude(Point(10, 50), Angle::Degrees(90), 30);
  EXPECT_EQ(sim.location, expected);
  EXPECT_GT(sim.location.longitude.Degrees(), 10);
}

TEST_F(DeviceBlackboardTest, SimulatorWithoutADateKeepsAValidTimeOfDay)
{
  decltype(is_simulator_mode)::Scoped simulator{is_simulator_mode, []{ return true; }};
  {
    const std::lock_guard lock{blackboard.mutex};
    NMEAInfo &sim = blackboard.SetSimulatorState();
    sim.time = 86399;
    sim.date_time_utc = BrokenDateTime::Invalid();
  }

  for (double now : {1000., 1001.}) {
    blackboard.ProcessSimulation(now);
    const std::lock_guard lock{blackboard.mutex};
    const NMEAInfo &sim = blackboard.GetSimulatorData();
    EXPECT_TRUE(sim.time_available);
    EXPECT_FALSE(static_cast<const BrokenDate &>(sim.date_time_utc).IsPlausible());
    EXPECT_TRUE(static_cast<const BrokenTime &>(sim.date_time_utc).IsPlausible());
    EXPECT_EQ(sim.date_time_utc.GetSecondOfDay(), unsigned(sim.time) % 86400);
  }
}

namespace {

/** A blackboard built on memory full of 0xff bytes (a NaN in every
    double), as the heap may hand it out: a value the record claims but
    nobody set shows up. */
class PoisonedBlackboard {
  void *storage;

public:
  DeviceBlackboard *blackboard;

  PoisonedBlackboard()
    :storage(::operator new(sizeof(DeviceBlackboard),
                            std::align_val_t{alignof(DeviceBlackboard)})) {
    std::memset(storage, 0xff, sizeof(DeviceBlackboard));
    blackboard = new(storage) DeviceBlackboard;
  }

  ~PoisonedBlackboard() noexcept {
    blackboard->~DeviceBlackboard();
    ::operator delete(storage, std::align_val_t{alignof(DeviceBlackboard)});
  }

  PoisonedBlackboard(const PoisonedBlackboard &) = delete;
  PoisonedBlackboard &operator=(const PoisonedBlackboard &) = delete;
};

} // namespace

TEST(DeviceBlackboardSimulator, NoFixClaimedWithoutAPosition)
{
  decltype(is_simulator_mode)::Scoped simulator{is_simulator_mode, []{ return true; }};

  struct Case {
    const char *name;
    bool jump;                     // a location is set, as by "Sim: Jump to"
    std::optional<double> altitude; // an altitude is set, as by a start position
    bool fix;
    double expected_altitude;
  };
  static constexpr Case cases[] = {
    {"nothing set", false, std::nullopt, false, 0},
    {"only an altitude", false, 500., false, 0},
    {"only a location", true, std::nullopt, true, 0},
    {"location and altitude", true, 500., true, 500},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PoisonedBlackboard poisoned;
    DeviceBlackboard &blackboard = *poisoned.blackboard;
    const double start = ProgramClockSeconds();

    if (c.jump)
      blackboard.SetSimulatorLocation(Point(10, 50));
    if (c.altitude)
      blackboard.SetSimulatorAltitude(*c.altitude);

    /* a minute and a half of simulated flight, merged after each second */
    for (unsigned i = 0; i < 90; ++i) {
      blackboard.ProcessSimulation(start + i);
      const std::lock_guard lock{blackboard.mutex};
      blackboard.Merge(start + i);
    }

    const std::lock_guard lock{blackboard.mutex};
    const MoreData &basic = blackboard.Basic();
    EXPECT_TRUE(basic.alive);
    EXPECT_TRUE(basic.gps.simulator);
    EXPECT_TRUE(basic.time_available);
    EXPECT_EQ(bool(basic.location_available), c.fix);
    EXPECT_EQ(bool(basic.gps_altitude_available), c.fix);
    EXPECT_EQ(basic.location.IsValid(), c.jump);
    if (c.fix) {
      EXPECT_EQ(basic.location, Point(10, 50));
      EXPECT_DOUBLE_EQ(basic.gps_altitude, c.expected_altitude);
    }
  }
}

TEST_F(DeviceBlackboardTest, ConcurrentWritersAndMerges)
{
  TestMergeThread merge_thread{blackboard};
  merge_thread.Start();
  blackboard.SetMergeThread(&merge_thread);

  std::vector<std::thread> writers;
  std::atomic_bool failed{false};
  for (unsigned slot = 0; slot < 4; ++slot) {
    writers.emplace_back([&, slot]{
      try {
        for (unsigned i = 0; i < 2000; ++i) {
          {
            auto record = blackboard.LockSlot(slot);
            Fix(*record, ProgramClockSeconds(), Point(slot, 40 + i * 1e-4));
          }
          blackboard.ScheduleMerge();
        }
      } catch (...) {
        failed = true;
      }
    });
  }

  for (auto &t : writers)
    t.join();

  const unsigned merges = merge_thread.GetMerges();
  blackboard.ScheduleMerge();
  ASSERT_TRUE(merge_thread.WaitBeyond(merges));
  blackboard.SetMergeThread(nullptr);

  EXPECT_FALSE(failed);
  const GeoPoint merged = MergedLocation();
  EXPECT_EQ(merged.longitude.Degrees(), 0);
  EXPECT_NEAR(merged.latitude.Degrees(), 40 + 1999e-4, 1e-9);
}
