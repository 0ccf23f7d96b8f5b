#include "TerrainLoadTestUtil.hpp"
#include "support/ZipBuilder.hpp"
#include "TerrainDisplay/AsyncTerrainOverviewLoader.hpp"
#include "TerrainDisplay/TerrainInstall.hpp"
#include "Terrain/OpenTerrain.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace TerrainLoadTest;
using TestUtil::TempDir;
using WaypointTest::ZipBuilder;
namespace fs = std::filesystem;

namespace {

/** A map file (its raster comes from a fake decoder) and a cache folder. */
struct MapFiles {
  TempDir dir{"terrain-loader"};
  const fs::path map = dir.Get() / "map.zpm";
  const fs::path cache = dir.Get() / "cache";

  MapFiles() {
    TestUtil::WriteFile(map, ZipBuilder().Add("readme.txt", "map").Finish());
  }
};

/** The UI thread's event queue, driven by the test. */
class TerrainLoaderTest : public ::testing::Test {
protected:
  std::optional<EventQueue> queue;
  std::optional<UI::EventLoop> loop;
  NullOperationEnvironment env;
  MapFiles files;

  void SetUp() override {
    queue.emplace();
    loop.emplace(*queue);
  }

  void TearDown() override {
    loop.reset();
    queue.reset();
  }

  unsigned DispatchPending() {
    unsigned n = 0;
    SDL_Event event;
    while (queue->Poll(event)) {
      loop->Dispatch(event);
      ++n;
    }
    return n;
  }

  /** Dispatches events until @p condition holds (or 20 s passed). */
  bool DispatchUntil(const std::function<bool()> &condition) {
    return WaitFor([&] {
      DispatchPending();
      return condition();
    });
  }
};

std::string
NorthDegrees(const RasterTerrain &terrain)
{
  return std::to_string(int(terrain.GetBounds().GetNorth().Degrees() + 0.5));
}

} // namespace

/* The load runs on the job thread; its notification reaches the UI
   thread, whose handler takes the finished terrain. */
TEST_F(TerrainLoaderTest, LoadNotifiesTheUIThread)
{
  CountingDecoder decoder(300, 200);
  std::unique_ptr<AsyncTerrainOverviewLoader> loader;
  std::unique_ptr<RasterTerrain> result;
  std::thread::id decoding_thread;
  decoder.before = [&](TerrainTileLoader &) {
    decoding_thread = std::this_thread::get_id();
  };

  UI::Notify notify([&] {
    result = FinishTerrainLoader(std::move(loader));
  });

  loader = std::make_unique<AsyncTerrainOverviewLoader>();
  loader->Start(files.cache.c_str(), files.map.c_str(), env, &notify,
                decoder.Get());
  ASSERT_TRUE(DispatchUntil([&] { return result != nullptr; }));

  EXPECT_EQ(loader, nullptr);
  EXPECT_EQ(decoder.runs, 1u);
  EXPECT_NE(decoding_thread, std::this_thread::get_id());
  EXPECT_TRUE(result->IsDefined());
  EXPECT_EQ(result->GetMap().GetWidth(), 300u);
  EXPECT_EQ(NorthDegrees(*result), "47");
}

/* A failed load is logged once under "LoadTerrain failed" and gives no
   terrain; destroying a loader never logs its discarded error. */
TEST_F(TerrainLoaderTest, FailedLoad)
{
  const LogWatch log;
  CountingDecoder decoder(300, 200, "no bounds");

  auto loader = std::make_unique<AsyncTerrainOverviewLoader>();
  loader->Start(files.cache.c_str(), files.map.c_str(), env, nullptr,
                decoder.Get());
  EXPECT_EQ(FinishTerrainLoader(std::move(loader)), nullptr);
  EXPECT_EQ(log.Count("LoadTerrain failed: No bounds found"), 1u);

  /* a map file that is no archive */
  loader = std::make_unique<AsyncTerrainOverviewLoader>();
  loader->Start(files.cache.c_str(), (files.dir.Get() / "missing.zpm").c_str(),
                env, nullptr);
  EXPECT_EQ(FinishTerrainLoader(std::move(loader)), nullptr);
  EXPECT_EQ(log.Count("LoadTerrain failed: Failed to open ZIP archive"), 1u);

  /* destroyed without being waited for: nothing more is logged */
  const auto logged = log.Count("No bounds found");
  {
    AsyncTerrainOverviewLoader discarded;
    discarded.Start(files.cache.c_str(), files.map.c_str(), env, nullptr,
                    decoder.Get());
    WaitFor([&] { return !discarded.IsBusy(); });
  }
  EXPECT_EQ(log.Count("No bounds found"), logged);
  EXPECT_EQ(log.Count("Background job failed"), 0u);
}

/* A new load while the first still decodes: the first is cancelled
   (its decoder sees the cancel and stops), never notifies and writes no
   cache file; only the second one's terrain arrives. */
