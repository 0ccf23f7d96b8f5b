#include "support/FakeMapSlots.hpp"
#include "TiffBuilder.hpp"
#include "support/FakeHttpServer.hpp"
#include "Weather/Radar/RadarDownloadGlue.hpp"
#include "MovingMap/MapOverlay.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "support/ScopedCache.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using namespace TiffBuilder;
using GeoBitmap::TileData;

namespace {

constexpr unsigned TILE = 32;
constexpr unsigned ACROSS = 5;

/** 160 km square around 52.5 N 13.4 E, 1 km a pixel, 40 dBZ. */
std::string
MakeComposite()
{
  const Writer w{false};
  std::vector<std::uint32_t> offsets, counts;
  std::string data;
  for (unsigned i = 0; i < ACROSS * ACROSS; ++i) {
    const std::string tile = DeflatedTile(w, TILE * TILE, 40.f);
    offsets.push_back(std::uint32_t(16384 + data.size()));
    counts.push_back(std::uint32_t(tile.size()));
    data += tile;
  }
  const auto centre = OPERA::Project(52.5, 13.4);
  return w.Build({LevelTags(w, TILE * ACROSS, TILE * ACROSS, TILE, offsets,
                            counts, 1000, centre.x - 80000, centre.y + 80000)},
                 data);
}

using DummyOverlay = StubOverlay;

using FakeMap = FakeMapSlots;

struct FakeContext final : RadarContext {
  FakeMap map;
  bool has_map = true;
  RadarView view;
  std::optional<TimePoint> now;
  unsigned warnings = 0;
  /** the PNG signature of every loaded picture */
  std::vector<std::string> loaded;

  OPERA::RadarMapSlots *GetMapSlots() noexcept override {
    return has_map ? &map : nullptr;
  }
  RadarView GetView() noexcept override { return view; }
  std::optional<TimePoint> Now() noexcept override { return now; }

  std::unique_ptr<MapOverlay>
  LoadOverlay(Path path, const TileData &) override {
    loaded.push_back(TestUtil::ReadFile(path.c_str()).substr(0, 8));
    return std::make_unique<DummyOverlay>();
  }

  void ShowStaleWarning() noexcept override { ++warnings; }
};

const RadarContext::TimePoint NOW =
  std::chrono::sys_days{std::chrono::year{2026} / 6 / 1} + 12h + 3min;

constexpr const char *COMPOSITE_PATH =
  "/openradar-24h/2026/06/01/OPERA/COMP/OPERA@20260601T1155@0@DBZH.tiff";

GeoPoint
Point(double lat, double lon) noexcept
{
  return {Angle::Degrees(lon), Angle::Degrees(lat)};
}

struct RadarGlue : ::testing::Test {
  /* a cache of its own: tests run at once must not share the pictures */
  TestUtil::ScopedCache cache{"radar-glue"};
  FakeHttpServer server;
  std::optional<EventQueue> queue;
  std::optional<UI::EventLoop> loop;
  FakeContext context;
  std::optional<RadarDownloadGlue> glue;

  void SetUp() override {
    queue.emplace();
    loop.emplace(*queue);
    InitialiseAsioThread();
    CreateCurlGlobal(asio_thread->GetEventLoop());

    context.now = NOW;
    SetPosition(52.5, 13.4);
    glue.emplace(*global_curl, server.Url("/openradar-24h"), context);
  }

  void TearDown() override {
    glue.reset();
    server.Stop();
    DrainCurl();
    DeinitialiseAsioThread();
    loop.reset();
    queue.reset();
  }

  void SetPosition(double lat, double lon) {
    context.view.location = Point(lat, lon);
    context.view.visible = GeoBounds{Point(lat + 0.5, lon - 0.5),
                                     Point(lat - 0.5, lon + 0.5)};
    context.view.zoom = 9;
  }

  /** Runs the UI thread's events until the glue rests (@p all: until
      there is nothing more to fetch). */
  bool WaitIdle(bool all = true) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (glue->IsBusy() ||
           (all && context.has_map && !glue->GetState().IsIdle(context.map))) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      SDL_Event event;
      while (queue->Poll(event))
        loop->Dispatch(event);
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  std::map<std::string, unsigned> Ranges() const {
    std::map<std::string, unsigned> m;
    for (const auto &r : server.GetRequests())
      ++m[r.Header("Range")];
    return m;
  }
};

} // namespace

