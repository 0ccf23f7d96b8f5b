#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

/** The UI blackboard's calculated record, read on the UI thread. */
bool
ReadCalculated(E2E::Program &program, DerivedInfo &calculated)
{
  return program.OnUI([&]{ calculated = GetUIBlackboard().Calculated(); });
}

/** Sends @p fix as a GPS with a barometer and waits until it is calculated. */
void
Send(E2E::Program &program, const E2E::IgcFix &fix, const E2E::IgcFix *previous)
{
  for (const auto &sentence : E2E::FixSentences(fix, previous, "010624"))
    ASSERT_TRUE(program.SendNMEA(sentence));

  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    DerivedInfo c;
    if (!ReadCalculated(program, c) || !c.date_time_local_available)
      return false;
    const auto &t = c.date_time_local;
    return unsigned(t.hour * 3600 + t.minute * 60 + t.second) == fix.time;
  }, 20s)) << "fix at " << fix.time << " s never calculated";
}

} // namespace

/* A ground roll, then 50 km north and back, fixes a minute apart: the
   running program scores it as an OLC Classic flight of 100 km. */
TEST(Program, OutAndBackFlightScoresOLCClassic)
{
  E2E::Program program;
  program.ProfileUtc();
  program.Profile("ContestEnumLayout", "2");
  program.Profile("OLCRules", "2");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  constexpr double lat0 = 47, lon0 = 8;
  constexpr double metres_per_degree = 6371000 * M_PI / 180;
  const auto fix = [&](unsigned time, double north_m) {
    return E2E::IgcFix{time, lat0 + north_m / metres_per_degree, lon0,
                       1000, 1000, true};
  };

  std::vector<E2E::IgcFix> fixes;
  unsigned t = 10 * 3600;
  /* standing, then rolling at 20 m/s: flying after two moving fixes */
  for (unsigned i = 0; i < 2; ++i, t += 5)
    fixes.push_back(fix(t, 0));
  for (unsigned i = 1; i <= 3; ++i, t += 5)
    fixes.push_back(fix(t, 100.0 * i));
  /* 50 km out and back at 50 m/s (3 km a minute) */
  const double home = 300;
  for (unsigned i = 1; i <= 34; ++i) {
    t += 60;
    const double d = i <= 17 ? 50000.0 * i / 17 : 50000.0 * (34 - i) / 17;
    fixes.push_back(fix(t, home + d));
  }

  for (std::size_t i = 0; i < fixes.size(); ++i)
    Send(program, fixes[i], i > 0 ? &fixes[i - 1] : nullptr);

  /* the idle steps solve a little each; fixes at home keep them coming */
  DerivedInfo c;
  ContestResult classic{0, 0, 0};
  for (unsigned i = 0; i < 40; ++i) {
    ASSERT_TRUE(ReadCalculated(program, c));
    classic = c.contest_stats.GetResult(0);
    if (std::fabs(classic.distance - 100000) < 2000)
      break;
    t += 60;
    const E2E::IgcFix stay = fix(t, home);
    Send(program, stay, &fixes.back());
    fixes.push_back(stay);
  }

  EXPECT_NEAR(classic.distance, 100000, 2000);
  EXPECT_NEAR(classic.score, classic.distance / 1000, 1);
  EXPECT_GT(classic.time, 30 * 60);

  /* the merge thread's climb samples reached the recorder */
  std::size_t samples = 0, trace_points = 0;
  ASSERT_TRUE(program.OnUI([&]{
    TraceRecorder &recorder = backend_components->glide_computer->GetTraceRecorder();
    const auto lock = recorder.Lock();
    samples = recorder.GetRingSamples().size() + recorder.GetArchive().size();
    trace_points = recorder.GetFullTrace().size();
  }));
  EXPECT_GT(samples, 0u);
  EXPECT_GE(trace_points, 30u);

  EXPECT_EQ(program.Stop(), 0);
}
