// Start-up time of the program, in process under Xvfb and Mesa's software
// renderer: passes of the restart loop, first with an empty data directory,
// then with a country's airspace (germany_2026_03.txt), 1,887 waypoints
// (cu20.cup) and a map file with terrain (cascades_map.zpm).  Reports ms to
// "ProgramStarted", ms to the first presented frame and each data step's ms.

#include "Shell/CommandLine.hpp"
#include "Shell/Components.hpp"
#include "Shell/Main.hpp"
#include "Shell/MainLoop.hpp"
#include "Shell/Startup.hpp"

#include <benchmark/benchmark.h>

#include <SDL_events.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path source_root = fs::path(__FILE__).parent_path().parent_path();

struct Folders {
  fs::path root;

  Folders() {
    std::string name = (fs::temp_directory_path() / "zeplor-startup-bench-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    root = name;
    for (const char *d : {"home", "config/Zeplor", "share", "cache", "empty", "full"})
      fs::create_directories(root / d);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);

    const fs::path data = source_root / "test/Shell/data";
    const fs::path full = root / "full";
    for (const char *f : {"germany_2026_03.txt", "cu20.cup", "cascades_map.zpm"})
      fs::copy_file(data / f, full / f);
    std::ofstream(full / "bench.prf")
      << "AirspaceFileList=\"" << (full / "germany_2026_03.txt").string() << "\"\n"
      << "WPFileList=\"" << (full / "cu20.cup").string() << "\"\n"
      << "MapFile=\"" << (full / "cascades_map.zpm").string() << "\"\n";
  }

  ~Folders() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Folders &
GetFolders()
{
  static Folders folders;
  return folders;
}

using Clock = std::chrono::steady_clock;

double
Ms(Clock::time_point a, Clock::time_point b)
{
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void
RunPasses(benchmark::State &state, bool with_data)
{
  auto &folders = GetFolders();
  std::map<std::string, double> step_ms;
  double started_ms = 0, frame_ms = 0;
  unsigned passes = 0;

  for (auto _ : state) {
    auto &o = GetCommandLineOptions();
    o = CommandLineOptions{};
    o.start_mode_given = true;
    o.data_path = (folders.root / (with_data ? "full" : "empty")).string();
    if (with_data)
      o.profile_path = (folders.root / "full/bench.prf").string();

    const auto t0 = Clock::now();
    std::atomic<Clock::time_point::rep> frame_at{0};
    Hook<void()>::Scoped frame{first_frame_presented, [&] {
      if (frame_at == 0)
        frame_at = Clock::now().time_since_epoch().count();
    }};
    Hook<void(const char *, double)>::Scoped timing{startup_step_timing,
      [&](const char *name, double ms) { step_ms[name] += ms; }};

    Clock::time_point started_at{};
    std::atomic_bool done{false};
    std::thread closer([&] {
      while (!program_started && !done)
        std::this_thread::sleep_for(std::chrono::microseconds{200});
      started_at = Clock::now();
      while (frame_at == 0 && !done)
        std::this_thread::sleep_for(std::chrono::microseconds{200});
      SDL_Event event{};
      event.type = SDL_QUIT;
      SDL_PushEvent(&event);
    });

    const int code = RunRestartLoop();
    done = true;
    closer.join();
    if (code != 0) {
      state.SkipWithError("the program failed");
      break;
    }

    started_ms += Ms(t0, started_at);
    frame_ms += Ms(t0, Clock::time_point{Clock::duration{frame_at.load()}});
    ++passes;
  }

  state.counters["ms_to_ProgramStarted"] = started_ms / passes;
  state.counters["ms_to_first_frame"] = frame_ms / passes;
  for (const auto &[name, ms] : step_ms)
    state.counters["ms_" + name] = ms / passes;
}

void
EmptyDataDirectory(benchmark::State &state)
{
  RunPasses(state, false);
}

void
AirspaceWaypointsMap(benchmark::State &state)
{
  RunPasses(state, true);
}

} // namespace

BENCHMARK(EmptyDataDirectory)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(AirspaceWaypointsMap)->Iterations(5)->Unit(benchmark::kMillisecond);

/* needs a display: without one, run again under a private Xvfb */
[[gnu::constructor]] static void
EnsureDisplay()
{
  if (getenv("ZEPLOR_STARTUP_BENCH_XVFB") != nullptr)
    return;
  setenv("ZEPLOR_STARTUP_BENCH_XVFB", "1", 1);
  const std::string script = (source_root / "cmake/RunWithXvfb.sh").string();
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
