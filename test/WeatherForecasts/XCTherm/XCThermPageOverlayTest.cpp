#include "WeatherForecasts/XCTherm/XCThermPageOverlay.hpp"
#include "XCThermServiceFixture.hpp"
#include "WeatherForecasts/XCTherm/XCThermDownloadGlue.hpp"
#include "WeatherForecasts/XCTherm/XCThermGeoJSON.hpp"
#include "Weather/Selection.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>

using namespace NetTest;
using TestUtil::TempDir;

TEST(XCThermPageOverlay, NearestCachedHour)
{
  struct Case {
    std::vector<unsigned> cached;
    unsigned hour, minute;
    int expected;
  } cases[] = {
    {{9, 11, 23}, 10, 50, 11},
    {{3, 9}, 10, 10, 9},        // nothing ahead within 12 hours
    {{}, 10, 10, -1},
    {{14}, 14, 44, 14},
    {{13, 15}, 13, 45, 15},     // rounded to 14: 15 is one ahead
    {{2}, 23, 50, 2},           // across midnight
    {{12, 16}, 14, 0, 16},      // ahead wins over an equally near hour behind
    {{2, 13}, 14, 0, 2},        // 12 hours ahead is still ahead
    {{3}, 14, 0, 3},            // 13 ahead: behind by 11
  };
  for (const auto &c : cases)
    EXPECT_EQ(XCTherm::PickNearestHour(c.cached, c.hour, c.minute), c.expected)
      << c.hour << ":" << c.minute;

  EXPECT_EQ(XCTherm::RoundHour(13, 44), 13u);
  EXPECT_EQ(XCTherm::RoundHour(13, 45), 14u);
  EXPECT_EQ(XCTherm::RoundHour(23, 59), 0u);
}

namespace {

constexpr const char *PASSWORD = "s3cret-page";

/* icon-ch layers 0..2 */
constexpr const char *P1500 = "vertical_wind_1500amsl";
constexpr const char *P2000 = "vertical_wind_2000amsl";
constexpr const char *P3000 = "vertical_wind_3000amsl";

using XCThermTest::MakeIndex;
using XCThermTest::SliceForHour;

struct XCThermPage : XCThermTest::ServiceFixture {
  unsigned saves = 0;

  Hook<void()>::Scoped save_hook{
    WeatherMapOverlay::save_pages, [this]{ ++saves; }};

  XCThermPage() : ServiceFixture("xctherm-page", PASSWORD, "tok-page") {
    SetClock(14, 20);
    blackboard.SetBasic().gps_altitude_available.Clear();
    blackboard.SetBasic().pressure_altitude_available.Clear();
  }

  void SetClock(unsigned hour, unsigned minute) {
    auto &basic = blackboard.SetBasic();
    basic.time_available.Update(1);
    basic.date_time_utc = BrokenDateTime(2026, 6, 1, hour, minute, 0);
  }

  void SetAltitude(double altitude) {
    auto &basic = blackboard.SetBasic();
    basic.gps_altitude = altitude;
    basic.gps_altitude_available.Update(1);
  }

  void Cache(const char *parameter, unsigned hour) {
    XCThermAPI::SliceMeta meta;
    meta.run_date = "20260601";
    meta.run_hour = "06";
    meta.step = int((hour + 24 - 6) % 24);
    meta.downloaded_at = 1780300000;
    api->StoreSlice(parameter, hour, meta, SliceForHour(hour));
  }

  const XCThermGeoJSONOverlay *Shown() const {
    return dynamic_cast<const XCThermGeoJSONOverlay *>(map_overlay.get());
  }

  /** The lower value of the band shown over 7.5 E 46.5 N: the hour of
      its slice. */
  int ShownValue() const {
    const auto *overlay = Shown();
    char info[256];
    if (overlay == nullptr ||
        !overlay->GetInfoAt(GeoPoint::FromDegrees(7.5, 46.5), info, sizeof(info)))
      return -1;
    return int(std::atof(info));
  }

