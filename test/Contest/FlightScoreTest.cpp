#include "Contest/ContestSolverSet.hpp"
#include "FlightData/FlyingState.hpp"
#include "FlightData/MoreData.hpp"
#include "ContestFixtures.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double TAKEOFF = 36000; // 10:00

/**
 * A flight eastwards at 30 m/s, one fix every 10 s, scored as the idle
 * step does; @p enl gives the engine noise of each time (-1: none).
 */
struct ScoredFlight {
  Trace full{0, Trace::NO_MAX_TIME, 25200};
  Trace contest{0, Trace::NO_MAX_TIME, 256};
  ContestSolverSet set{full, contest};
  FlightScore score;
  FlyingState flight;

  ScoredFlight() {
    score.Reset();
    flight.Reset();
  }

  void Fix(double t, int enl, double release, bool flying) {
    MoreData basic;
    basic.Reset();
    basic.clock = t;
    basic.time = t;
    basic.time_available.Update(t);
    if (enl >= 0) {
      basic.engine_noise_level = unsigned(enl);
      basic.engine_noise_level_available.Update(t);
    }

    flight.flying = flying;
    flight.on_ground = !flying;
    flight.takeoff_time = TAKEOFF;
    if (flying) {
      flight.flight_time = t - TAKEOFF;
      flight.release_time = release;
      const auto p = MakeKmPoint((t - TAKEOFF) * 0.03, 0, std::uint32_t(t));
      full.Append(p);
      contest.Append(p);
    } else
      flight.landing_time = t;

    set.Update(basic, flight, 100, false, score);
  }

  /** Flies from take-off to @p landing, then stands a minute. */
  void Fly(double landing, double release,
           const std::function<int(double)> &enl = [](double) { return -1; }) {
    for (double t = TAKEOFF; t <= landing; t += 10)
      Fix(t, enl(t), release, true);
    for (double t = landing + 10; t <= landing + 60; t += 10)
      Fix(t, enl(t), release, false);
  }
};

double
Hours(unsigned h, unsigned m) noexcept
{
  return h * 3600. + m * 60.;
}

/** Engine noise 950 in the given time ranges, else 100. */
std::function<int(double)>
Engine(std::vector<std::pair<double, double>> runs)
{
  return [runs](double t) {
    for (const auto &[from, to] : runs)
      if (t >= from && t < to)
        return 950;
    return 100;
  };
}

} // namespace

TEST(FlightScore, PartsBetweenEngineRuns)
{
  struct Case {
    const char *name;
    double release;
    std::vector<std::pair<double, double>> engine;
    unsigned parts;
    double release_time;
    /** the longest part, km */
    double best_km;
  } const cases[] = {
    {"aerotow", Hours(10, 5), {}, 1, Hours(10, 5), 55 * 1.8},
    /* the engine 2 min into the part: it is dropped with the release,
       the next part begins when the engine stops */
    {"early engine", Hours(10, 5), {{Hours(10, 7), Hours(10, 12)}}, 1,
     Hours(10, 12), 48 * 1.8},
    /* a self-launch: the engine runs until 10:12 */
    {"self-launch", Hours(10, 1), {{TAKEOFF, Hours(10, 12)}}, 1,
     Hours(10, 12), 48 * 1.8},
    {"two runs", Hours(10, 5),
     {{Hours(10, 20), Hours(10, 25)}, {Hours(10, 40), Hours(10, 43)}}, 3,
     Hours(10, 5), 17 * 1.8},
  };

  for (const auto &c : cases) {
    ScoredFlight f;
    f.Fly(Hours(11, 0), c.release, Engine(c.engine));
    EXPECT_TRUE(f.score.final) << c.name;
    EXPECT_EQ(f.score.parts, c.parts) << c.name;
    EXPECT_DOUBLE_EQ(f.score.release_time, c.release_time) << c.name;
    EXPECT_NEAR(f.score.free.distance / 1000, c.best_km, 1.5) << c.name;
    /* DMSt scores from 50 km on */
    if (c.best_km > 60) {
      EXPECT_GT(f.score.dmst.score, 0) << c.name;
    }

    /* a recorded file's analysis, which scores each part only when it
       closes, ends with the same score */
    ScoredFlight file;
    file.set.SetRunningScoring(false);
    file.Fly(Hours(11, 0), c.release, Engine(c.engine));
    EXPECT_TRUE(file.score.final) << c.name;
    EXPECT_EQ(file.score.parts, f.score.parts) << c.name;
    EXPECT_DOUBLE_EQ(file.score.release_time, f.score.release_time) << c.name;
    EXPECT_DOUBLE_EQ(file.score.free.distance, f.score.free.distance) << c.name;
    EXPECT_DOUBLE_EQ(file.score.dmst.score, f.score.dmst.score) << c.name;
    EXPECT_EQ(file.score.dmst_shape, f.score.dmst_shape) << c.name;
  }
}

TEST(FlightScore, NoisySensorNeverCuts)
{
  /* every fourth sample in the middle band, then a loud minute and more */
  ScoredFlight f;
  unsigned n = 0;
  f.Fly(Hours(11, 0), Hours(10, 5), [&n](double t) {
    if (t >= Hours(10, 30) && t < Hours(10, 33))
      return 950;
    return ++n % 4 == 0 ? 500 : 100;
  });
  EXPECT_EQ(f.score.parts, 1u);
  EXPECT_NEAR(f.score.free.distance / 1000, 55 * 1.8, 1.5);
}

TEST(FlightScore, WithoutReleaseTheWholeFlight)
{
  ScoredFlight f;
  f.Fly(Hours(10, 30), -1);
  EXPECT_TRUE(f.score.final);
  EXPECT_EQ(f.score.parts, 1u);
  EXPECT_EQ(f.score.release_time, -1);
  EXPECT_NEAR(f.score.free.distance / 1000, 30 * 1.8, 1.5);
}

TEST(FlightScore, RunningScoreWhileFlying)
{
  ScoredFlight f;
  for (double t = TAKEOFF; t <= Hours(10, 20); t += 10)
    f.Fix(t, -1, Hours(10, 5), true);
  EXPECT_FALSE(f.score.final);
  EXPECT_EQ(f.score.parts, 1u);
  /* scored at most once a minute: up to a minute behind */
  EXPECT_NEAR(f.score.free.distance / 1000, 15 * 1.8, 2);

  /* a new flight starts from nothing */
  f.set.Reset();
  f.score.Reset();
  EXPECT_EQ(f.score.parts, 0u);
}

TEST(FlightScore, DmstShapeTies)
{
  const auto result = [](double score) {
    ContestResult r;
    r.score = score;
    r.distance = score * 1000;
    r.time = 3600;
    return r;
  };

  struct Case {
    double quad, triangle, out_and_return;
    DmstShape shape;
  } const cases[] = {
    {0, 0, 0, DmstShape::NONE},
    {100, 100, 0, DmstShape::TRIANGLE},
    {100, 99, 0, DmstShape::QUADRILATERAL},
    {100, 100, 100, DmstShape::TRIANGLE},
    {100, 100, 101, DmstShape::OUT_AND_RETURN},
    {0, 0, 5, DmstShape::OUT_AND_RETURN},
  };
  for (const auto &c : cases) {
    FlightScore score;
    score.Reset();
    ContestSolverSet::ChooseDmst({result(1), result(c.quad), result(c.triangle),
                                  result(c.out_and_return)}, score);
    EXPECT_EQ(score.dmst_shape, c.shape) << c.quad << " " << c.triangle;
  }
}
