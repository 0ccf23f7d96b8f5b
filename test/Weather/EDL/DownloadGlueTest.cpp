#include "Weather/EDL/DownloadGlue.hpp"
#include "MbTilesFixture.hpp"
#include "support/FakeHttpServer.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr const char *PATH = "/mbtiles/extract_mbtiles_from_date.php";

struct Recorder final : EDL::DownloadListener {
  std::vector<EDL::DownloadResult> results;

  void OnDownloadComplete(const EDL::DownloadResult &r) override {
    results.push_back(r);
  }
};

/** Holds the server's answers until opened. */
class Gate {
  std::mutex mutex;
  std::condition_variable cond;
  bool open = false;

public:
  void Wait() {
    std::unique_lock lock{mutex};
    cond.wait_for(lock, 20s, [this]{ return open; });
  }

  void Open() {
    {
      const std::lock_guard lock{mutex};
      open = true;
    }
    cond.notify_all();
  }
};

struct EdlDownloadGlue : ::testing::Test {
  TestUtil::TempDir dir{"edl-glue"};
  /* outlives the test body: a request still held by the server waits on
     it until TearDown opens it */
  Gate gate;
  FakeHttpServer server;
  std::string mbtiles;
  std::optional<EventQueue> queue;
  std::optional<UI::EventLoop> loop;
  std::optional<EDL::DownloadGlue> glue;
  Recorder recorder;

  void SetUp() override {
    SetSingleDataPath(Path{dir.Get().c_str()});
    queue.emplace();
    loop.emplace(*queue);
    InitialiseAsioThread();
    CreateCurlGlobal(asio_thread->GetEventLoop());

    const auto fixture = dir.Get() / "fixture.mbtiles";
    EdlFixture::WriteMbTiles(fixture, {{0, 0, 0, EdlFixture::SolidTile(4, {0, 0, 0, 255})}}, 0, 0);
    mbtiles = TestUtil::ReadFile(fixture);

    glue.emplace(*global_curl, server.Url(PATH));
    glue->AddListener(recorder);
  }

  void TearDown() override {
    gate.Open();
    glue.reset();
    server.Stop();
    DrainCurl();
    DeinitialiseAsioThread();
    loop.reset();
    queue.reset();
  }

  void Serve(std::function<FakeHttpServer::Response(const FakeHttpServer::Request &)> f) {
    server.Route(PATH, std::move(f));
  }

  void ServeFiles() {
    Serve([this](const FakeHttpServer::Request &) {
      return FakeHttpServer::Response{.body = mbtiles};
    });
  }

  /** Runs the UI thread's events until @p n results came. */
  bool WaitResults(std::size_t n) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (recorder.results.size() < n) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      SDL_Event event;
      while (queue->Poll(event))
        loop->Dispatch(event);
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  std::filesystem::path CacheFile(const char *name) const {
    return dir.Get() / "weather" / "edl" / "mbtiles" / name;
  }

  static constexpr BrokenDateTime T10{2024, 5, 1, 10, 0, 0};
};

TEST_F(EdlDownloadGlue, CachedFileAsksNothing)
{
  ServeFiles();
  EDL::GetCacheFolder();
  TestUtil::WriteFile(CacheFile("20240501_100000_70000.mbtiles"), mbtiles);

  EXPECT_TRUE(glue->RequestOverlay(BrokenDateTime{2024, 5, 1, 10, 25, 0}, 70000));
  ASSERT_TRUE(WaitResults(1));
  const auto &r = recorder.results[0];
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(r.failed, 0);
  ASSERT_TRUE(r.path);
  EXPECT_EQ(std::filesystem::path{r.path->c_str()}, CacheFile("20240501_100000_70000.mbtiles"));
  EXPECT_EQ(server.CountRequests(), 0u);
}

