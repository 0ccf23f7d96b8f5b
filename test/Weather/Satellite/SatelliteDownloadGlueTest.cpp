#include "support/FakeMapSlots.hpp"
#include "SatelliteTestUtil.hpp"
#include "support/FakeHttpServer.hpp"
#include "Weather/Satellite/SatelliteDownloadGlue.hpp"
#include "Weather/Satellite/SatelliteOverlay.hpp"
#include "MovingMap/MapOverlay.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace std::chrono_literals;
using namespace SatelliteTest;
using GeoBitmap::TileData;
using Response = FakeHttpServer::Response;

namespace {

using LabelOverlay = StubOverlay;

using FakeMap = FakeMapSlots;

struct FakeContext final : SatelliteContext {
  FakeMap map;
  SatelliteView view;
  std::optional<TimePoint> now;
  SteadyTime steady = std::chrono::steady_clock::now();
  std::vector<std::pair<std::string, std::string>> messages;
  /** the middle pixel of every picture drawn, grey or red */
  std::vector<unsigned> drawn;

  OPERA::RadarMapSlots *GetMapSlots() noexcept override { return &map; }
  SatelliteView GetView() noexcept override { return view; }
  std::optional<TimePoint> Now() noexcept override { return now; }
  SteadyTime SteadyNow() noexcept override { return steady; }

  std::unique_ptr<MapOverlay>
  MakeOverlay(const UncompressedImage &image, const TileData &,
              std::string label) override {
    const unsigned bpp = UncompressedImage::GetBytesPerPixel(image.GetFormat());
    drawn.push_back(image.GetData()[64 * image.GetPitch() + 64 * bpp]);
    return std::make_unique<LabelOverlay>(std::move(label));
  }

  void ShowStatusMessage(const char *text, const char *data) noexcept override {
    messages.emplace_back(text, data != nullptr ? data : "");
  }
};

EUMETView::TimePoint
At(int h, int m)
{
  return std::chrono::sys_days{std::chrono::year{2026} / 6 / 1} +
    std::chrono::hours{h} + std::chrono::minutes{m};
}

/** "2026-06-01THH:MM:00Z" */
std::string
TimeText(int h, int m)
{
  char buffer[32];
  snprintf(buffer, sizeof(buffer), "2026-06-01T%02d:%02d:00Z", h, m);
  return buffer;
}

struct SatelliteGlue : ::testing::Test {
  ScopedCache cache;
  FakeHttpServer server;
  std::optional<EventQueue> queue;
  std::optional<UI::EventLoop> loop;
  FakeContext context;
  std::optional<SatelliteDownloadGlue> glue;

  /** what the server answers per TIME; unknown times are missing */
  std::mutex mutex;
  std::map<std::string, std::string> frames;

  void SetUp() override {
    queue.emplace();
    loop.emplace(*queue);
    InitialiseAsioThread();
    CreateCurlGlobal(asio_thread->GetEventLoop());

    server.Route("/geoserver/wms", [this](const FakeHttpServer::Request &r) {
      const std::string time = QueryValue(r.target, "TIME");
      const std::lock_guard lock{mutex};
      Response response;
      if (auto i = frames.find(time); i != frames.end())
        response.body = i->second;
      else
        response.body = MissingFrameXML(time);
      return response;
    });

    context.now = At(10, 47);
    context.view.location = GeoPoint{Angle::Degrees(13.4), Angle::Degrees(52.5)};
    context.view.visible = GeoBounds{
      GeoPoint{Angle::Degrees(12.4), Angle::Degrees(53)},
      GeoPoint{Angle::Degrees(14.4), Angle::Degrees(52)}};
    glue.emplace(*global_curl, server.Url("/geoserver/wms"), context);
  }

  void TearDown() override {
    glue.reset();
    server.Stop();
    DrainCurl();
    DeinitialiseAsioThread();
    loop.reset();
    queue.reset();
  }

  void Serve(int h, int m, std::string png) {
    const std::lock_guard lock{mutex};
    frames[TimeText(h, m)] = std::move(png);
  }

