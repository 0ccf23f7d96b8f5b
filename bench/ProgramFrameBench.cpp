// The whole program in process (E2E::Program) under Xvfb and Mesa's
// software renderer at 800 × 480, panned with the pointer at a steady
// speed: every real frame timed from the motion event to the return of
// the buffer swap.
//
// Cases:
//  - demo: the demo folder (demo/: map, waypoints, airspace, task);
//  - germany: the demo folder with the German airspace
//    (germany_2026_03.txt) and cu20.cup in place of its own, home over
//    the flight 654G6NG1.IGC (outside the map's terrain) and two minutes
//    of that flight fed as NMEA over the TCP device, so that the trail
//    shows.
//
// In the same run, on the program's UI thread and GL context, the map
// frame benchmark's full frame: a map window of its own with the
// program's terrain, topography, airspace, waypoints, task and settings,
// drawn into an off-screen buffer along the same pan (glFinish inside the
// timing); it shades its terrain in the frame, where the program's map
// only draws the image its shading thread made.  One line per case:
//
//   program-frame CASE: median M ms p95 P ms max X ms first F ms
//     bench-full-frame B ms ratio R
//
// with R = M / B, then the share of each map stage in the pan's frames,
// what the airspace and terrain layers did in the pan (renders, reuses,
// scrolls, direct draws), the longest wait of a task posted to the UI
// thread (until the first map frame, after it at start-up, and in the
// pan), then the same for a second start of the same folder, whose caches
// (the GL driver's compiled shaders among them) the first start filled,
// and the load average.  PROGRAMFRAMEBENCH_FRAMES sets the number of pan
// frames (default 240).
//
// The shared data folder is $ZEPLOR_SHARED_DATA_DIR, else the build's
// setting of that name, else ../shared/data next to the repository.

#include "support/ProgramHarness.hpp"
#include "DemoSetup.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainLoop.hpp"
#include "Shell/MainWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapWindow.hpp"
#include "MovingMap/MapFrameTimed.hpp"
#include "MovingMap/AirspaceRenderer.hpp"
#include "MovingMap/BackgroundRenderer.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Window/FramePresented.hpp"
#include "Foundation/Util/Hook.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

using BenchData::SetUpDemo;
using BenchData::SharedData;
using BenchData::SourceRoot;




double
Ms(Clock::duration d)
{
  return std::chrono::duration<double, std::milli>(d).count();
}


double
Percentile(std::vector<double> v, unsigned percent)
{
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * percent / 100)];
}

/** What the hooks saw, filled on the UI thread. */
struct Frames {
  std::mutex mutex;
  std::condition_variable cond;

  /* presented frames: paint begin, swap end */
  std::vector<std::pair<Clock::time_point, Clock::time_point>> presented;

  /* map frames: total ms, and ms per stage of those after pan_begin */
  std::vector<double> map_ms;
  /* when the hook saw the first of #map_ms */
  Clock::time_point first_map_frame;
  /* the main loop's first frame (the start-up's come before) */
  std::optional<Clock::time_point> main_loop_frame;
  std::map<std::string, double> stages;
  bool collect_stages = false;

  void OnPresented(Clock::time_point begin, Clock::time_point end) {
    {
      const std::lock_guard lock{mutex};
      presented.emplace_back(begin, end);
    }
    cond.notify_all();
  }

  void OnMapFrame(const ScreenStopWatch &w, ScreenStopWatch::TimePoint end) {
    const unsigned n = w.GetMarkerCount();
    const std::lock_guard lock{mutex};
    if (map_ms.empty())
      first_map_frame = Clock::now();
    map_ms.push_back((end - w.GetMarker(0).time) / 1e6);
    if (collect_stages)
      for (unsigned i = 0; i < n; ++i) {
        const auto stop = i + 1 < n ? w.GetMarker(i + 1).time : end;
        stages[w.GetMarker(i).name] += (stop - w.GetMarker(i).time) / 1e6;
      }
  }

  /** Waits for a frame whose paint began after @p after; its paint's
      begin and the swap's end. */
  std::optional<std::pair<Clock::time_point, Clock::time_point>>
  WaitFrameAfter(Clock::time_point after, Clock::duration timeout) {
    std::unique_lock lock{mutex};
    std::optional<std::pair<Clock::time_point, Clock::time_point>> result;
    cond.wait_for(lock, timeout, [&] {
      for (auto i = presented.rbegin(); i != presented.rend(); ++i) {
        if (i->second <= after)
          break;
        if (i->first >= after)
          result = *i;
      }
      return result.has_value();
    });
    return result;
  }
};