  /** Runs the loop until the run is off it, then the completion pass. */
  bool Finish() {
    const bool idle = RunUntil([this]{ return !glue->IsPending(); }, 20s);
    glue->OnComplete();
    return idle;
  }

  unsigned SliceRequests(const char *parameter) const {
    unsigned n = 0;
    for (const auto &r : tiles.GetRequests())
      n += r.target.ends_with(std::string(parameter) + ".geojson");
    return n;
  }
};

} // namespace

TEST_F(XCThermPage, EmptyCacheFetchesTheSettingsLayerAndShowsThePresentHour)
{
  TestUtil::LogWatch log;
  XCTherm::LoadStateFromPage(page);
  XCTherm::ActivatePageOverlay();
  EXPECT_EQ(Shown(), nullptr) << "nothing cached yet";

  /* the index, then the run of the settings layer */
  ASSERT_TRUE(Finish());
  EXPECT_TRUE(api->IsIndexReady());
  EXPECT_EQ(log.Count("xctherm: auto-fetching active layer vertical_wind_3000amsl"), 1u);
  ASSERT_TRUE(glue->IsBusy());
  ASSERT_TRUE(Finish());

  /* span 1 at 14:20: 13, 14 and 15 */
  EXPECT_EQ(api->ListCachedHours(P3000), (std::vector<unsigned>{13, 14, 15}));
  EXPECT_EQ(SliceRequests(P3000), 3u);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_TRUE(Shown()->Shows(P3000, 14));
  EXPECT_EQ(ShownValue(), 14);

  /* the layer has cached hours now: no second fetch */
  XCTherm::DeactivateOverlay();
  XCTherm::ActivatePageOverlay();
  EXPECT_FALSE(glue->IsBusy());
  EXPECT_EQ(SliceRequests(P3000), 3u);

  EXPECT_EQ(log.Count(PASSWORD), 0u);
  EXPECT_EQ(log.Count("tok-page"), 0u);
}

TEST_F(XCThermPage, AFetchThatCannotStartIsTriedAgain)
{
  computer.weather.xctherm.span = 0;
  XCTherm::ActivatePageOverlay();
  ASSERT_TRUE(Finish());
  EXPECT_FALSE(glue->IsBusy()) << "span 0 starts nothing";

  computer.weather.xctherm.span = 1;
  XCTherm::ActivatePageOverlay();
  EXPECT_TRUE(glue->IsBusy()) << "the remembered layer was forgotten";
  ASSERT_TRUE(Finish());
  EXPECT_EQ(SliceRequests(P3000), 3u);
}

TEST_F(XCThermPage, ShowsTheNearestCachedHourAndRemovesWhatIsMissing)
{
  for (unsigned h : {9u, 11u, 23u})
    Cache(P3000, h);

  SetClock(10, 50);
  EXPECT_TRUE(XCTherm::ShowSettingsLayer());
  EXPECT_EQ(ShownValue(), 11);

  SetClock(10, 10);
  api->DeleteParameter(P3000);
  Cache(P3000, 3);
  Cache(P3000, 9);
  EXPECT_TRUE(XCTherm::ShowNearestHour(2));
  EXPECT_EQ(ShownValue(), 9);

  /* a page fixed to an hour that is not cached: the overlay goes */
  TestUtil::LogWatch log;
  page.xctherm_time = 12;
  XCTherm::LoadStateFromPage(page);
  XCTherm::RefreshPageOverlay();
  EXPECT_EQ(Shown(), nullptr);

  EXPECT_FALSE(XCTherm::ShowLayerHour(2, 12));
  EXPECT_EQ(log.Count("xctherm: cache miss vertical_wind_3000amsl@12h"), 1u);
  EXPECT_FALSE(XCTherm::ShowLayerHour(10, 9)) << "outside the table";

  /* the settings layer has nothing: the first cached layer shows */
  api->DeleteParameter(P3000);
  Cache(P2000, 10);
  EXPECT_TRUE(XCTherm::ShowSettingsLayer());
  EXPECT_TRUE(Shown()->Shows(P2000, 10));
}