TEST_F(TerrainLoaderTest, SecondLoadCancelsTheFirst)
{
  CountingDecoder first_decoder(1100, 1030, "Zeplor 5 10 45 47");
  CountingDecoder second_decoder(1100, 1030, "Zeplor 5 10 45 50");

  std::atomic_bool first_started{false}, first_saw_cancel{false};
  first_decoder.before = [&](TerrainTileLoader &loader) {
    first_started = true;
    first_saw_cancel = WaitFor([&] {
      return loader.GetEnvironment().IsCancelled();
    });
  };

  std::unique_ptr<AsyncTerrainOverviewLoader> loader;
  std::vector<std::unique_ptr<RasterTerrain>> installed;
  UI::Notify notify([&] {
    installed.push_back(FinishTerrainLoader(std::move(loader)));
  });

  loader = std::make_unique<AsyncTerrainOverviewLoader>();
  loader->Start(files.cache.c_str(), files.map.c_str(), env, &notify,
                first_decoder.Get());
  ASSERT_TRUE(WaitFor([&] { return first_started.load(); }));

  /* what the main window does on a second load: the old loader goes */
  loader.reset();
  EXPECT_TRUE(first_saw_cancel);
  EXPECT_FALSE(fs::exists(files.cache / "terrain"));

  loader = std::make_unique<AsyncTerrainOverviewLoader>();
  loader->Start(files.cache.c_str(), files.map.c_str(), env, &notify,
                second_decoder.Get());
  ASSERT_TRUE(DispatchUntil([&] { return !installed.empty(); }));

  /* any late event of the first load would be dispatched by now */
  std::this_thread::sleep_for(std::chrono::milliseconds{50});
  DispatchPending();

  ASSERT_EQ(installed.size(), 1u);
  ASSERT_NE(installed.front(), nullptr);
  EXPECT_EQ(NorthDegrees(*installed.front()), "50");
  EXPECT_EQ(first_decoder.runs, 1u);
  EXPECT_EQ(second_decoder.runs, 1u);
  EXPECT_TRUE(fs::exists(files.cache / "terrain"));
}

/* Installing a terrain: threads suspended, the old terrain taken from
   its users before it is deleted, the new one handed out and applied to
   waypoints and airspaces, threads resumed; null removes the terrain. */
TEST(TerrainInstall, Steps)
{
  MapFiles files;
  NullOperationEnvironment env;
  CountingDecoder decoder(300, 200);

  std::unique_ptr<RasterTerrain> slot;
  std::vector<std::string> steps;
  TerrainInstallActions actions;
  actions.suspend_all = [&] { steps.push_back("suspend"); };
  actions.resume_all = [&] { steps.push_back("resume"); };
  actions.unset = [&] {
    steps.push_back(slot != nullptr ? "unset old" : "unset none");
  };
  actions.install = [&](RasterTerrain *t) {
    EXPECT_EQ(t, slot.get());
    steps.push_back(t != nullptr ? "install" : "install none");
  };
  actions.apply = [&](const RasterTerrain &t) {
    EXPECT_EQ(&t, slot.get());
    steps.push_back("apply");
  };

  auto terrain = OpenTerrain(nullptr, files.map.c_str(), env, decoder.Get());
  const RasterTerrain *const first = terrain.get();
  InstallTerrain(slot, std::move(terrain), actions);
  EXPECT_EQ(slot.get(), first);

  InstallTerrain(slot, OpenTerrain(nullptr, files.map.c_str(), env, decoder.Get()),
                 actions);
  InstallTerrain(slot, nullptr, actions);
  EXPECT_EQ(slot, nullptr);

  const std::vector<std::string> expected = {
    "suspend", "unset none", "install", "apply", "resume",
    "suspend", "unset old", "install", "apply", "resume",
    "suspend", "unset old", "install none", "resume",
  };
  EXPECT_EQ(steps, expected);

  /* an action that fails still leaves the threads running */
  steps.clear();
  actions.install = [](RasterTerrain *) { throw std::runtime_error("broken"); };
  EXPECT_THROW(InstallTerrain(slot, nullptr, actions), std::runtime_error);
  EXPECT_EQ(steps, (std::vector<std::string>{"suspend", "unset none", "resume"}));
}

/* The synchronous load of the configured map file: none configured is
   no error, a failure goes to the environment as an error. */
TEST(TerrainInstall, OpenConfiguredMapFile)
{
  struct ErrorEnvironment : NullOperationEnvironment {
    std::vector<std::string> errors;
    void SetErrorMessage(const char *text) noexcept override {
      errors.emplace_back(text);
    }
  } env;

  MapFiles files;
  Profile::Set("MapFile", "");
  EXPECT_EQ(OpenTerrain(files.cache.c_str(), env), nullptr);
  EXPECT_TRUE(env.errors.empty());

  Profile::Set("MapFile", (files.dir.Get() / "missing.zpm").string());
  EXPECT_EQ(OpenTerrain(files.cache.c_str(), env), nullptr);
  ASSERT_EQ(env.errors.size(), 1u);
  EXPECT_EQ(env.errors.front().rfind("Failed to open ZIP archive", 0), 0u);

  /* the real raster member is missing here */
  env.errors.clear();
  Profile::Set("MapFile", files.map.string());
  EXPECT_EQ(OpenTerrain(files.cache.c_str(), env), nullptr);
  EXPECT_EQ(env.errors,
            std::vector<std::string>{"Failed to open 'terrain.jp2' from map file"});
  Profile::Set("MapFile", "");
}
