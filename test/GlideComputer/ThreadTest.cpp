#include "GlideComputer/CalculationThread.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"
#include "GlideComputer/MergeThread.hpp"
#include "Device/Descriptor/PortServices.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Device/Port/Port.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/ProgramClock.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <span>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

/** Times at which a hook was called, from any thread. */
class CallRecorder {
  mutable std::mutex mutex;
  std::condition_variable cond;
  std::vector<Clock::time_point> calls;

public:
  void operator()() {
    const std::lock_guard lock{mutex};
    calls.push_back(Clock::now());
    cond.notify_all();
  }

  std::size_t Count() const {
    const std::lock_guard lock{mutex};
    return calls.size();
  }

  /** The time of call @p n (from 1); false after @p timeout. */
  bool WaitFor(std::size_t n, Clock::time_point &t,
               Clock::duration timeout = 5s) {
    std::unique_lock lock{mutex};
    if (!cond.wait_for(lock, timeout, [&] { return calls.size() >= n; }))
      return false;
    t = calls[n - 1];
    return true;
  }
};

/** A worker that only counts its ticks. */
class CountingThread final : public WorkerThread {
public:
  std::atomic<unsigned> ticks{0};

  CountingThread() noexcept :WorkerThread("Counting", 0ms, 0ms, 0ms) {}

protected:
  void Tick() noexcept override {
    ++ticks;
  }
};

template<typename T>
struct Running {
  T &thread;

  explicit Running(T &t) : thread(t) {
    thread.Start();
  }

  ~Running() noexcept {
    thread.BeginStop();
    thread.Join();
  }
};

void
SetSlotFix(DeviceBlackboard &blackboard, bool with_location)
{
  auto slot = blackboard.LockSlot(0);
  const double now = ProgramClockSeconds();
  slot->Reset();
  slot->clock = now;
  slot->alive.Update(now);
  if (with_location) {
    slot->location = GeoPoint::FromDegrees(7, 51);
    slot->location_available.Update(now);
  }
}

/** A new fix in the basic record, as the merge thread leaves it. */
void
SetBasicFix(DeviceBlackboard &blackboard, double clock, bool replay)
{
  const std::lock_guard lock{blackboard.mutex};
  MoreData &basic = blackboard.SetBasic();
  basic.clock = clock;
  basic.location = GeoPoint::FromDegrees(7, 51);
  basic.location_available.Update(clock);
  basic.gps.replay = replay;
}

/** A calculation thread over a glide computer of its own, not started,
    with the data notifications counted. */
struct CalculationRig {
  CallRecorder notifications;
  const Hook<void()>::Scoped hook{send_data_notify, [this] { notifications(); }};
  DeviceBlackboard blackboard;
  ComputerSettings settings;
  GlideComputer computer{settings, nullptr, nullptr, nullptr, nullptr};
  CalculationThread calculation{blackboard, computer};

  CalculationRig() {
    computer.ResetFlight(true);
  }
};

/** Device slots that are never opened. */
class NoPorts final : public PortServices {
public:
  std::unique_ptr<Port> OpenPort(const DeviceConfig &, PortListener *,
                                 DataHandler &) override {
    return nullptr;
  }
};

/** The GPS of slot 0 sends one fix a second, at @p first and after. */
void
ReceiveFixes(DeviceDescriptor &slot, unsigned first, unsigned n)
{
  for (unsigned t = first; t < first + n; ++t) {
    char body[96];
    std::snprintf(body, sizeof(body),
                  "GPRMC,%02u%02u%02u,A,4700.000,N,00800.000,E,10.0,90.0,010624,,",
                  t / 3600, t / 60 % 60, t % 60);
    unsigned char sum = 0;
    for (const char *p = body; *p != 0; ++p)
      sum ^= static_cast<unsigned char>(*p);
    char line[128];
    std::snprintf(line, sizeof(line), "$%s*%02X\r\n", body, sum);
    slot.DataReceived(std::as_bytes(std::span{line, std::strlen(line)}));
  }
}

} // namespace