  /** Runs the UI thread's events until no job runs. */
  bool WaitIdle() {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (glue->IsBusy()) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      SDL_Event event;
      while (queue->Poll(event))
        loop->Dispatch(event);
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  std::vector<std::string> Times() const {
    std::vector<std::string> v;
    for (const auto &r : server.GetRequests())
      v.push_back(QueryValue(r.target, "TIME"));
    return v;
  }
};

} // namespace

TEST_F(SatelliteGlue, FillsTheSlotsAroundTheAircraft)
{
  Serve(10, 40, RampPNG());

  glue->Show(1);
  EXPECT_EQ(glue->GetSelectedLayer(), 1);
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(glue->IsComplete());
  EXPECT_EQ(context.map.Count(), 25u);
  EXPECT_EQ(server.CountRequests(), 25u);
  EXPECT_EQ(glue->IsPollingFast(), false);

  /* the aircraft's tile first, at the zoom of the visible area */
  const TileData first = GeoBitmap::GetTile(*context.view.location,
                                            EUMETView::ChooseZoom(context.view.visible));
  EXPECT_EQ(glue->GetSlot(0).tile, first);
  const auto request = server.GetRequests().front().target;
  EXPECT_EQ(QueryValue(request, "LAYERS"), "mtg_fd%3Avis06_hrfi");
  EXPECT_EQ(QueryValue(request, "TIME"), "2026-06-01T10:40:00Z");
  EXPECT_EQ(QueryValue(request, "WIDTH"), "128");
  EXPECT_STREQ(context.map.Get(0)->GetLabel(),
               "Visible 0.6 µm (MTG) 10:40Z — Contains modified EUMETSAT "
               "Meteosat data 2026");

  /* the frame's range is the ramp's 2nd to 98th percentile */
  const SatelliteRange range = glue->GetDisplayRange();
  EXPECT_EQ(range, (SatelliteRange{42, 165}));
  EXPECT_TRUE(context.messages.empty());
  /* each tile once, then all again with the frame's first range */
  EXPECT_EQ(context.drawn.size(), 50u);

  /* nothing changed: nothing asked */
  glue->Show(1);
  EXPECT_FALSE(glue->IsBusy());
  EXPECT_EQ(server.CountRequests(), 25u);

  glue->Hide();
  EXPECT_EQ(glue->GetSelectedLayer(), -1);
  EXPECT_EQ(context.map.Count(), 0u);
  EXPECT_EQ(glue->IsPollingFast(), std::nullopt);
}

TEST_F(SatelliteGlue, MissingFramesStepBackToTheLimit)
{
  /* 10:40 and 10:30 are not out yet */
  Serve(10, 20, RampPNG());
  glue->Show(1);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(glue->GetStepBack(), 2u);
  EXPECT_EQ(glue->GetFrameTime(), At(10, 20));
  EXPECT_EQ(context.map.Count(), 25u);
  const auto times = Times();
  ASSERT_GE(times.size(), 3u);
  EXPECT_EQ(times[0], TimeText(10, 40));
  EXPECT_EQ(times[1], TimeText(10, 30));
  EXPECT_EQ(times[2], TimeText(10, 20));
}

TEST_F(SatelliteGlue, NoFrameAtAllCountsAsAFailureAfterFiveSteps)
{
  glue->Show(1);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(glue->GetStepBack(), 5u);
  EXPECT_EQ(glue->GetFailures(), 1u);
  EXPECT_EQ(Times(), (std::vector<std::string>{
        TimeText(10, 40), TimeText(10, 30), TimeText(10, 20),
        TimeText(10, 10), TimeText(10, 0), TimeText(9, 50)}));
  EXPECT_EQ(context.map.Count(), 0u);
}

TEST_F(SatelliteGlue, LayerSevenDrawsTheInfraredLayer)
{
  Serve(10, 40, RampPNG());
  glue->Show(7);
  EXPECT_EQ(glue->GetSelectedLayer(), 2);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(QueryValue(server.GetRequests().front().target, "LAYERS"),
            "mtg_fd%3Air105_hrfi");
  ASSERT_NE(context.map.Get(0), nullptr);
  EXPECT_TRUE(std::string{context.map.Get(0)->GetLabel()}
              .starts_with("Infrared 10.5 µm (MTG) 10:40Z"));
}

TEST_F(SatelliteGlue, NoImageryIsToldOnce)
{
  Serve(10, 40, TransparentPNG());
  glue->Show(1);
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(glue->IsComplete());
  ASSERT_EQ(context.messages.size(), 1u);
  EXPECT_EQ(context.messages[0].first, "No satellite imagery here right now");
  EXPECT_EQ(context.messages[0].second, "Visible 0.6 µm (MTG)");
  EXPECT_EQ(glue->GetWarnedLayer(), 1);

  /* the next ticks say nothing again */
  glue->OnTimer();
  glue->Show(1);
  EXPECT_EQ(context.messages.size(), 1u);
}

TEST_F(SatelliteGlue, WithoutAFixNothingIsFetched)
{
  context.view.location.reset();
  glue->Show(0);
  EXPECT_FALSE(glue->IsBusy());
  EXPECT_EQ(glue->IsPollingFast(), true);
  EXPECT_EQ(server.CountRequests(), 0u);

  /* a negative index does nothing */
  glue->Hide();
  glue->Show(-1);
  EXPECT_EQ(glue->GetSelectedLayer(), -1);
  EXPECT_EQ(glue->IsPollingFast(), std::nullopt);
}

TEST_F(SatelliteGlue, OldFramesAgeOut)
{
  Serve(10, 40, RampPNG());
  glue->Show(1);
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(context.map.Count(), 25u);

  /* 50 minutes after the frame it still shows */
  context.now = At(11, 30);
  Serve(11, 30, RampPNG());
  /* keep the timer from asking the next frame meanwhile */
  context.view.location.reset();
  glue->OnTimer();
  EXPECT_EQ(context.map.Count(), 25u);

  context.now = At(11, 31);
  glue->OnTimer();
  EXPECT_EQ(context.map.Count(), 0u);
  EXPECT_TRUE(glue->GetWanted().empty());

  /* with a fix again the new frame comes */
  context.view.location = GeoPoint{Angle::Degrees(13.4), Angle::Degrees(52.5)};
  glue->Show(1);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(glue->GetFrameTime(), At(11, 30));
  EXPECT_EQ(context.map.Count(), 25u);
}

TEST_F(SatelliteGlue, ServerErrorsMoveTheTileBackAndPause)
{
  server.Route("/geoserver/wms", Response{.status = 500, .body = "oops"});
  glue->Show(1);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(glue->GetFailures(), 1u);
  const auto &wanted = glue->GetWanted();
  ASSERT_EQ(wanted.size(), 25u);
  EXPECT_EQ(wanted.back(), GeoBitmap::GetTile(*context.view.location,
                                              EUMETView::ChooseZoom(context.view.visible)));

  /* each map move tries the next tile once */
  for (unsigned i = 1; i < 25; ++i) {
    glue->Show(1);
    ASSERT_TRUE(WaitIdle());
  }
  EXPECT_EQ(glue->GetFailures(), 25u);
  glue->Show(1);
  EXPECT_FALSE(glue->IsBusy());
  EXPECT_EQ(glue->IsPollingFast(), false);
  EXPECT_EQ(server.CountRequests(), 25u);

  /* the timer tries again */
  glue->OnTimer();
  EXPECT_TRUE(glue->IsBusy());
  ASSERT_TRUE(WaitIdle());
}

TEST_F(SatelliteGlue, TheProgramFunctionsAndThePageHold)
{
  Serve(10, 40, RampPNG());
  EXPECT_EQ(GetActiveSatelliteLayer(), -1);
  ShowSatelliteFrame(1);
  EXPECT_FALSE(glue->IsBusy());

  SatelliteDownloadGlue::Set(&*glue);
  ShowSatelliteFrame(4);
  EXPECT_EQ(GetActiveSatelliteLayer(), 4);
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(IsSatelliteLayerWithoutData(4));

  /* a satellite page keeps it */
  glue->SetPageHolds(true);
  ClearMapOverlay();
  EXPECT_EQ(GetActiveSatelliteLayer(), 4);
  EXPECT_GT(context.map.Count(), 0u);

  glue->SetPageHolds(false);
  ClearMapOverlay();
  EXPECT_EQ(GetActiveSatelliteLayer(), -1);
  EXPECT_EQ(context.map.Count(), 0u);

  glue.reset();
  EXPECT_EQ(SatelliteDownloadGlue::Get(), nullptr);
  EXPECT_EQ(GetActiveSatelliteLayer(), -1);
}

TEST_F(SatelliteGlue, NothingStartsAfterShutdown)
{
  Serve(10, 40, RampPNG());
  EXPECT_FALSE(glue->Start(1, {}, At(10, 40)));
  EXPECT_FALSE(glue->Start(1, {8, 1, 1}, {}));
  glue->Shutdown();
  glue->Show(1);
  EXPECT_FALSE(glue->IsBusy());
  EXPECT_EQ(server.CountRequests(), 0u);
}