TEST_F(XCThermPage, ReturningToAPageShowsTheStashWithoutReadingTheCache)
{
  Cache(P3000, 14);
  ASSERT_TRUE(XCTherm::ShowLayerHour(2, 14));
  EXPECT_EQ(ShownValue(), 14);

  XCTherm::DeactivateOverlay();
  EXPECT_EQ(Shown(), nullptr);

  /* the cache now holds another slice for 14: the stash still wins */
  XCThermAPI::SliceMeta meta{"20260601", "06", 8, 1780300000};
  api->StoreSlice(P3000, 14, meta, SliceForHour(5));
  ASSERT_TRUE(XCTherm::ShowLayerHour(2, 14));
  EXPECT_EQ(ShownValue(), 14);

  /* the stash was used up: the next removal and return read the cache */
  XCTherm::DeactivateOverlay();
  XCTherm::ClearStashFor(P2000);
  ASSERT_TRUE(XCTherm::ShowLayerHour(2, 14));
  EXPECT_EQ(ShownValue(), 14) << "stashed again by the removal";
  XCTherm::DeactivateOverlay();
  XCTherm::ClearStashFor(P3000);
  ASSERT_TRUE(XCTherm::ShowLayerHour(2, 14));
  EXPECT_EQ(ShownValue(), 5);

  /* another kind's overlay is left alone */
  struct Other final : MapOverlay {
    const char *GetLabel() const noexcept override { return "other"; }
    bool IsInside(GeoPoint) const noexcept override { return true; }
    void Draw(Canvas &, const WindowProjection &) override {}
  };
  map_overlay = std::make_unique<Other>();
  XCTherm::DeactivateOverlay();
  ASSERT_NE(map_overlay, nullptr);
  EXPECT_STREQ(map_overlay->GetLabel(), "other");
  EXPECT_FALSE(XCTherm::OverlayShows(P3000, 14));
}

TEST_F(XCThermPage, AutomaticLayerFollowsTheAltitude)
{
  /* with the index every altitude layer is available */
  glue->FetchIndex({});
  ASSERT_TRUE(Finish());
  ASSERT_TRUE(api->IsIndexReady());

  struct Case {
    double altitude;
    int layer;
  } cases[] = {
    {1200, 0}, {1749, 0}, {1800, 1}, {2600, 2}, {9000, 7},
  };
  for (const auto &c : cases) {
    SetAltitude(c.altitude);
    EXPECT_EQ(XCTherm::GetPageLayer(page), c.layer) << c.altitude;
  }

  page.xctherm_layer = 12;
  SetAltitude(1200);
  EXPECT_EQ(XCTherm::GetPageLayer(page), 0) << "12 on ten layers is automatic";
  page.xctherm_layer = 4;
  EXPECT_EQ(XCTherm::GetPageLayer(page), 4);

  page.xctherm_layer = -1;
  blackboard.SetBasic().gps_altitude_available.Clear();
  EXPECT_EQ(XCTherm::GetPageLayer(page), 2) << "no altitude: the settings layer";
}

TEST_F(XCThermPage, AutomaticLayerWithoutIndexUsesCachedLayers)
{
  SetAltitude(1800);
  EXPECT_EQ(XCTherm::GetPageLayer(page), 2) << "nothing available";
  Cache(P1500, 14);
  EXPECT_EQ(XCTherm::GetPageLayer(page), 0);
}

