#include "GlideComputer/GlideComputer.hpp"
#include "support/ReplayHarness.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct FakeClock {
  std::chrono::steady_clock::time_point now{std::chrono::hours(5000)};

  GlideComputer::SteadyClock Function() {
    return [this] { return now; };
  }
};

void
SetFix(MoreData &basic, double time) noexcept
{
  basic.Reset();
  basic.clock = time;
  basic.alive.Update(time);
  basic.SetTimeOfDay(time);
  basic.location = GeoPoint::FromDegrees(7, 51);
  basic.location_available.Update(time);
}

} // namespace

TEST(GlideComputer, IdleWorkAtMostEvery500ms)
{
  FakeClock clock;
  ComputerSettings settings;
  GlideComputer computer(settings, nullptr, nullptr, nullptr, nullptr,
                         clock.Function());
  computer.ResetFlight(true);

  struct Step {
    std::chrono::milliseconds advance;
    bool idle_due;
  };
  static constexpr Step steps[] = {
    {0ms, false}, {499ms, false}, {1ms, true}, {300ms, false},
    {300ms, true}, {500ms, true}, {100ms, false},
  };

  double time = 36000;
  for (const Step &s : steps) {
    clock.now += s.advance;
    SetFix(computer.basic, time += 0.3);
    EXPECT_EQ(computer.ProcessGPS(false), s.idle_due) << s.advance.count();
  }
}

TEST(GlideComputer, LocalDateAndTime)
{
  struct Case {
    const char *name;
    BrokenDate date;
    double time;
    int offset_minutes;
    BrokenDateTime expected;
    bool date_known;
  };
  const Case cases[] = {
    {"plain", BrokenDate(2024, 6, 1), 12 * 3600, 120,
     BrokenDateTime(2024, 6, 1, 14, 0, 0), true},
    {"back over midnight", BrokenDate(2024, 6, 1), 1800, -60,
     BrokenDateTime(2024, 5, 31, 23, 30, 0), true},
    {"implausible year, time of day only", BrokenDate(1799, 6, 1), 1800, -60,
     BrokenDateTime(0, 0, 0, 23, 30, 0), false},
    {"no date", BrokenDate::Invalid(), 86000, 60,
     BrokenDateTime(0, 0, 0, 0, 53, 20), false},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ComputerSettings settings;
    settings.utc_offset.offset = RoughTimeDelta(c.offset_minutes);
    GlideComputer computer(settings, nullptr, nullptr, nullptr, nullptr);
    computer.ResetFlight(true);
    SetFix(computer.basic, c.time);
    computer.basic.SetDate(c.date);
    computer.ProcessGPS(true);

    const DerivedInfo &info = computer.Calculated();
    ASSERT_TRUE(info.date_time_local_available);
    const BrokenDateTime &t = info.date_time_local;
    EXPECT_EQ(t.hour, c.expected.hour);
    EXPECT_EQ(t.minute, c.expected.minute);
    EXPECT_EQ(t.second, c.expected.second);
    EXPECT_EQ(static_cast<const BrokenDate &>(t).IsPlausible(), c.date_known);
    if (c.date_known) {
      EXPECT_EQ(t.year, c.expected.year);
      EXPECT_EQ(t.month, c.expected.month);
      EXPECT_EQ(t.day, c.expected.day);
    }
  }

  /* without a time nothing is known */
  ComputerSettings settings;
  GlideComputer computer(settings, nullptr, nullptr, nullptr, nullptr);
  computer.ResetFlight(true);
  computer.basic.Reset();
  computer.ProcessGPS(true);
  EXPECT_FALSE(computer.Calculated().date_time_local_available);
}

TEST(GlideComputer, VarioHistoryEmptiedWhenAReplayStartsAgain)
{
  ReplayRig rig;
  SyntheticFlight flight(GeoPoint::FromDegrees(7, 51), 500, 36000);
  flight.Stand(5).Move(60, 30, 1);

  for (const auto &r : flight.records)
    rig.Feed(r);
  const VarioHistory &h = rig.Calculated().vario_history;
  EXPECT_EQ(h.size, VarioHistory::CAPACITY);
  EXPECT_TRUE(h.available);
  EXPECT_NEAR(h.brutto[h.size - 1], 1, 1e-6);

  /* the same flight again: the clock jumps back by more than 30 s */
  rig.Feed(flight.records.front());
  EXPECT_EQ(rig.Calculated().vario_history.size, 0u);

  for (unsigned i = 1; i < 10; ++i)
    rig.Feed(flight.records[i]);
  EXPECT_EQ(rig.Calculated().vario_history.size, 9u);
}

TEST(GlideComputer, ExpiryOfDerivedValues)
{
  ComputerSettings settings;
  GlideComputer computer(settings, nullptr, nullptr, nullptr, nullptr);
  computer.ResetFlight(true);

  computer.calculated.wind = SpeedVector(Angle::Degrees(90), 5);
  computer.calculated.wind_available.Update(1000);
  computer.calculated.auto_mac_cready_available.Update(1000);

  struct Step {
    double clock;
    bool wind, auto_mc;
  };
  static constexpr Step steps[] = {
    {1000 + 3600, true, true},
    {1000 + 3601, false, false},
  };

  for (const Step &s : steps) {
    computer.basic.clock = s.clock;
    computer.Expire();
    EXPECT_EQ(bool(computer.calculated.wind_available), s.wind) << s.clock;
    EXPECT_EQ(bool(computer.calculated.auto_mac_cready_available), s.auto_mc);
  }

  /* a clock going back behind the stamp expires too */
  computer.calculated.wind_available.Update(1000);
  computer.basic.clock = 999;
  computer.Expire();
  EXPECT_FALSE(computer.calculated.wind_available);
}

TEST(GlideComputer, TakeOffResetsAirDataButNotTheFlightState)
{
  ReplayRig rig;
  SyntheticFlight flight(GeoPoint::FromDegrees(7, 51), 300, 36000);
  flight.Stand(20).GroundRoll(9, 25);
  for (const auto &r : flight.records)
    rig.Feed(r);
  ASSERT_FALSE(rig.Calculated().flight.flying);

  flight.records.clear();
  flight.GroundRoll(1, 25);
  rig.Feed(flight.records.front());
  ASSERT_TRUE(rig.Calculated().flight.flying);
  /* the glide ratio starts again at the take-off */
  EXPECT_DOUBLE_EQ(rig.Calculated().gr, 999);

  flight.records.clear();
  flight.Move(5, 25, -1);
  for (const auto &r : flight.records)
    rig.Feed(r);
  EXPECT_TRUE(rig.Calculated().flight.flying);
  EXPECT_NEAR(rig.Calculated().gr, 25, 0.1);
}
