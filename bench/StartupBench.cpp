// The whole program in process (E2E::Program) under Xvfb and Mesa's
// software renderer.
//
// Start-up: ms from the start to the first presented frame (the
// benchmark's time; also that of the benchmark's first pass: the
// process's very first one carries the GL driver's loading), ms to
// "ProgramStarted" and each data step's ms, with
//  - an empty data folder;
//  - the demo folder (demo/: map, waypoints, airspace, task);
//  - the German airspace (germany_2026_03.txt) and 50,000 waypoints over
//    Germany, generated (seeded) into a CUP file at the start.
//
// Per fix: the running program fed the flight 654G6NG1.IGC over its TCP
// device as a GPS with a barometer would send it, at 1 Hz and at 10 Hz in
// real time, with the German airspace, the 50,000 waypoints and the
// flight's declared task.  After 40 s of the flight fed in 4 s (so that
// it flies), 10 fixes at 1 Hz or 50 at 10 Hz, each a time step of the
// GPS; the window ends when the last one is calculated.  Counters: CPU µs
// per fix of the threads "MergeThread" and "CalcThread" (their sum is the
// benchmark's time), of the UI thread and of the whole process.
//
// The shared data folder is $ZEPLOR_SHARED_DATA_DIR, else the build's
// setting of that name, else ../shared/data next to the repository.

#include "support/ProgramHarness.hpp"
#include "DemoSetup.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainLoop.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Startup.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Foundation/Util/Hook.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/File/IGCTask.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using BenchData::SetUpDemo;
using BenchData::SharedData;
using BenchData::SourceRoot;



const fs::path source_root = BenchData::SourceRoot();


/** The German airspace and the generated waypoints, once per run. */
struct LargeData {
  fs::path root, airspace, waypoints;

  static constexpr unsigned n_waypoints = 50000;

