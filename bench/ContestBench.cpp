// Contest scoring over long real flights: every fix goes into the three
// traces of the recorder (full, contest, sprint); per rule set the sum
// and maximum of the in-flight idle steps over the whole flight (one per
// fix, and as many more after the last as the triangle search needs to
// see the trace stopped, as after landing) with the result
// they show, then one exhaustive step at its end and one of a fresh
// scorer over the whole trace (the post-flight solve) with its time and
// distance (XContest and DHV-XC: free and triangle distances); the
// post-flight time over a quarter, a half and all of the flight and over
// every fourth, every second and every fix; the
// per-flight solver set on 2048 points; append throughput with thinning
// at 25,200 points; peak RSS.  Beside XContest it runs the public
// optimiser igc-xc-score on the same file (or prints how to install it).
// The load average is printed before and after: the machine is shared.
//
// ContestBench [IGC file...]   (default: 654G6NG1.IGC and MD_85ugkjj1.IGC)
// ZEPLOR_CONTEST_RULES=1,5     only these rule sets (their numbers), and
//                              none of the other parts

#include "support/ReplayHarness.hpp"
#include "Contest/ContestScorer.hpp"
#include "Contest/ContestSolverSet.hpp"
#include "IgcXcScore.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

std::string igc_path;

using Clock = std::chrono::steady_clock;

double
Millis(Clock::duration d) noexcept
{
  return std::chrono::duration<double, std::milli>(d).count();
}

std::vector<TracePoint>
ReadFixes(const std::string &path)
{
  IgcReplaySource source(path);
  std::vector<TracePoint> points;
  NMEAInfo record;
  while (source.Next(record)) {
    const auto altitude = record.GetAnyAltitude();
    if (!record.location_available || !altitude)
      continue;
    TracePoint p = TracePoint::None();
    p.location = record.location;
    p.time = std::uint32_t(std::max(record.time, 0.));
    p.altitude = std::int16_t(std::lround(*altitude));
    p.drift_factor = CalculateDriftFactor(*altitude);
    points.push_back(p);
  }
  return points;
}

/** The recorder's three traces. */
struct Traces {
  Trace full{120, Trace::NO_MAX_TIME, 25200};
  Trace contest{0, Trace::NO_MAX_TIME, 256};
  Trace sprint{0, 7200, 128};

  Traces() {
    full.Clear();
    contest.Clear();
    sprint.Clear();
  }

  void Append(const TracePoint &p) {
    full.Append(p);
    contest.Append(p);
    sprint.Append(p);
  }
};

/** The rule sets of ZEPLOR_CONTEST_RULES, or none for all. */
std::set<unsigned>
SelectedRules()
{
  std::set<unsigned> rules;
  const char *s = std::getenv("ZEPLOR_CONTEST_RULES");
  while (s != nullptr && *s != 0) {
    char *end;
    rules.insert(unsigned(std::strtoul(s, &end, 10)));
    s = *end == ',' ? end + 1 : nullptr;
  }
  return rules;
}

