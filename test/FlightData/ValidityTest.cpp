#include "FlightData/NMEAInfo.hpp"
#include "FlightData/ProgramClock.hpp"
#include "FlightData/Validity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

TEST(Validity, StampAtClockZeroIsInvalid)
{
  EXPECT_FALSE(Validity{0.}.IsValid());
  EXPECT_FALSE(Validity{1. / 128}.IsValid());
  EXPECT_TRUE(Validity{1. / 64}.IsValid());
  EXPECT_FALSE(Validity::Invalid().IsValid());

  /* a clock that is no number gives no stamp, never a random one */
  EXPECT_FALSE(Validity{std::numeric_limits<double>::quiet_NaN()}.IsValid());
  EXPECT_FALSE(Validity{std::numeric_limits<double>::infinity()}.IsValid());
}

TEST(Validity, Expire)
{
  constexpr double tick = 1. / 64;
  struct Case {
    double stamp_clock, now;
    std::chrono::duration<double> max_age;
    bool cleared;
  } cases[] = {
    {100, 110, 10s, false},           // exactly at the maximum age
    {100, 110 + tick, 10s, true},     // one tick later
    {100, 100, 10s, false},
    {100, 100 - tick, 3600s, true},   // the clock went back behind the stamp
    {100, 50, 3600s, true},
    {100, 102, 2s, false},
    {100, 102 + tick, 2s, true},
    {100, 100.01, 15ms, false},       // the age is truncated to whole ticks: 0
    {100, 100 + tick, 15ms, true},
  };

  for (const auto &c : cases) {
    Validity v{c.stamp_clock};
    EXPECT_EQ(v.Expire(c.now, c.max_age), c.cleared)
      << c.stamp_clock << " at " << c.now;
    EXPECT_EQ(v.IsValid(), !c.cleared);
  }

  Validity invalid = Validity::Invalid();
  EXPECT_FALSE(invalid.Expire(1e6, 1s));
}

TEST(Validity, ComplementAndCompare)
{
  Validity a = Validity::Invalid(), b{5.};
  EXPECT_TRUE(a.Complement(b));
  EXPECT_EQ(a, b);

  Validity c{7.};
  EXPECT_FALSE(a.Complement(c));     // a valid stamp is never replaced
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a.Complement(Validity::Invalid()));

  EXPECT_TRUE(c.IsNewerThan(b));
  EXPECT_FALSE(b.IsNewerThan(c));
  EXPECT_FALSE(b.IsNewerThan(b));
}

TEST(ProgramClock, CountsFromProgramStart)
{
  const double a = ProgramClockSeconds();
  const double b = ProgramClockSeconds();
  EXPECT_GE(a, 1.);
  EXPECT_GE(b, a);
  /* far below the uptime of any machine that has run for a while */
  EXPECT_LT(a, 3600. * 24);
}

/* A machine that has been up for 800 days when the program starts: stamps
   from the monotonic clock itself would have wrapped (2^32 / 64 s is about
   776 days); stamps from the program clock are small and ordered. */
TEST(ProgramClock, LongUptimeNeitherWrapsNorExpiresEverything)
{
  constexpr double uptime = 800. * 86400;
  double raw = uptime;
  const ProgramClock clock{[&raw]{ return raw; }};

  /* stamps of the raw clock wrap on day 777: the later one looks older */
  EXPECT_TRUE(Validity{776. * 86400}.IsNewerThan(Validity{777. * 86400}));

  NMEAInfo info;
  info.Reset();

  raw += 0.5;
  info.clock = clock.Now();
  EXPECT_GE(info.clock, 1.);
  EXPECT_LT(info.clock, 2.);
  info.alive.Update(info.clock);
  info.location = GeoPoint::FromDegrees(7, 51);
  info.location_available.Update(info.clock);
  info.gps_altitude = 500;
  info.gps_altitude_available.Update(info.clock);
  info.settings.ProvideQNH(AtmosphericPressure::HectoPascal(1013), info.clock);
  ASSERT_TRUE(info.location_available.IsValid());

  const Validity first = info.location_available;

  raw += 2;
  info.clock = clock.Now();
  info.Expire();
  info.ExpireWallClock(clock.Now());

  EXPECT_TRUE(info.alive.IsValid());
  EXPECT_TRUE(info.location_available.IsValid());
  EXPECT_TRUE(info.gps_altitude_available.IsValid());
  EXPECT_TRUE(info.settings.qnh_available.IsValid());

  /* a value renewed later in the run is newer, as the merge expects */
  raw += 100. * 86400;
  info.clock = clock.Now();
  info.location_available.Update(info.clock);
  EXPECT_TRUE(info.location_available.IsNewerThan(first));
}