  LargeData() {
    std::string name = (fs::temp_directory_path() / "zeplor-startup-bench-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    root = name;

    airspace = root / "germany_2026_03.txt";
    fs::copy_file(SharedData() / "airspace/germany_2026_03.txt", airspace);

    waypoints = root / "germany_50000.cup";
    WriteWaypoints(waypoints);
  }

  ~LargeData() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  /**
   * Spread evenly over Germany's bounding box; about 4 % airfields and
   * 10 % outlanding fields, which the glide computer reaches for.  The
   * generator's raw output is used so that the file is the same on every
   * library.
   */
  static void WriteWaypoints(const fs::path &path) {
    std::mt19937 random{20260301};
    const auto uniform = [&](double low, double high) {
      return low + (high - low) * (random() / 4294967296.);
    };

    std::ofstream file(path);
    file << "name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc,userdata,pics\n";
    char line[256];
    for (unsigned i = 0; i < n_waypoints; ++i) {
      const double lat = uniform(47.3, 55.0), lon = uniform(5.9, 15.0);
      const unsigned elevation = unsigned(uniform(0, 1200));
      const unsigned kind = random() % 100;
      const unsigned style = kind < 2 ? 5 : kind < 4 ? 2 : kind < 14 ? 3 : 1;
      const unsigned runway = unsigned(uniform(0, 36)) * 10;
      /* in thousandths of a minute, so that no minute rounds up to 60 */
      const long lat_m = std::lround(lat * 60000), lon_m = std::lround(lon * 60000);
      std::snprintf(line, sizeof(line),
                    "\"Bench %05u\",B%05u,DE,%02ld%02ld.%03ldN,%03ld%02ld.%03ldE,%um,%u,%03u,%s,,,,,\n",
                    i, i, lat_m / 60000, lat_m / 1000 % 60, lat_m % 1000,
                    lon_m / 60000, lon_m / 1000 % 60, lon_m % 1000,
                    elevation, style, runway, style == 1 ? "" : "600m");
      file << line;
    }
  }
};

LargeData &
GetLargeData()
{
  static LargeData data;
  return data;
}


/** The German airspace and the 50,000 waypoints, the map over Germany. */
void
SetUpGermany(E2E::Program &program)
{
  const auto &data = GetLargeData();
  program.Profile("AirspaceFileList", data.airspace.string());
  program.Profile("WPFileList", data.waypoints.string());
  program.Profile("HomeLocation", "6.200000 50.800000");
}

using Clock = std::chrono::steady_clock;

double
Ms(Clock::duration d)
{
  return std::chrono::duration<double, std::milli>(d).count();
}

void
RunStartup(benchmark::State &state,
           const std::function<void(E2E::Program &)> &setup)
{
  std::map<std::string, double> step_ms;
  double started_ms = 0, frame_ms = 0, first_frame_ms = 0;
  unsigned passes = 0;

  for (auto _ : state) {
    /* installed before the program's thread starts, restored after it
       ended */
    std::atomic<Clock::rep> frame_at{0};
    TestSeam<void()>::Scoped frame{first_frame_presented, [&] {
      if (frame_at == 0)
        frame_at = Clock::now().time_since_epoch().count();
    }};
    TestSeam<void(const char *, double)>::Scoped timing{startup_step_timing,
      [&](const char *name, double ms) { step_ms[name] += ms; }};

    std::unique_ptr<E2E::Program> program;
    try {
      program = std::make_unique<E2E::Program>();
      setup(*program);
    } catch (const std::exception &e) {
      state.SkipWithError(e.what());
      break;
    }

    program_started = false;
    std::atomic_bool done{false};
    Clock::time_point started_at{};
    std::thread watcher([&] {
      while (!program_started && !done)
        std::this_thread::sleep_for(100us);
      started_at = Clock::now();
    });

    const auto t0 = Clock::now();
    const bool ok = program->Start() &&
      E2E::Program::WaitFor([&] { return frame_at != 0; }, 60s);
    done = true;
    watcher.join();
    const int code = program->Stop();
    if (!ok || code != 0) {
      state.SkipWithError("the program did not start or failed");
      break;
    }

    const Clock::time_point frame_time{Clock::duration{frame_at.load()}};
    state.SetIterationTime(std::chrono::duration<double>(frame_time - t0).count());
    started_ms += Ms(started_at - t0);
    frame_ms += Ms(frame_time - t0);
    if (passes == 0)
      first_frame_ms = Ms(frame_time - t0);
    ++passes;
  }

  if (passes == 0)
    return;
  state.counters["ms_to_ProgramStarted"] = started_ms / passes;
  state.counters["ms_to_first_frame"] = frame_ms / passes;
  /* the process's first pass also loads the GL driver and the like */
  state.counters["ms_to_first_frame_pass1"] = first_frame_ms;
  for (const auto &[name, ms] : step_ms)
    state.counters["ms_" + name] = ms / passes;
}

void
EmptyDataFolder(benchmark::State &state)
{
  RunStartup(state, [](E2E::Program &) {});
}

void
DemoFolder(benchmark::State &state)
{
  RunStartup(state, [](E2E::Program &p) { SetUpDemo(p); });
}

void
GermanAirspace50kWaypoints(benchmark::State &state)
{
  try {
    GetLargeData();
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
    for (auto _ : state) {}
    return;
  }
  RunStartup(state, SetUpGermany);
}

/* ---- per fix ---- */

/** CPU time of a thread of this process (any thread, by its id). */
std::int64_t
ThreadCpuNs(pid_t tid)
{
  /* the kernel's encoding of a per-thread scheduler clock, as
     pthread_getcpuclockid() makes it */
  const clockid_t clock = clockid_t((~unsigned(tid)) << 3) | 6;
  timespec ts;
  if (clock_gettime(clock, &ts) != 0)
    return -1;
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t
ProcessCpuNs()
{
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

/** The ids of this process's threads named @p name. */
std::vector<pid_t>
FindThreads(const std::string &name)
{
  std::vector<pid_t> result;
  for (const auto &entry : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name)
      result.push_back(pid_t(std::stol(entry.path().filename().string())));
  }
  return result;
}

std::int64_t
SumCpuNs(const std::vector<pid_t> &tids)
{
  std::int64_t sum = 0;
  for (const pid_t tid : tids)
    if (const auto ns = ThreadCpuNs(tid); ns > 0)
      sum += ns;
  return sum;
}

/** Seconds of the UTC day (the profile's offset is zero) that the
    calculated record, as the screen has it, was computed for. */
int
CalculatedSecond(E2E::Program &program)
{
  int second = -1;
  program.OnUI([&] {
    const auto &c = GetUIBlackboard().Calculated();
    if (c.date_time_local_available)
      second = int(c.date_time_local.hour * 3600 + c.date_time_local.minute * 60 +
                   c.date_time_local.second);
  });
  return second;
}

bool
SendFix(E2E::Program &program, const E2E::IgcFix &fix, const E2E::IgcFix *previous)
{
  for (const auto &sentence : E2E::FixSentences(fix, previous, "040516"))
    if (!program.SendNMEA(sentence))
      return false;
  return true;
}

void
PerFix(benchmark::State &state, unsigned hz, std::size_t n_fixes)
{
  const std::string igc = (SharedData() / "igc/654G6NG1.IGC").string();
  const unsigned step_ms = 1000 / hz;

  std::vector<E2E::IgcFix> warm_up, measured;
  std::unique_ptr<E2E::Program> program;
  try {
    GetLargeData();
    const auto fixes = E2E::ReadIgcFixes(igc);
    /* some hours into the flight, between the turn points */
    const std::size_t first = fixes.size() / 3;
    /* 40 s of flight in 4 s of real time: flying and in the air mass */
    constexpr unsigned warm_up_s = 40;
    warm_up = E2E::ResampleFixes(fixes, first, 1000, warm_up_s + 1);
    /* then on at the benchmark's rate; whole seconds of them, so that the
       last one is seen in the calculated record's time */
    measured = E2E::ResampleFixes(fixes, first, step_ms,
                                  warm_up_s * hz + 1 + n_fixes);
    if (warm_up.size() != warm_up_s + 1 ||
        measured.size() != warm_up_s * hz + 1 + n_fixes || n_fixes % hz != 0)
      throw std::runtime_error("the flight is too short");
    measured.erase(measured.begin(), measured.begin() + warm_up_s * hz + 1);

    program = std::make_unique<E2E::Program>();
    SetUpGermany(*program);
    program->Profile("UTCOffsetSigned", "0");
    program->Profile("LocalTimeSource", "0");
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
    for (auto _ : state) {}
    return;
  }

  auto &p = *program;
  if (!p.Start()) {
    state.SkipWithError("the program did not start");
    for (auto _ : state) {}
    return;
  }

  bool committed = false;
  p.OnUI([&] {
    auto task = LoadIGCTask(Path(igc.c_str()), GetComputerSettings().task);
    if (task != nullptr && backend_components->protected_task_manager)
      committed = backend_components->protected_task_manager->Commit(*task);
  });
  pid_t ui_tid = 0;
  std::size_t n_airspaces = 0, n_waypoints = 0;
  p.OnUI([&] {
    ui_tid = gettid();
    if (data_components != nullptr && data_components->airspaces &&
        data_components->waypoints) {
      n_airspaces = data_components->airspaces->GetSize();
      n_waypoints = data_components->waypoints->size();
    }
  });

  if (!committed || n_airspaces == 0 || n_waypoints == 0 || !p.WaitForDevice()) {
    state.SkipWithError("no task, airspace, waypoints or device connection");
    for (auto _ : state) {}
    return;
  }

  const E2E::IgcFix *previous = nullptr;
  for (const auto &fix : warm_up) {
    if (!SendFix(p, fix, previous)) {
      state.SkipWithError("sending failed");
      for (auto _ : state) {}
      return;
    }
    previous = &fix;
    std::this_thread::sleep_for(100ms);
  }
  bool flying = false;
  const bool caught_up = E2E::Program::WaitFor([&] {
    return CalculatedSecond(p) == int(warm_up.back().time);
  }, 20s);
  p.OnUI([&] { flying = GetUIBlackboard().Calculated().flight.flying; });
  if (!caught_up || !flying) {
    state.SkipWithError("the warm-up was not calculated or not flying");
    for (auto _ : state) {}
    return;
  }

  const auto merge = FindThreads("MergeThread"), calc = FindThreads("CalcThread");
  if (merge.empty() || calc.empty() || ThreadCpuNs(merge.front()) < 0) {
    state.SkipWithError("cannot find or time the merge and calculation threads");
    for (auto _ : state) {}
    return;
  }

  double merge_us = 0, calc_us = 0, ui_us = 0, process_us = 0, wall_ms = 0;
  unsigned fed = 0;

  for (auto _ : state) {
    const std::int64_t merge0 = SumCpuNs(merge), calc0 = SumCpuNs(calc);
    const std::int64_t ui0 = ThreadCpuNs(ui_tid), process0 = ProcessCpuNs();
    const auto t0 = Clock::now();

    /* real-time pacing by deadline, so that sending does not drift */
    bool sent = true;
    for (std::size_t i = 0; sent && i < measured.size(); ++i) {
      std::this_thread::sleep_until(t0 + std::chrono::milliseconds{step_ms} * (i + 1));
      sent = SendFix(p, measured[i], previous);
      previous = &measured[i];
    }
    if (!sent) {
      state.SkipWithError("sending failed");
      break;
    }

    /* until the last fix is calculated (it falls on a whole second) */
    if (!E2E::Program::WaitFor([&] {
          return CalculatedSecond(p) == int(measured.back().time);
        }, 20s)) {
      state.SkipWithError("the last fix was not calculated");
      break;
    }

    const std::int64_t merge1 = SumCpuNs(merge), calc1 = SumCpuNs(calc);
    const std::int64_t ui1 = ThreadCpuNs(ui_tid), process1 = ProcessCpuNs();
    wall_ms += Ms(Clock::now() - t0);
    merge_us += (merge1 - merge0) / 1e3;
    calc_us += (calc1 - calc0) / 1e3;
    ui_us += (ui1 - ui0) / 1e3;
    process_us += (process1 - process0) / 1e3;
    fed += measured.size();
    state.SetIterationTime((merge1 - merge0 + calc1 - calc0) / 1e9 / measured.size());
  }

  p.Stop();

  if (fed == 0)
    return;
  state.counters["fixes"] = fed;
  state.counters["airspaces"] = n_airspaces;
  state.counters["waypoints"] = n_waypoints;
  state.counters["us_merge_per_fix"] = merge_us / fed;
  state.counters["us_calc_per_fix"] = calc_us / fed;
  state.counters["us_ui_per_fix"] = ui_us / fed;
  state.counters["us_process_per_fix"] = process_us / fed;
  state.counters["ms_wall"] = wall_ms;
}

void
PerFix1Hz(benchmark::State &state)
{
  PerFix(state, 1, 10);
}

void
PerFix10Hz(benchmark::State &state)
{
  PerFix(state, 10, 50);
}

} // namespace

BENCHMARK(EmptyDataFolder)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DemoFolder)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GermanAirspace50kWaypoints)->Iterations(3)->UseManualTime()
  ->Unit(benchmark::kMillisecond);
BENCHMARK(PerFix1Hz)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PerFix10Hz)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

/* needs a display: run again under a private Xvfb (or the one named by
   ZEPLOR_TEST_DISPLAY), which also sets SDL's dummy audio */
[[gnu::constructor]] static void
EnsureDisplay()
{
  if (getenv("ZEPLOR_STARTUP_BENCH_XVFB") != nullptr)
    return;
  setenv("ZEPLOR_STARTUP_BENCH_XVFB", "1", 1);
  const std::string script = (SourceRoot() / "cmake/RunWithXvfb.sh").string();
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0)
    return;
  self[n] = 0;
  std::ifstream cmdline("/proc/self/cmdline");
  std::vector<std::string> args;
  for (std::string arg; std::getline(cmdline, arg, '\0');)
    args.push_back(arg);
  std::vector<char *> argv{const_cast<char *>(script.c_str()), self};
  for (std::size_t i = 1; i < args.size(); ++i)
    argv.push_back(args[i].data());
  argv.push_back(nullptr);
  execv(script.c_str(), argv.data());
}
