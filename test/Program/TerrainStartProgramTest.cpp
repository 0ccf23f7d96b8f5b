#include "support/ProgramHarness.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapFrameTimed.hpp"
#include "Shell/MainWindow.hpp"
#include "Foundation/Util/Hook.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::string DEMO_MAP = ZEPLOR_TEST_SOURCE_DIR "/../demo/maps/demo.zpm";

double
Ms(Clock::duration d)
{
  return std::chrono::duration<double, std::milli>(d).count();
}

/**
 * Posts a task to the UI thread every few milliseconds and keeps, for
 * each, when it was posted and how long it waited: the UI thread's
 * stalls.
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

  /** The longest wait of a task posted at or after @p from. */
  double LongestAfter(Clock::time_point from) {
    const std::lock_guard lock{mutex};
    double longest = 0;
    for (const auto &[posted, ms] : waits)
      if (posted >= from)
        longest = std::max(longest, ms);
    return longest;
  }

private:
  void Run() {
    while (!stop) {
      auto done = std::make_shared<std::atomic_bool>(false);
      const auto posted = Clock::now();
      if (!program.Post([done] { *done = true; })) {
        std::this_thread::sleep_for(1ms);
        continue;
      }
      while (!*done && !stop)
        std::this_thread::sleep_for(200us);
      {
        const std::lock_guard lock{mutex};
        waits.emplace_back(posted, Ms(Clock::now() - posted));
      }
      std::this_thread::sleep_for(2ms);
    }
  }
};

/** What the map's frames took, from the frame hook (UI thread). */
struct MapFrames {
  std::mutex mutex;
  std::vector<Clock::time_point> ends;
  double longest_terrain = 0;

  void Add(const ScreenStopWatch &w, ScreenStopWatch::TimePoint end) {
    const unsigned n = w.GetMarkerCount();
    const std::lock_guard lock{mutex};
    ends.push_back(Clock::now());
    for (unsigned i = 0; i < n; ++i)
      if (std::strcmp(w.GetMarker(i).name, "RenderTerrain") == 0) {
        const auto stop = i + 1 < n ? w.GetMarker(i + 1).time : end;
        longest_terrain = std::max(longest_terrain,
                                   (stop - w.GetMarker(i).time) / 1e6);
      }
  }
};

/* the share of the map's middle that is not white: terrain once shaded */
double
ColouredShare(E2E::Program &program)
{
  PixelPoint centre{-1, -1};
  program.OnUI([&] {
    if (auto *map = GetMapWindow())
      centre = E2E::CentreOf(*map);
  });
  PixelSize size;
  const auto rgb = program.ReadFrame(size);
  if (centre.x < 60 || centre.y < 60 || rgb.empty())
    return 0;

  unsigned coloured = 0, total = 0;
  for (int y = centre.y - 50; y < centre.y + 50; ++y)
    for (int x = centre.x - 50; x < centre.x + 50; ++x) {
      if (x >= int(size.width) || y >= int(size.height))
        continue;
      /* the aircraft symbol's square */
      if (std::abs(x - centre.x) < 20 && std::abs(y - centre.y) < 20)
        continue;
      const std::uint8_t *p = &rgb[(std::size_t(y) * size.width + x) * 3];
      ++total;
      coloured += p[0] < 245 || p[1] < 245 || p[2] < 245;
    }
  return total > 0 ? double(coloured) / total : 0;
}

} // namespace

/* Started with its home outside the map file's terrain, the program
   opens over the terrain: the terrain shows, and neither its shading
   nor its tiles hold up the UI thread (before, the first terrain frame
   stalled it for seconds).  The ceilings leave room for a loaded
   sanitizer build; the stall they catch was over two seconds. */
TEST(TerrainStartProgram, HomeOutsideTheTerrainDoesNotStallTheUI)
{
  MapFrames frames;
  TestSeam<void(const ScreenStopWatch &, ScreenStopWatch::TimePoint)>::Scoped hook{
    map_frame_timed,
    [&](const ScreenStopWatch &w, ScreenStopWatch::TimePoint e) { frames.Add(w, e); }};

  E2E::Program program;
  const std::string map = program.AddFile(DEMO_MAP, "maps", "demo.zpm");
  program.Profile("MapFile", map);
  /* Aachen, far from the map's Cascades; no waypoint there */
  program.Profile("HomeLocation", "6.183000 50.822000");
  /* the fix stays away: the map stays where it opened */
  program.Profile("PortType", "disabled");

  StallProbe probe(program);
  ASSERT_TRUE(program.Start()) << program.Log();
  /* from here on the main loop runs: the first frames included */
  const Clock::time_point started = Clock::now();

  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    const std::lock_guard lock{frames.mutex};
    return !frames.ends.empty();
  }, 60s)) << program.Log();
  /* the terrain loads, is shaded and shown meanwhile */
  std::this_thread::sleep_for(6s);
  probe.Stop();
  const double longest_wait = probe.LongestAfter(started);

  EXPECT_TRUE(E2E::Program::WaitFor([&] { return ColouredShare(program) > 0.9; },
                                    30s))
    << "no terrain: " << ColouredShare(program);
  EXPECT_EQ(program.Stop(), 0);

  double longest_terrain;
  {
    const std::lock_guard lock{frames.mutex};
    longest_terrain = frames.longest_terrain;
  }
  RecordProperty("longest_ui_wait_ms", int(longest_wait));
  RecordProperty("longest_terrain_stage_ms", int(longest_terrain));
  std::printf("longest UI-thread wait after start-up %.1f ms;"
              " longest terrain stage %.1f ms\n", longest_wait, longest_terrain);
  EXPECT_LT(longest_terrain, 750.);
  EXPECT_LT(longest_wait, 1500.);
}