/**
 * Posts a task to the UI thread every 2 ms and keeps how long each waited
 * until it ran, by the time it was posted: the stalls of the UI thread.
 */
class StallProbe {
  E2E::Program &program;
  std::atomic_bool stop{false};
  std::mutex mutex;
  std::vector<std::pair<Clock::time_point, double>> waits;
  std::thread thread;

public:
  explicit StallProbe(E2E::Program &_program) :program(_program) {
    thread = std::thread([this] { Run(); });
  }

  ~StallProbe() { Stop(); }

  void Stop() {
    stop = true;
    if (thread.joinable())
      thread.join();
  }

  /** The longest wait of a task posted in [from, to). */
  double Longest(Clock::time_point from, Clock::time_point to) {
    const std::lock_guard lock{mutex};
    double longest = 0;
    for (const auto &[posted, ms] : waits)
      if (posted >= from && posted < to)
        longest = std::max(longest, ms);
    return longest;
  }

private:
  void Run() {
    while (!stop) {
      if (!program.IsRunning()) {
        std::this_thread::sleep_for(1ms);
        continue;
      }
      auto done = std::make_shared<std::atomic_bool>(false);
      const auto posted = Clock::now();
      if (!program.Post([done] { *done = true; })) {
        std::this_thread::sleep_for(1ms);
        continue;
      }
      /* a task the end of the program dropped is no stall */
      while (!*done && !stop && program.IsRunning())
        std::this_thread::sleep_for(200us);
      if (*done) {
        const std::lock_guard lock{mutex};
        waits.emplace_back(posted, Ms(Clock::now() - posted));
      }
      std::this_thread::sleep_for(2ms);
    }
  }
};

/** The map frame benchmark's full frame over the program's data, panned
    like the program's map (UI thread); the median ms. */
double
BenchFullFrame(unsigned n_frames, int step)
{
  auto *main = GetMainWindow();
  GlueMapWindow *program_map = GetMapWindow();
  if (main == nullptr || program_map == nullptr || data_components == nullptr)
    return 0;

  MapWindow map(main->GetTopographyLook());
  map.SetTerrain(data_components->terrain.get());
  map.SetTopography(data_components->topography.get());
  map.SetAirspaces(data_components->airspaces.get());
  map.SetWaypoints(data_components->waypoints.get());
  if (backend_components != nullptr) {
    map.SetGlideComputer(backend_components->glide_computer.get());
    map.SetTask(backend_components->protected_task_manager.get());
    map.SetRoutePlanner(backend_components->route_planner.get());
  }
  main->ReadMapData(map.GetBlackboard());

  const MapWindowProjection start = program_map->VisibleProjection();
  const PixelSize size{start.GetScreenWidth(), start.GetScreenHeight()};
  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();

  std::vector<double> frames;
  for (unsigned i = 0; i < n_frames + 1; ++i) {
    MapWindowProjection &p = map.SetVisibleProjection();
    p = start;
    /* the pointer's way: right by step pixels a frame, then back */
    const unsigned k = i % (2 * 100);
    const int dx = step * int(k < 100 ? k : 200 - k);
    const PixelPoint o = start.GetScreenOrigin();
    p.SetGeoLocation(start.ScreenToGeo({o.x - dx, o.y}));
    p.UpdateScreenBounds();

    const auto t0 = Clock::now();
    map.Render(canvas, canvas.GetRect());
    glFinish();
    /* the first frame fills the caches, as the program's first does */
    if (i > 0)
      frames.push_back(Ms(Clock::now() - t0));
  }
  canvas.End();
  return Percentile(frames, 50);
}

struct Result {
  double median = 0, p95 = 0, max = 0, first = 0, bench = 0;
  /* the longest UI-thread wait until the first map frame and after it */
  double stall_before_first = 0, stall_startup = 0, stall_pan = 0;
  /* the slowest map frame after the first, before the pan */
  double longest_map = 0;
  /* a second start of the same folder with the caches the first filled:
     its first map frame and UI-thread waits */
  double restart_first = 0, restart_stall_before = 0, restart_stall_after = 0;
  /* ms from the start to the end of the first map frame */
  double first_since_start = 0, restart_first_since_start = 0;
  /* the longest UI-thread wait between the main loop's first frame and
     the first map frame */
  double stall_screen_to_map = 0, restart_stall_screen_to_map = 0;
  double paint_median = 0, map_median = 0;
  std::map<std::string, double> stages;
  unsigned frames = 0;
  std::vector<std::string> slow_lines;
  AirspaceRenderer::Counters airspace;
  BackgroundRenderer::Counters terrain;
};