TEST(MergeThread, EveryFixTheDevicesCompleteWhileItRunsReachesTheLogger)
{
  std::mutex mutex;
  std::condition_variable logged_condition;
  std::vector<double> logged;
  const decltype(logger_tick)::Scoped logger{
    logger_tick,
    [&](const MoreData &fix, const DerivedInfo &, const ComputerSettings &) {
      const std::lock_guard lock{mutex};
      logged.push_back(fix.time);
      logged_condition.notify_all();
    }};
  /* the logger was given the fix of @p time */
  const auto wait_for_logged = [&](double time, Clock::duration timeout) {
    std::unique_lock lock{mutex};
    return logged_condition.wait_for(lock, timeout, [&] {
      return std::find(logged.begin(), logged.end(), time) != logged.end();
    });
  };

  DeviceBlackboard blackboard;
  NoPorts ports;
  MultipleDevices devices{blackboard, nullptr, ports};
  auto merge = std::make_unique<MergeThread>(blackboard, &devices, nullptr);
  blackboard.SetMergeThread(merge.get());

  unsigned t = 10 * 3600;
  {
    Running running{*merge};

    /* a fix at a time, until the running thread takes them */
    ReceiveFixes(devices[0], t++, 1);
    bool taken = false;
    for (unsigned i = 0; i < 100 && !taken; ++i) {
      ReceiveFixes(devices[0], t++, 1);
      taken = wait_for_logged(t - 2, 100ms);
    }
    ASSERT_TRUE(taken);

    /* a hundred at once, far faster than it merges: each one's
       successor completes it */
    const unsigned first = t - 1;
    ReceiveFixes(devices[0], t, 100);
    t += 100;
    ASSERT_TRUE(wait_for_logged(first + 99, 10s));

    const std::lock_guard lock{mutex};
    const auto burst = std::find(logged.begin(), logged.end(), first);
    ASSERT_EQ(logged.end() - burst, 100);
    for (unsigned i = 0; i < 100; ++i)
      EXPECT_EQ(burst[i], first + i) << i;
  }
  const std::size_t count = logged.size();

  /* the thread and its object are gone; the slots complete fixes into
     nothing (the sanitizer sees a call into the freed object) */
  blackboard.SetMergeThread(nullptr);
  merge.reset();
  ReceiveFixes(devices[0], t, 3);
  const std::lock_guard lock{mutex};
  EXPECT_EQ(logged.size(), count);
}

TEST(MergeThread, TriggersWithinTheDelayMakeOneTick)
{
  /* the merge thread waits 10 ms after a trigger before it merges, so
     triggers that all come within 10 ms of the first are one merge; a
     loaded machine may stretch a burst beyond that, and then the burst
     is tried again */
  constexpr auto delay = 10ms;

  for (unsigned attempt = 0; attempt < 20; ++attempt) {
    CallRecorder ticks;
    const Hook<void(bool)>::Scoped hook{vario_bar_notify, [&](bool) { ticks(); }};

    DeviceBlackboard blackboard;
    MergeThread merge(blackboard, nullptr, nullptr);
    Running running{merge};

    /* spread out, so that the thread is awake before the last one */
    const auto first = Clock::now();
    for (unsigned i = 0; i < 4; ++i) {
      merge.Trigger();
      std::this_thread::sleep_for(1ms);
    }
    merge.Trigger();
    const bool within_delay = Clock::now() - first < delay;

    Clock::time_point t;
    ASSERT_TRUE(ticks.WaitFor(1, t));
    if (!within_delay)
      continue;

    /* a second merge would follow the 50 ms period and the delay */
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ticks.Count(), 1u);
    return;
  }

  GTEST_SKIP() << "no burst of triggers fitted into the delay";
}

TEST(MergeThread, LostFixNotifiesAndTriggersTheCalculation)
{
  CallRecorder ticks, notifications;
  const Hook<void(bool)>::Scoped tick_hook{vario_bar_notify, [&](bool) { ticks(); }};
  const Hook<void()>::Scoped notify_hook{send_data_notify, [&] { notifications(); }};

  DeviceBlackboard blackboard;
  CountingThread calculation;
  Running running_calculation{calculation};
  MergeThread merge(blackboard, nullptr, nullptr);
  merge.SetCalculationThread(&calculation);
  Running running{merge};

  Clock::time_point t;
  SetSlotFix(blackboard, true);
  merge.Trigger();
  ASSERT_TRUE(ticks.WaitFor(1, t));
  ASSERT_TRUE(notifications.WaitFor(1, t));
  std::this_thread::sleep_for(100ms);
  const unsigned calculations = calculation.ticks.load();
  EXPECT_GE(calculations, 1u);
  {
    const std::lock_guard lock{blackboard.mutex};
    EXPECT_TRUE(blackboard.Basic().location_available);
  }

  /* the same fix again: nothing to tell */
  std::this_thread::sleep_for(100ms);
  const std::size_t before = notifications.Count();

  SetSlotFix(blackboard, false);
  merge.Trigger();
  ASSERT_TRUE(notifications.WaitFor(before + 1, t));
  std::this_thread::sleep_for(100ms);
  EXPECT_GT(calculation.ticks.load(), calculations);
  const std::lock_guard lock{blackboard.mutex};
  EXPECT_FALSE(blackboard.Basic().location_available);
}