TEST_F(EdlDownloadGlue, DownloadsTheHourOfTheRequest)
{
  ServeFiles();
  EXPECT_TRUE(glue->RequestOverlay(BrokenDateTime{2024, 5, 1, 10, 25, 0}, 60000));
  ASSERT_TRUE(WaitResults(1));

  EXPECT_EQ(server.LastRequest().target,
            std::string{PATH} + "?fdate=2024-05-01+10:00:00&isobare=60000");
  const auto &r = recorder.results[0];
  EXPECT_EQ(r.failed, 0);
  ASSERT_TRUE(r.path);
  EXPECT_EQ(TestUtil::ReadFile(r.path->c_str()), mbtiles);
  EXPECT_EQ(glue->GetMode(), EDL::DownloadGlue::IDLE);
}

TEST_F(EdlDownloadGlue, RequestsWhileBusyRunOnlyTheLast)
{
  Serve([&](const FakeHttpServer::Request &) {
    gate.Wait();
    return FakeHttpServer::Response{.body = mbtiles};
  });

  EXPECT_TRUE(glue->RequestOverlay(T10, 50000));
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_FALSE(glue->RequestOverlay(T10, 60000));
  EXPECT_FALSE(glue->RequestOverlay(T10, 80000));
  EXPECT_TRUE(glue->IsQueued());
  gate.Open();

  ASSERT_TRUE(WaitResults(2));
  const auto requests = server.GetRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].target.find("isobare=50000"), std::string::npos);
  EXPECT_NE(requests[1].target.find("isobare=80000"), std::string::npos);
  ASSERT_TRUE(recorder.results[1].path);
  EXPECT_TRUE(std::string{recorder.results[1].path->c_str()}.ends_with("_80000.mbtiles"));
  EXPECT_FALSE(glue->IsQueued());
}

TEST_F(EdlDownloadGlue, ARequestForTheRunningFileAddsNothing)
{
  Serve([&](const FakeHttpServer::Request &) {
    gate.Wait();
    return FakeHttpServer::Response{.body = mbtiles};
  });

  EXPECT_TRUE(glue->RequestOverlay(T10, 50000));
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_FALSE(glue->RequestOverlay(T10, 60000));
  /* back to the running one: the wish for 600 hPa is gone */
  EXPECT_FALSE(glue->RequestOverlay(BrokenDateTime{2024, 5, 1, 10, 40, 0}, 50000));
  EXPECT_FALSE(glue->IsQueued());
  gate.Open();

  ASSERT_TRUE(WaitResults(1));
  SDL_Event event;
  while (queue->Poll(event))
    loop->Dispatch(event);
  EXPECT_EQ(recorder.results.size(), 1u);
  EXPECT_EQ(server.CountRequests(), 1u);
  EXPECT_FALSE(glue->IsBusy());
}

TEST_F(EdlDownloadGlue, PrecacheFetchesTheWholeDay)
{
  ServeFiles();
  EDL::GetCacheFolder();
  /* a file already there is not fetched again */
  TestUtil::WriteFile(CacheFile("20240501_000000_50000.mbtiles"), mbtiles);

  glue->PrecacheDay(BrokenDateTime{2024, 5, 1, 17, 3, 0});
  EXPECT_EQ(glue->GetMode(), EDL::DownloadGlue::PRECACHE);
  ASSERT_TRUE(WaitResults(1));

  const auto &r = recorder.results[0];
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.failed, 0);
  EXPECT_EQ(r.count, 120u);
  EXPECT_EQ(server.CountRequests(), 119u);
  const auto days = EDL::ListCachedDays();
  ASSERT_EQ(days.size(), 1u);
  EXPECT_TRUE(days[0].IsComplete());
}

TEST_F(EdlDownloadGlue, PrecacheStopsAtItsFirstFailure)
{
  std::atomic<unsigned> n{0};
  Serve([&](const FakeHttpServer::Request &) {
    if (++n == 3)
      return FakeHttpServer::Response{.status = 500, .body = "busy"};
    return FakeHttpServer::Response{.body = mbtiles};
  });

  glue->PrecacheDay(T10);
  ASSERT_TRUE(WaitResults(1));
  const auto &r = recorder.results[0];
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.failed, 1);
  EXPECT_TRUE(r.error);
  EXPECT_EQ(server.CountRequests(), 3u);
  const auto days = EDL::ListCachedDays();
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].count, 2u);
}