bool
FeedFlight(E2E::Program &program)
{
  const auto fixes = E2E::ReadIgcFixes((SharedData() / "igc/654G6NG1.IGC").string());
  if (fixes.size() < 400)
    return false;
  /* two minutes of the climb out at 1 s a fix, sent in a few seconds */
  const auto sampled = E2E::ResampleFixes(fixes, 300, 1000, 120);
  if (!program.WaitForDevice())
    return false;
  const E2E::IgcFix *previous = nullptr;
  for (const auto &fix : sampled) {
    for (const auto &s : E2E::FixSentences(fix, previous, "180526"))
      if (!program.SendNMEA(s))
        return false;
    previous = &fix;
    std::this_thread::sleep_for(20ms);
  }
  return E2E::WaitForCalculatedTime(program, sampled.back().time);
}

bool
WaitMapFrame(Frames &frames)
{
  return E2E::Program::WaitFor([&] {
    const std::lock_guard lock{frames.mutex};
    return !frames.map_ms.empty();
  }, 30s);
}

bool
RunCase(const std::function<void(E2E::Program &)> &setup, bool feed,
        unsigned n_frames, Result &r)
{
  Frames frames;
  TestSeam<void(Clock::time_point, Clock::time_point)>::Scoped presented{
    UI::frame_presented,
    [&](Clock::time_point b, Clock::time_point e) { frames.OnPresented(b, e); }};
  TestSeam<void(const ScreenStopWatch &, ScreenStopWatch::TimePoint)>::Scoped mapped{
    map_frame_timed,
    [&](const ScreenStopWatch &w, ScreenStopWatch::TimePoint e) { frames.OnMapFrame(w, e); }};

  TestSeam<void()>::Scoped main_loop_frame{first_frame_presented, [&] {
    const std::lock_guard lock{frames.mutex};
    frames.main_loop_frame = Clock::now();
  }};

  E2E::Program program;
  setup(program);
  StallProbe probe(program);
  const auto launched = Clock::now();
  if (!program.Start()) {
    std::fprintf(stderr, "the program did not start\n");
    return false;
  }

  /* until the map drew and the loaders (terrain, topography) went quiet */
  if (!WaitMapFrame(frames)) {
    std::fprintf(stderr, "no map frame\n");
    return false;
  }
  if (feed && !FeedFlight(program)) {
    std::fprintf(stderr, "feeding the flight failed\n");
    return false;
  }
  std::this_thread::sleep_for(3s);
  {
    const std::lock_guard lock{frames.mutex};
    r.stall_before_first = probe.Longest(launched, frames.first_map_frame);
    r.first_since_start = Ms(frames.first_map_frame - launched);
    r.stall_screen_to_map = frames.main_loop_frame
      ? probe.Longest(*frames.main_loop_frame, frames.first_map_frame) : 0;
    r.stall_startup = probe.Longest(frames.first_map_frame, Clock::now());
    r.first = frames.map_ms.front();
    r.longest_map = frames.map_ms.size() > 1
      ? *std::max_element(frames.map_ms.begin() + 1, frames.map_ms.end())
      : 0;
  }

  PixelPoint centre{400, 240};
  program.OnUI([&] {
    if (auto *map = GetMapWindow()) {
      centre = E2E::CentreOf(*map);
      /* a drag pans in pan mode */
      if (!map->IsPanning())
        map->TogglePan();
    }
  });

  /* the pan: 4 px a frame to the right for 100 frames, then back, at
     most 60 motion events a second */
  constexpr int step = 4;
  const PixelPoint origin{centre.x - 200, centre.y};
  program.MouseDown(origin);
  std::this_thread::sleep_for(100ms);
  program.MouseMove({origin.x + 1, origin.y});
  frames.WaitFrameAfter(Clock::now() - 1ms, 2s);
  std::this_thread::sleep_for(200ms);
  {
    const std::lock_guard lock{frames.mutex};
    frames.collect_stages = true;
  }
  const auto pan_begin = Clock::now();

  std::vector<double> latencies, paints;
  std::size_t map_frames0;
  {
    const std::lock_guard lock{frames.mutex};
    map_frames0 = frames.map_ms.size();
  }
  AirspaceRenderer::Counters airspace0;
  BackgroundRenderer::Counters terrain0;
  program.OnUI([&] {
    if (auto *map = GetMapWindow()) {
      if (auto *a = map->GetAirspaceRenderer())
        airspace0 = a->GetCounters();
      terrain0 = map->GetBackground().GetCounters();
    }
  });
  auto next = Clock::now();
  for (unsigned i = 1; i <= n_frames; ++i) {
    const unsigned k = i % 200;
    const int dx = step * int(k < 100 ? k : 200 - k);
    std::this_thread::sleep_until(next);
    const auto sent = Clock::now();
    program.MouseMove({origin.x + dx, origin.y});
    const auto end = frames.WaitFrameAfter(sent, 5s);
    if (!end) {
      std::fprintf(stderr, "no frame after motion event %u\n", i);
      continue;
    }
    latencies.push_back(Ms(end->second - sent));
    paints.push_back(Ms(end->second - end->first));
    next = std::max(sent + 16ms, end->second);
  }
  r.stall_pan = probe.Longest(pan_begin, Clock::now());
  program.OnUI([&] {
    if (auto *map = GetMapWindow()) {
      const auto &t = map->GetBackground().GetCounters();
      r.terrain = {t.renders - terrain0.renders, t.reuses - terrain0.reuses,
                   t.directs - terrain0.directs, t.scrolls - terrain0.scrolls};
    }
    if (auto *map = GetMapWindow())
      if (auto *a = map->GetAirspaceRenderer()) {
        const auto &c = a->GetCounters();
        r.airspace = {c.renders - airspace0.renders, c.reuses - airspace0.reuses,
                      c.directs - airspace0.directs, c.scrolls - airspace0.scrolls};
      }
  });
  program.MouseUp({origin.x + step * int(n_frames % 200 < 100 ? n_frames % 200 : 200 - n_frames % 200), origin.y});
  {
    const std::lock_guard lock{frames.mutex};
    frames.collect_stages = false;
    r.stages = frames.stages;
    r.map_median = Percentile({frames.map_ms.begin() + map_frames0,
                               frames.map_ms.end()}, 50);
  }

  r.frames = latencies.size();
  r.median = Percentile(latencies, 50);
  r.p95 = Percentile(latencies, 95);
  r.max = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
  r.paint_median = Percentile(paints, 50);

  program.OnUI([&] { r.bench = BenchFullFrame(n_frames, step); });
  program.Stop();

  /* the same folder again: what a pilot's next start costs */
  {
    const std::lock_guard lock{frames.mutex};
    frames.map_ms.clear();
  }
  {
    const std::lock_guard lock{frames.mutex};
    frames.main_loop_frame.reset();
  }
  const auto relaunched = Clock::now();
  if (program.Start() && WaitMapFrame(frames)) {
    std::this_thread::sleep_for(3s);
    const std::lock_guard lock{frames.mutex};
    r.restart_first = frames.map_ms.front();
    r.restart_stall_before = probe.Longest(relaunched, frames.first_map_frame);
    r.restart_first_since_start = Ms(frames.first_map_frame - relaunched);
    r.restart_stall_screen_to_map = frames.main_loop_frame
      ? probe.Longest(*frames.main_loop_frame, frames.first_map_frame) : 0;
    r.restart_stall_after = probe.Longest(frames.first_map_frame, Clock::now());
  }
  probe.Stop();
  program.Stop();

  /* the program's own slow-frame lines */
  const std::string log = program.Log();
  for (std::size_t pos = 0; pos < log.size();) {
    std::size_t end = log.find('\n', pos);
    if (end == log.npos)
      end = log.size();
    const std::string_view line(log.data() + pos, end - pos);
    if (line.find("Slow map frames") != line.npos)
      r.slow_lines.emplace_back(line);
    pos = end + 1;
  }
  return true;
}