TEST_F(XCThermPage, ViewStateGoesIntoTheCurrentPage)
{
  XCTherm::SaveViewState(3, 26, true, true);
  EXPECT_TRUE(XCTherm::GetViewState().set);
  EXPECT_EQ(XCTherm::GetViewState().hour, 2u);
  EXPECT_EQ(page.xctherm_layer, 3);
  EXPECT_EQ(page.xctherm_time, 2);
  EXPECT_EQ(saves, 1u);

  XCTherm::SaveViewState(3, 2, true, true);
  EXPECT_EQ(saves, 1u) << "unchanged: not saved again";

  XCTherm::SaveViewState(5, 9, false, false);
  EXPECT_EQ(page.xctherm_layer, -1);
  EXPECT_EQ(page.xctherm_time, -1);
  EXPECT_EQ(saves, 2u);

  /* and back from the page */
  page.xctherm_layer = 1;
  page.xctherm_time = 7;
  XCTherm::LoadStateFromPage(page);
  const auto &state = XCTherm::GetViewState();
  EXPECT_EQ(state.layer, 1);
  EXPECT_EQ(state.hour, 7u);
  EXPECT_TRUE(state.layer_fixed);
  EXPECT_TRUE(state.time_fixed);

  page.xctherm_time = -1;
  SetClock(13, 45);
  XCTherm::LoadStateFromPage(page);
  EXPECT_EQ(state.hour, 14u) << "the hour until minute 45";
  EXPECT_FALSE(state.time_fixed);

  /* a page of another kind is not written */
  page.overlay = PageLayout::OVERLAY_RASP;
  XCTherm::SaveViewState(4, 4, true, true);
  EXPECT_EQ(page.xctherm_layer, 1);
  EXPECT_EQ(saves, 2u);
}

TEST_F(XCThermPage, FinishedJobs)
{
  Cache(P3000, 15);

  /* no overlay data: the nearest cached hour of the settings layer */
  auto job = XCTherm::MakeDownloadJob(computer.weather.xctherm, 2, 14);
  job->present = 1;
  XCTherm::OnJobFinished(job);
  EXPECT_TRUE(Shown()->Shows(P3000, 15));

  /* cancelled, failed or empty jobs show nothing new */
  map_overlay.reset();
  job->cancelled = true;
  XCTherm::OnJobFinished(job);
  job->cancelled = false;
  job->present = 0;
  XCTherm::OnJobFinished(job);
  XCTherm::OnJobFinished(nullptr);
  EXPECT_EQ(Shown(), nullptr);

  /* the start hour's slice replaces the hour before; later ones do not */
  job->present = 3;
  EXPECT_TRUE(job->OfferOverlayData(SliceForHour(13), 13));
  EXPECT_TRUE(job->OfferOverlayData(SliceForHour(14), 14));
  EXPECT_FALSE(job->OfferOverlayData(SliceForHour(15), 15));
  EXPECT_FALSE(job->OfferOverlayData("{}", 16));
  XCTherm::OnJobFinished(job);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_TRUE(Shown()->Shows(P3000, 14));
  EXPECT_EQ(ShownValue(), 14);
}

TEST_F(XCThermPage, RowTexts)
{
  Cache(P3000, 14);
  char buffer[64];

  page.xctherm_layer = 2;
  page.xctherm_time = 14;
  XCTherm::FormatPageLayerRow(page, buffer);
  EXPECT_STREQ(buffer, "Vertical wind 3000 m AMSL");
  XCTherm::FormatPageTimeRow(page, buffer);
  /* valid at 14:00, now 14:20 */
  EXPECT_STREQ(buffer, "14:00 UTC (-0:20)");

  page.xctherm_time = 16;
  XCTherm::FormatPageTimeRow(page, buffer);
  EXPECT_STREQ(buffer, "16:00 UTC (+1:40)  [no data]");
  XCTherm::FormatPageLayerRow(page, buffer);
  EXPECT_STREQ(buffer, "Vertical wind 3000 m AMSL  [no data]");

  page.xctherm_layer = -1;
  page.xctherm_time = -1;
  XCTherm::FormatPageLayerRow(page, buffer);
  EXPECT_STREQ(buffer, "AUTO: Vertical wind 3000 m AMSL");
  XCTherm::FormatPageTimeRow(page, buffer);
  EXPECT_STREQ(buffer, "AUTO: 14:00 UTC (-0:20)");
}