TEST_F(EdlDownloadGlue, OverlayRequestDuringPrecacheWaitsForIt)
{
  Serve([&](const FakeHttpServer::Request &) {
    gate.Wait();
    return FakeHttpServer::Response{.body = mbtiles};
  });

  glue->PrecacheDay(T10);
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_FALSE(glue->RequestOverlay(BrokenDateTime{2024, 5, 2, 8, 0, 0}, 70000));
  /* the precache stays a precache */
  EXPECT_EQ(glue->GetMode(), EDL::DownloadGlue::PRECACHE);
  /* and a second precache meanwhile is refused */
  glue->PrecacheDay(BrokenDateTime{2024, 5, 3, 8, 0, 0});
  gate.Open();

  ASSERT_TRUE(WaitResults(2));
  EXPECT_EQ(recorder.results[0].kind, 1);
  EXPECT_EQ(recorder.results[0].failed, 0);
  EXPECT_EQ(recorder.results[0].count, 120u);
  EXPECT_EQ(recorder.results[1].kind, 0);
  ASSERT_TRUE(recorder.results[1].path);
  EXPECT_TRUE(std::string{recorder.results[1].path->c_str()}.ends_with("20240502_080000_70000.mbtiles"));
  EXPECT_EQ(server.CountRequests(), 121u);
}

TEST_F(EdlDownloadGlue, AnErrorPageIsNotCached)
{
  Serve([](const FakeHttpServer::Request &) {
    return FakeHttpServer::Response{.body = "<html>maintenance</html>"};
  });

  glue->RequestOverlay(T10, 70000);
  ASSERT_TRUE(WaitResults(1));
  EXPECT_EQ(recorder.results[0].failed, 1);
  EXPECT_FALSE(recorder.results[0].path);
  EXPECT_FALSE(std::filesystem::exists(CacheFile("20240501_100000_70000.mbtiles")));
}

TEST_F(EdlDownloadGlue, ShutdownReportsNothing)
{
  Serve([&](const FakeHttpServer::Request &) {
    gate.Wait();
    return FakeHttpServer::Response{.body = mbtiles};
  });

  glue->RequestOverlay(T10, 70000);
  ASSERT_TRUE(server.WaitForRequests(1));
  glue->RequestOverlay(T10, 80000);
  glue->Shutdown();
  gate.Open();
  EXPECT_FALSE(glue->RequestOverlay(T10, 90000));
  SDL_Event event;
  while (queue->Poll(event))
    loop->Dispatch(event);
  EXPECT_TRUE(recorder.results.empty());
  EXPECT_FALSE(glue->IsBusy());
}

TEST_F(EdlDownloadGlue, ListenersMayRemoveThemselvesAndAddOthers)
{
  struct SelfRemover final : EDL::DownloadListener {
    EDL::DownloadGlue &glue;
    EDL::DownloadListener &other;
    unsigned calls = 0;
    SelfRemover(EDL::DownloadGlue &g, EDL::DownloadListener &o) :glue(g), other(o) {}
    void OnDownloadComplete(const EDL::DownloadResult &) override {
      ++calls;
      glue.RemoveListener(*this);
      glue.AddListener(other);
    }
  };

  Recorder late;
  SelfRemover remover{*glue, late};
  glue->AddListener(remover);

  EDL::DownloadResult r;
  r.ignore = true;
  glue->NotifyListeners(r);
  EXPECT_EQ(remover.calls, 1u);
  EXPECT_EQ(recorder.results.size(), 1u);
  /* added during the dispatch: called in it */
  EXPECT_EQ(late.results.size(), 1u);

  glue->NotifyListeners(r);
  EXPECT_EQ(remover.calls, 1u);
  EXPECT_EQ(recorder.results.size(), 2u);
  EXPECT_EQ(late.results.size(), 2u);
  glue->RemoveListener(late);
}

} // namespace