void
Print(const char *name, const Result &r)
{
  std::printf("program-frame %s: median %.1f ms p95 %.1f ms max %.1f ms first %.1f ms"
              " bench-full-frame %.1f ms ratio %.2f\n",
              name, r.median, r.p95, r.max, r.first, r.bench,
              r.bench > 0 ? r.median / r.bench : 0.);
  double total = 0;
  for (const auto &[stage, ms] : r.stages)
    total += ms;
  std::printf("  %s: %u frames; median paint to swap %.1f ms, map %.1f ms;"
              " map stages per frame:", name, r.frames, r.paint_median,
              r.map_median);
  for (const auto &[stage, ms] : r.stages)
    if (total > 0 && ms / total >= 0.02)
      std::printf(" %s %.1f ms", stage.c_str(), ms / std::max(r.frames, 1u));
  std::printf("\n  %s: airspace layer renders %u, reuses %u, scrolls %u,"
              " direct draws %u; terrain layer renders %u, reuses %u,"
              " scrolls %u, direct draws %u",
              name, r.airspace.renders, r.airspace.reuses, r.airspace.scrolls,
              r.airspace.directs, r.terrain.renders, r.terrain.reuses,
              r.terrain.scrolls, r.terrain.directs);
  std::printf("\n  %s: first map frame %.0f ms after the start; longest"
              " UI-thread wait %.1f ms until it (%.1f ms after the main loop's first"
              " frame), %.1f ms after it at start-up, %.1f ms panning;"
              " slowest map frame after the first, before the pan %.1f ms\n",
              name, r.first_since_start, r.stall_before_first,
              r.stall_screen_to_map, r.stall_startup, r.stall_pan,
              r.longest_map);
  std::printf("  %s: restarted: first %.1f ms, %.0f ms after the start;"
              " longest UI-thread wait %.1f ms until it (%.1f ms after the"
              " main loop's first frame), %.1f ms after it\n",
              name, r.restart_first, r.restart_first_since_start,
              r.restart_stall_before, r.restart_stall_screen_to_map,
              r.restart_stall_after);
  for (const auto &line : r.slow_lines)
    std::printf("  %s: %s\n", name, line.c_str());
}