void
PrintLoad(const char *when)
{
  double load[3];
  if (getloadavg(load, 3) == 3)
    std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

void
RuleSets(const std::vector<TracePoint> &fixes)
{
  const std::set<unsigned> selected = SelectedRules();
  std::printf("%-17s %10s %9s %10s %10s %12s %10s %10s %8s\n", "rule set",
              "in flight", "step max", "shown", "at end", "post-flight",
              "distance", "score", "in/post");
  std::printf("%-17s %10s %9s %10s %10s %12s %10s %10s %8s\n", "", "ms (sum)",
              "ms", "km", "ms", "ms", "km", "points", "");
  for (unsigned c = 0; c < 15; ++c) {
    if (!selected.empty() && !selected.contains(c))
      continue;
    Traces traces;
    ContestScorer scorer(Contest(c), traces.full, traces.contest, traces.sprint, true);
    scorer.SetIncremental(true);
    scorer.SetHandicap(100);

    double sum = 0, max = 0;
    const auto step = [&]{
      const auto start = Clock::now();
      scorer.UpdateIdle(false);
      const double ms = Millis(Clock::now() - start);
      sum += ms;
      max = std::max(max, ms);
    };
    for (const auto &p : fixes) {
      traces.Append(p);
      step();
    }
    /* landed: the idle steps go on while the fixes on the ground add no
       points */
    for (unsigned k = 0; k < TriangleContest::STILL_STEPS; ++k)
      step();
    const ContestStatistics shown = scorer.GetStats();

    const auto start = Clock::now();
    scorer.UpdateIdle(true);
    const double exhaustive = Millis(Clock::now() - start);

    /* the whole flight at once, as after a replay's fast-forward */
    ContestScorer fresh(Contest(c), traces.full, traces.contest, traces.sprint, true);
    fresh.SetIncremental(true);
    fresh.SetHandicap(100);
    const auto fresh_start = Clock::now();
    fresh.UpdateIdle(true);
    const double scratch = Millis(Clock::now() - fresh_start);

    const ContestStatistics &stats = fresh.GetStats();
    const ContestResult &best = stats.GetResult();
    std::printf("%-17s %10.1f %9.1f %10.2f %10.1f %12.1f %10.2f %10.2f",
                ContestToString(Contest(c)), sum, max,
                shown.GetResult().distance / 1000, exhaustive, scratch,
                best.distance / 1000, best.score);
    /* a post-flight solve that finds nothing has no ratio */
    if (best.score > 0)
      std::printf(" %8.2f", sum / scratch);
    else
      std::printf(" %8s", "-");
    if (Contest(c) == Contest::XCONTEST || Contest(c) == Contest::DHV_XC)
      std::printf("\n%-17s free %.2f km in flight, %.2f km post-flight;"
                  " triangle %.2f km in flight, %.2f km post-flight",
                  "", shown.result[0].distance / 1000, stats.result[0].distance / 1000,
                  shown.result[1].distance / 1000, stats.result[1].distance / 1000);
    std::printf("\n");
    std::fflush(stdout);
  }
}

/** The post-flight solve of a fresh scorer over every @p stride-th of
    the first @p count fixes (ms). */
double
PostFlight(const std::vector<TracePoint> &fixes, std::size_t count,
           std::size_t stride, Contest c)
{
  Traces traces;
  for (std::size_t i = 0; i < count; i += stride)
    traces.Append(fixes[i]);
  ContestScorer scorer(c, traces.full, traces.contest, traces.sprint, true);
  scorer.SetIncremental(true);
  scorer.SetHandicap(100);
  const auto start = Clock::now();
  scorer.UpdateIdle(true);
  return Millis(Clock::now() - start);
}

/**
 * Post-flight time, the best of three runs each, with its growth per
 * doubling: over the first quarter, half and all of the flight (the
 * flight's shape changes too), and over every fourth, every second and
 * every fix of the whole flight (the same shape, denser).
 */
void
Scaling(const std::vector<TracePoint> &fixes)
{
  const std::set<unsigned> selected = SelectedRules();
  const std::size_t n = fixes.size();
  struct Series {
    const char *title, *columns[3];
    std::size_t count[3], stride[3];
  };
  const Series series[] = {
    {"post-flight solve over the first part of the flight (ms, best of 3):",
     {"quarter", "half", "all"}, {n / 4, n / 2, n}, {1, 1, 1}},
    {"post-flight solve over the whole flight, thinned (ms, best of 3):",
     {"every 4th", "every 2nd", "all"}, {n, n, n}, {4, 2, 1}},
  };
  for (const Series &t : series) {
    std::printf("\n%s\n%-17s %10s %10s %10s %9s %9s\n", t.title, "rule set",
                t.columns[0], t.columns[1], t.columns[2], "2nd/1st", "3rd/2nd");
    for (unsigned c = 0; c < 15; ++c) {
      if (!selected.empty() && !selected.contains(c))
        continue;
      double ms[3];
      for (unsigned k = 0; k < 3; ++k) {
        ms[k] = PostFlight(fixes, t.count[k], t.stride[k], Contest(c));
        for (unsigned run = 1; run < 3; ++run)
          ms[k] = std::min(ms[k], PostFlight(fixes, t.count[k], t.stride[k], Contest(c)));
      }
      std::printf("%-17s %10.1f %10.1f %10.1f %9.2f %9.2f\n", ContestToString(Contest(c)),
                  ms[0], ms[1], ms[2], ms[0] > 0 ? ms[1] / ms[0] : 0.,
                  ms[1] > 0 ? ms[2] / ms[1] : 0.);
      std::fflush(stdout);
    }
  }
}

/** The post-flight XContest free distance solve alone, for the optimiser's figure. */
void
FreeDistance(const std::vector<TracePoint> &fixes)
{
  Traces traces;
  for (const auto &p : fixes)
    traces.Append(p);

  XContestFree free(traces.full, false);
  const auto start = Clock::now();
  free.Solve(true);
  const double ms = Millis(Clock::now() - start);
  std::printf("\nXContest free distance alone, post-flight: %.1f ms, %.2f km (%u points)\n",
              ms, free.GetBestResult().distance / 1000, traces.full.size());
}

void
SolverSet(const std::vector<TracePoint> &fixes)
{
  Traces traces;
  for (const auto &p : fixes)
    traces.Append(p);

  ContestSolverSet set(traces.full, traces.contest);
  const unsigned from = fixes.front().time, to = fixes.back().time;

  auto start = Clock::now();
  set.CopyFullRange(from, to);
  const auto large = ContestSolverSet::Solve(set.GetLarge(), 100);
  const double large_ms = Millis(Clock::now() - start);

  start = Clock::now();
  set.CopyContestRange(from, to);
  const auto small = ContestSolverSet::Solve(set.GetSmall(), 100);
  const double small_ms = Millis(Clock::now() - start);

  std::printf("\nsolver set, %u of the full trace's points into 2048: %.1f ms;"
              " contest trace into 256: %.1f ms\n",
              traces.full.size(), large_ms, small_ms);
  const char *names[] = {"OLC Classic", "DMSt quadrilateral", "DMSt triangle",
                         "DMSt out-and-return"};
  for (unsigned i = 0; i < ContestSolverSet::N_RULES; ++i)
    std::printf("  %-20s 2048: %8.2f km %8.2f points   256: %8.2f km %8.2f points\n",
                names[i], large[i].distance / 1000, large[i].score,
                small[i].distance / 1000, small[i].score);
}

void
IgcXcScore()
{
  std::printf("\nigc-xc-score (XContest, all rules at once, the whole process):\n");
  const auto command = FindIgcXcScore(igc_path);
  if (!command) {
    std::printf("  node or the igc-xc-score package is missing: scripts/bench installs\n"
                "  it with npm (npm install --prefix build/bench/npm igc-xc-score)\n");
    return;
  }

  const std::string out = "/tmp/contestbench-igc-xc-score.json";
  const std::string run = *command + " \"" + igc_path + "\" out=" + out +
    " scoring=XContest quiet=true";
  const auto start = Clock::now();
  const int status = std::system(run.c_str());
  std::printf("  %s\n  exit status %d, %.1f ms; result in %s\n", run.c_str(), status,
              Millis(Clock::now() - start), out.c_str());
  std::fflush(stdout);
  std::system(("grep -o '\"\\(score\\|code\\|type\\)\":[^,]*' " + out +
               " | head -3 | sed 's/^/  /'").c_str());

  /* each rule alone, times inside the process */
  const char *script = std::getenv("ZEPLOR_IGC_XC_SCORE_RULES");
  if (script == nullptr)
    return;
  std::printf("  each rule alone (code, name, km, points, ms, optimal):\n");
  std::fflush(stdout);
  std::system(("node \"" + std::string(script) + "\" \"" + igc_path +
               "\" | sed 's/^/    /'").c_str());
}

void
Append(benchmark::State &state)
{
  /* a wandering line: every append past 25,200 thins a quarter */
  std::vector<TracePoint> points;
  for (unsigned i = 0; i < 100000; ++i) {
    TracePoint p = TracePoint::None();
    p.location = GeoPoint(Angle::Degrees(8 + 0.001 * i + 0.01 * std::sin(i * 0.01)),
                          Angle::Degrees(47 + 0.01 * std::cos(i * 0.013)));
    p.time = 2 * i;
    p.altitude = 1000;
    points.push_back(p);
  }

  for (auto _ : state) {
    Trace trace(120, Trace::NO_MAX_TIME, 25200);
    for (const auto &p : points)
      trace.Append(p);
    benchmark::DoNotOptimize(trace.size());
  }
  state.SetItemsProcessed(state.iterations() * points.size());
}

} // namespace

BENCHMARK(Append)->Unit(benchmark::kMillisecond);

int
main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i)
    files.emplace_back(argv[i]);
  if (files.empty())
    files = {ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC",
             ZEPLOR_SHARED_DATA_DIR "/igc/MD_85ugkjj1.IGC"};

  PrintLoad("at start");
  for (const auto &file : files) {
    igc_path = file;
    const auto fixes = ReadFixes(igc_path);
    std::printf("== %s: %zu fixes\n\n", igc_path.c_str(), fixes.size());
    if (fixes.size() < 2)
      return EXIT_FAILURE;

    RuleSets(fixes);
    Scaling(fixes);
    if (!SelectedRules().empty())
      continue;
    FreeDistance(fixes);
    SolverSet(fixes);
    IgcXcScore();
    std::printf("\n");
  }

  PrintLoad("after the flights");
  std::printf("append with thinning (25,200 points, 100,000 appends):\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\npeak RSS: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