TEST_F(RadarGlue, FillsTheSlotsAroundTheAircraftFetchingOnlyWhatIsNeeded)
{
  server.Route(COMPOSITE_PATH, FakeHttpServer::Response::Ranges(MakeComposite()));

  glue->Refresh();
  EXPECT_TRUE(glue->IsEnabled());
  EXPECT_TRUE(glue->IsProgressShown());
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(glue->IsProgressShown());

  /* the tile of the aircraft at the map's zoom + 1 comes first */
  const auto &state = glue->GetState();
  EXPECT_EQ(state.GetReference(), GeoBitmap::GetTile(Point(52.5, 13.4), 10));
  EXPECT_EQ(state.GetSlot(0).tile, state.GetReference());
  EXPECT_EQ(context.map.Count(), 25u);
  ASSERT_EQ(context.loaded.size(), 25u);
  for (const auto &signature : context.loaded)
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");

  /* the header once, then only range requests of source tiles */
  const auto ranges = Ranges();
  EXPECT_EQ(ranges.at("bytes=0-16383"), 1u);
  EXPECT_EQ(ranges.count(""), 0u) << "a request without a range";
  EXPECT_LE(ranges.size(), 1u + ACROSS * ACROSS);

  /* nothing changed: nothing asked */
  const std::size_t before = server.CountRequests();
  glue->Refresh();
  EXPECT_FALSE(glue->IsBusy());
  EXPECT_EQ(server.CountRequests(), before);

  glue->Disable();
  EXPECT_FALSE(glue->IsEnabled());
  EXPECT_EQ(context.map.Count(), 0u);
}

TEST_F(RadarGlue, TilesWithoutEchoAreKeptAndNotFetchedAgain)
{
  server.Route(COMPOSITE_PATH, FakeHttpServer::Response::Ranges(MakeComposite()));
  /* far outside the composite: no source tile covers any map tile */
  SetPosition(40.0, -3.0);

  glue->Refresh();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(context.map.Count(), 0u);
  EXPECT_TRUE(context.loaded.empty());
  for (unsigned i = 0; i < OPERA::RADAR_SLOTS; ++i)
    EXPECT_TRUE(glue->GetState().GetSlot(i).occupied) << i;
  /* only the header was asked, once */
  EXPECT_EQ(server.CountRequests(), 1u);

  glue->Refresh();
  EXPECT_FALSE(glue->IsBusy());
  EXPECT_EQ(server.CountRequests(), 1u);
}

TEST_F(RadarGlue, FailuresPauseAndTheStaleWarningComesOnce)
{
  server.Route(COMPOSITE_PATH, FakeHttpServer::Response::Ranges(MakeComposite()));
  glue->Refresh();
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(context.map.Count(), 25u);

  /* 25 minutes later the store has nothing: the old picture goes, and
     the first failed attempt tells the user */
  context.now = NOW + 25min;
  glue->OnAgeTimer();
  EXPECT_EQ(context.map.Count(), 0u);
  ASSERT_TRUE(WaitIdle(false));
  EXPECT_EQ(glue->GetState().GetFailures(), 1u);
  EXPECT_EQ(context.warnings, 1u);
  EXPECT_FALSE(glue->IsProgressShown());

  /* a failure starts nothing by itself; each map move tries once more */
  for (unsigned i = 1; i < 25; ++i) {
    glue->Refresh();
    ASSERT_TRUE(glue->IsBusy()) << i;
    ASSERT_TRUE(WaitIdle(false));
  }
  EXPECT_EQ(glue->GetState().GetFailures(), 25u);

  /* paused: a map move asks nothing until the next age check */
  const std::size_t before = server.CountRequests();
  glue->Refresh();
  EXPECT_FALSE(glue->IsBusy());
  EXPECT_EQ(server.CountRequests(), before);

  glue->OnAgeTimer();
  EXPECT_TRUE(glue->IsBusy());
  ASSERT_TRUE(WaitIdle(false));
  EXPECT_GT(server.CountRequests(), before);
  /* nothing was removed again: no second warning */
  EXPECT_EQ(context.warnings, 1u);
}

TEST_F(RadarGlue, NothingStartsWithoutMapClockOrAfterShutdown)
{
  server.Route(COMPOSITE_PATH, FakeHttpServer::Response::Ranges(MakeComposite()));

  context.has_map = false;
  glue->Refresh();
  EXPECT_FALSE(glue->IsEnabled());
  context.has_map = true;

  context.now.reset();
  glue->Refresh();
  EXPECT_TRUE(glue->IsEnabled());
  EXPECT_FALSE(glue->IsBusy());
  context.now = NOW;

  EXPECT_FALSE(glue->Start("http://127.0.0.1:1/x", {10, 1, 1}, {10, 1, 1},
                           NOW, OPERA::RADAR_SLOTS));

  glue->Shutdown();
  glue->Refresh();
  EXPECT_FALSE(glue->IsBusy());
  EXPECT_EQ(server.CountRequests(), 0u);
}