void
PrintLoad()
{
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0)
    std::printf("load average %.2f %.2f %.2f on %ld cores\n", load[0], load[1],
                load[2], sysconf(_SC_NPROCESSORS_ONLN));
}

} // namespace

int
main(int argc, char **argv)
{
  /* needs a display: run again under a private Xvfb (or the one named by
     ZEPLOR_TEST_DISPLAY), which also sets SDL's dummy audio */
  if (std::getenv("ZEPLOR_FRAME_BENCH_XVFB") == nullptr) {
    setenv("ZEPLOR_FRAME_BENCH_XVFB", "1", 1);
    const std::string script = (SourceRoot() / "cmake/RunWithXvfb.sh").string();
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n > 0) {
      self[n] = 0;
      std::vector<char *> args{const_cast<char *>(script.c_str()), self};
      for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
      args.push_back(nullptr);
      std::fflush(stdout);
      execv(script.c_str(), args.data());
    }
  }

  unsigned n_frames = 240;
  if (const char *s = std::getenv("PROGRAMFRAMEBENCH_FRAMES"))
    n_frames = std::max(10, std::atoi(s));
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i)
    only.emplace_back(argv[i]);
  const auto wanted = [&](const char *name) {
    return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
  };

  PrintLoad();
  int status = 0;
  if (wanted("demo")) {
    Result r;
    if (RunCase([](E2E::Program &p) { SetUpDemo(p); }, false, n_frames, r))
      Print("demo", r);
    else
      status = 1;
  }

  if (wanted("germany")) {
    Result r;
    const auto setup = [](E2E::Program &p) {
      SetUpDemo(p, {"WPFileList", "AirspaceFileList", "HomeWaypoint",
                    "HomeLocation", "TeamcodeRefWaypoint", "PortType"});
      p.AddFile((SharedData() / "airspace/germany_2026_03.txt").string(), "airspace");
      p.AddFile((SharedData() / "waypoints/cu20.cup").string(), "waypoints");
      p.Profile("AirspaceFileList", p.DataPath() + "/airspace/germany_2026_03.txt");
      p.Profile("WPFileList", p.DataPath() + "/waypoints/cu20.cup");
      p.Profile("HomeLocation", "6.183000 50.822000");
      p.ProfileUtc();
    };
    if (RunCase(setup, true, n_frames, r))
      Print("germany", r);
    else
      status = 1;
  }
  PrintLoad();
  return status;
}