TEST(CalculationThread, PeriodOverrides)
{
  struct Case {
    bool replay, epaper, slow;
    std::chrono::milliseconds period;
  };
  static constexpr Case cases[] = {
    {false, false, false, 450ms}, {false, false, true, 450ms},
    {false, true, false, 900ms}, {true, true, false, 900ms},
    {true, false, false, 0ms}, {true, false, true, 450ms},
  };

  for (const Case &c : cases)
    EXPECT_EQ(CalculationThread::GetPeriod(c.replay, c.epaper, c.slow), c.period)
      << c.replay << c.epaper << c.slow;
}

TEST(CalculationThread, FixesAreProcessedAtMostEvery450ms)
{
  if (HasEPaper() || IsSlowCPU())
    GTEST_SKIP() << "the periods of slow machines differ";

  for (const bool replay : {false, true}) {
    SCOPED_TRACE(replay ? "replay" : "devices");
    CalculationRig rig;
    auto &notifications = rig.notifications;
    auto &blackboard = rig.blackboard;
    auto &calculation = rig.calculation;
    Running running{calculation};

    Clock::time_point first, second;
    SetBasicFix(blackboard, 100, replay);
    const auto triggered = Clock::now();
    calculation.Trigger();
    ASSERT_TRUE(notifications.WaitFor(1, first));
    EXPECT_GE(first - triggered, 45ms);

    std::this_thread::sleep_for(100ms);
    SetBasicFix(blackboard, 101, replay);
    const auto triggered2 = Clock::now();
    calculation.Trigger();
    ASSERT_TRUE(notifications.WaitFor(2, second));

    if (replay) {
      /* no period: the delay after the trigger only */
      EXPECT_GE(second - triggered2, 45ms);
      EXPECT_LT(second - first, 400ms);
    } else {
      EXPECT_GE(second - first, 400ms);
      EXPECT_LT(second - first, 1000ms);
    }
  }
}

TEST(CalculationThread, WithoutFixOnlyCopiesBack)
{
  CalculationRig rig;
  auto &notifications = rig.notifications;
  auto &blackboard = rig.blackboard;
  auto &calculation = rig.calculation;

  /* a wind two hours old, in the computer and on the blackboard */
  rig.computer.calculated.wind_available.Update(10);
  {
    const std::lock_guard lock{blackboard.mutex};
    blackboard.SetBasic().clock = 10 + 7200;
    blackboard.SetCalculated().wind_available.Update(10);
  }

  Running running{calculation};
  calculation.Trigger();
  std::this_thread::sleep_for(300ms);

  EXPECT_EQ(notifications.Count(), 0u);
  {
    const std::lock_guard lock{blackboard.mutex};
    EXPECT_FALSE(blackboard.Calculated().wind_available);
  }

  /* a new polar forces a run without a fix */
  calculation.SetPolarSettings(rig.settings.polar);
  Clock::time_point t;
  EXPECT_TRUE(notifications.WaitFor(1, t));
}

TEST(CalculationThread, ALostFixIsProcessedOnce)
{
  CalculationRig rig;
  auto &notifications = rig.notifications;
  auto &blackboard = rig.blackboard;
  auto &calculation = rig.calculation;
  Running running{calculation};

  Clock::time_point t;
  SetBasicFix(blackboard, 100, false);
  calculation.Trigger();
  ASSERT_TRUE(notifications.WaitFor(1, t));

  {
    const std::lock_guard lock{blackboard.mutex};
    blackboard.SetBasic().location_available.Clear();
  }
  calculation.Trigger();
  ASSERT_TRUE(notifications.WaitFor(2, t));

  /* no position again is no news; a forced run is the next one */
  calculation.Trigger();
  calculation.SetPolarSettings(rig.settings.polar);
  ASSERT_TRUE(notifications.WaitFor(3, t));
  EXPECT_EQ(notifications.Count(), 3u);
}
