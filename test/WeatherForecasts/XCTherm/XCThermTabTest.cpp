#include "WeatherForecasts/XCTherm/XCThermWidget.hpp"
#include "WeatherForecasts/XCTherm/XCThermControls.hpp"
#include "WeatherForecasts/XCTherm/XCThermDownloadGlue.hpp"
#include "WeatherForecasts/XCTherm/XCThermGeoJSON.hpp"
#include "WeatherForecasts/XCTherm/XCThermPageOverlay.hpp"
#include "XCThermServiceFixture.hpp"
#include "Weather/Selection.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "support/UiTestDriver.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

using namespace NetTest;
using TestUtil::TempDir;

namespace {

constexpr const char *PASSWORD = "s3cret-tab";
constexpr const char *P2000 = "vertical_wind_2000amsl";
constexpr const char *P3000 = "vertical_wind_3000amsl";

using XCThermTest::MakeIndex;
using XCThermTest::SliceForHour;

/** The client, the glue and the frame's hooks around the tab, with the
    service at loop-back servers; 14:20 UTC on 1 June 2026. */
struct XCThermTab : XCThermTest::ServiceFixture {
  UiTest::Driver ui;
  DialogSettings dialog_settings{};
  decltype(get_dialog_settings)::Scoped dialog_hook{
    get_dialog_settings, [this]() -> const DialogSettings & {
      return dialog_settings;
    }};

  unsigned page_updates = 0;
  std::vector<std::string> boxes;

  Hook<const PageLayout *()>::Scoped effective_hook{
    WeatherMapOverlay::get_effective_layout, [this]{ return &page; }};
  Hook<void()>::Scoped update_hook{
    WeatherMapOverlay::update_current_page, [this]{ ++page_updates; }};
  decltype(show_message_box)::Scoped box_hook{
    show_message_box, [this](const char *text, const char *caption, unsigned) {
      boxes.push_back(std::string{caption} + ": " + text);
      return 0;
    }};

  std::optional<XCThermWidget> tab;

  XCThermTab() : ServiceFixture("xctherm-tab", PASSWORD, "tok-tab") {
    dialog_settings.SetDefaults();

    auto &basic = blackboard.SetBasic();
    basic.Reset();
    basic.time_available.Update(1);
    basic.date_time_utc = BrokenDateTime(2026, 6, 1, 14, 20, 0);
  }

  ~XCThermTab() override {
    if (tab) {
      tab->Hide();
      tab->Unprepare();
      tab.reset();
    }
    for (unsigned m = 0; m < XCThermWidget::MODELS; ++m)
      for (unsigned l = 0; l < XCThermWidget::LAYERS; ++l)
        XCThermWidget::GetStatus(m, l) = {};
  }

  XCThermWidget &Open() {
    tab.emplace(ui.GetLook());
    tab->Initialise(ui.GetMainWindow(), {0, 0, 600, 500});
    tab->Prepare(ui.GetMainWindow(), {0, 0, 600, 500});
    tab->Show({0, 0, 600, 500});
    return *tab;
  }

  void Select(unsigned layer) {
    static_cast<DataFieldEnum &>(tab->GetDataField(XCThermWidget::LAYER))
      .ModifyValue(layer);
  }

  std::string UpdateCaption() const {
    return std::string{static_cast<const TextButtonRenderer &>(
      tab->GetUpdateButton()->GetRenderer()).GetCaption()};
  }

  void Cache(const char *parameter, unsigned hour) {
    XCThermAPI::SliceMeta meta;
    meta.run_date = "20260601";
    meta.run_hour = "06";
    meta.step = int((hour + 24 - 6) % 24);
    meta.downloaded_at = 1780300000;
    api->StoreSlice(parameter, hour, meta, SliceForHour(hour));
  }

  /** Runs the loop until the run is off it, then the completion pass. */
  bool Finish() {
    const bool idle = RunUntil([this]{ return !glue->IsPending(); }, 20s);
    glue->OnComplete();
    return idle;
  }

  const XCThermGeoJSONOverlay *Shown() const {
    return dynamic_cast<const XCThermGeoJSONOverlay *>(map_overlay.get());
  }
};

} // namespace

TEST_F(XCThermTab, StatusTexts)
{
  auto &w = Open();
  Select(2);
  auto &s = XCThermWidget::GetStatus(0, 2);

  using S = XCThermLayerStatus;
  const struct {
    void (*set)(S &);
    const char *text;
  } cases[] = {
    {[](S &s) { s.state = 1; s.slot = 2; s.slots = 3; s.attempt = 1; s.countdown = 3; },
     "Slot 2: reconnect in 3s (try #2)"},
    {[](S &s) { s.state = 1; s.slot = 1; s.slots = 3; s.received = 1 << 20; s.expected = 2 << 20; },
     "Slot 1/3: 1.00 / 2.00 MB"},
    {[](S &s) { s.state = 1; s.slot = 1; s.slots = 3; }, "Slot 1/3: connecting..."},
    {[](S &s) { s.state = 1; }, "Connecting..."},
    {[](S &s) { s.state = 1; s.slot = 2; s.slots = 3; s.received = 3 << 19; },
     "Slot 2/3: 1.50 MB"},
    {[](S &s) {
       s.state = 2; s.mb_wire = 0.5; s.mb_per_second = 0.31; s.slices = 3;
       s.ahead = 2; s.fresh = 3; s.finished_at = "14:21:05";
       s.issued = "2026-06-01 06 UTC";
     },
     "2/1h (3 new) | Issued 2026-06-01 06 UTC | 0.50 MB wire 0.3 MB/s | 14:21:05"},
    {[](S &s) {
       s.state = 2; s.slices = 3; s.ahead = 2; s.finished_at = "14:21:05";
       s.issued = "?";
     },
     "2/1h | Issued ? | 14:21:05"},
    {[](S &s) { s.state = 3; }, "Download failed"},
    {[](S &s) { s.state = 4; }, "Cancelled"},
    {[](S &) {}, "Not downloaded"},
  };
  for (const auto &c : cases) {
    s = {};
    c.set(s);
    EXPECT_EQ(w.FormatStatus(), c.text);
  }

  /* "met-ukv" has ten layers too; a selection beyond them is none */
  computer.weather.xctherm.model = 1;
  EXPECT_EQ(w.FormatStatus(), "Not downloaded");
}

TEST_F(XCThermTab, UpdateDownloadsTheSpanAndShowsThePresentHour)
{
  TestUtil::LogWatch log;
  auto &w = Open();
  EXPECT_EQ(w.GetSelectedLayer(), 2u) << "the settings layer";
  EXPECT_EQ(UpdateCaption(), "Update");
  EXPECT_EQ(w.FormatStatus(), "Not downloaded");

  w.StartDownload();
  ASSERT_NE(w.GetJob(), nullptr);
  EXPECT_EQ(UpdateCaption(), "Stop");
  EXPECT_FALSE(w.GetControl(XCThermWidget::SPAN).IsEnabled());
  EXPECT_FALSE(w.GetControl(XCThermWidget::LAYER).IsEnabled());
  EXPECT_EQ(w.FormatStatus(), "Slot 0/3: connecting...");

  ASSERT_TRUE(Finish());
  EXPECT_EQ(w.GetJob(), nullptr);
  EXPECT_EQ(UpdateCaption(), "Update");
  EXPECT_TRUE(w.GetControl(XCThermWidget::SPAN).IsEnabled());

  /* 13, 14 and 15, the present hour on the map */
  EXPECT_EQ(api->ListCachedHours(P3000), (std::vector<unsigned>{13, 14, 15}));
  const auto &s = XCThermWidget::GetStatus(0, 2);
  EXPECT_EQ(s.state, XCThermLayerStatus::DONE);
  EXPECT_EQ(s.slices, 3);
  EXPECT_EQ(s.fresh, 3);
  EXPECT_EQ(s.issued, "2026-06-01 06 UTC");
  EXPECT_NE(w.FormatStatus().find("(3 new) | Issued 2026-06-01 06 UTC |"),
            std::string::npos) << w.FormatStatus();
  ASSERT_NE(Shown(), nullptr);
  EXPECT_TRUE(Shown()->Shows(P3000, 14));
  EXPECT_EQ(page_updates, 1u);
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  EXPECT_EQ(log.Count(PASSWORD), 0u);
  EXPECT_EQ(log.Count("tok-tab"), 0u);
}

TEST_F(XCThermTab, UpdateWhileRunningStops)
{
  auto &w = Open();
  w.StartDownload();
  ASSERT_NE(w.GetJob(), nullptr);
  const auto job = w.GetJob();

  /* the second press: Stop */
  w.StartDownload();
  EXPECT_TRUE(job->cancelled);
  ASSERT_TRUE(Finish());

  EXPECT_EQ(w.GetJob(), nullptr);
  EXPECT_EQ(w.FormatStatus(), "Cancelled");
  EXPECT_EQ(UpdateCaption(), "Update");
  EXPECT_TRUE(boxes.empty()) << "a cancel is no failure";
  EXPECT_TRUE(api->ListCachedHours(P3000).empty());
}

TEST_F(XCThermTab, MissingSlotsAreReported)
{
  /* the present hour is not there */
  tiles.Route(fmt::format("/forecast/icon-ch/20260601/06/{:03}/{}.geojson", 8,
                          P3000),
              FakeHttpServer::Response{.status = 404});
  auto &w = Open();
  w.StartDownload();
  ASSERT_TRUE(Finish());

  EXPECT_EQ(api->ListCachedHours(P3000), (std::vector<unsigned>{13, 15}));
  EXPECT_EQ(XCThermWidget::GetStatus(0, 2).slices, 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "XC Therm: Got 2 of 3 hourly slices (2 newly downloaded).\n"
                      "Some slots were unavailable.");
}

TEST_F(XCThermTab, NothingStartsWithoutASpanOrWithoutALayer)
{
  auto &w = Open();
  /* a span chosen in the row is the settings' */
  static_cast<DataFieldEnum &>(w.GetDataField(XCThermWidget::SPAN))
    .ModifyValue(6u);
  EXPECT_EQ(computer.weather.xctherm.span, 6u);

  computer.weather.xctherm.span = 0;
  w.StartDownload();
  EXPECT_EQ(w.GetJob(), nullptr);
  EXPECT_FALSE(glue->IsBusy());
  EXPECT_TRUE(boxes.empty());

  /* without the account: nothing, and no box (the gate asks for it) */
  computer.weather.xctherm.span = 1;
  computer.weather.xctherm.password.clear();
  w.StartDownload();
  EXPECT_EQ(w.GetJob(), nullptr);
  EXPECT_TRUE(boxes.empty());

  /* without the online services */
  computer.weather.xctherm.password = PASSWORD;
  XCThermDownloadGlue::Set(nullptr);
  w.StartDownload();
  EXPECT_EQ(w.GetJob(), nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "XC Therm: Network is not available.");
}

TEST_F(XCThermTab, CachedLayersShowTheirStatusAndDeleteRemovesTheShownOne)
{
  for (unsigned h : {13u, 14u, 15u})
    Cache(P3000, h);
  Cache(P2000, 14);

  /* the map shows 3000 m at 14 */
  XCTherm::SaveViewState(2, 14, true, true);
  ASSERT_TRUE(XCTherm::ShowLayerHour(2, 14));
  ASSERT_NE(Shown(), nullptr);

  auto &w = Open();
  const auto &s = XCThermWidget::GetStatus(0, 2);
  EXPECT_EQ(s.state, XCThermLayerStatus::DONE);
  EXPECT_EQ(s.slices, 3);
  EXPECT_EQ(s.issued, "2026-06-01 06 UTC");
  EXPECT_EQ(XCThermWidget::GetStatus(0, 1).slices, 1);
  EXPECT_EQ(XCThermWidget::GetStatus(0, 0).state, XCThermLayerStatus::NOT_DOWNLOADED);

  /* another layer: the overlay stays */
  Select(1);
  w.Delete();
  EXPECT_TRUE(api->ListCachedHours(P2000).empty());
  EXPECT_NE(Shown(), nullptr);
  EXPECT_EQ(w.FormatStatus(), "Not downloaded");

  /* the shown layer: the overlay goes */
  Select(2);
  w.Delete();
  EXPECT_TRUE(api->ListCachedHours(P3000).empty());
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_EQ(page_updates, 2u);
}

TEST_F(XCThermTab, ClosingTheTabStopsItsRun)
{
  auto &w = Open();
  w.StartDownload();
  const auto job = w.GetJob();
  ASSERT_NE(job, nullptr);

  w.Hide();
  w.Unprepare();
  tab.reset();
  EXPECT_TRUE(job->cancelled);
  /* the completion reaches no tab */
  ASSERT_TRUE(Finish());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(XCThermTab, ControlsStepWrapAndLandOnThePage)
{
  XCTherm::LoadStateFromPage(page);
  {
    XCTherm::XCThermControlsModel m;
    unsigned changes = 0;
    m.Prepare([&]{ ++changes; });
    ASSERT_TRUE(Finish()) << "the index";
    EXPECT_GE(changes, 1u);
    EXPECT_EQ(m.GetLayer(), 2);
    EXPECT_EQ(m.GetHour(), 14u);

    /* 23 + 1 is 0, fixed on the page */
    for (unsigned i = 0; i < 10; ++i)
      m.StepTime(1);
    EXPECT_EQ(m.GetHour(), 0u);
    EXPECT_TRUE(m.IsTimeFixed());
    EXPECT_EQ(page.xctherm_time, 0);

    /* below the first layer is the last, and the hour the present one */
    m.StepLayer(-1);
    m.StepLayer(-1);
    m.StepLayer(-1);
    EXPECT_EQ(m.GetLayer(), 9);
    EXPECT_EQ(m.GetHour(), 14u);
    EXPECT_TRUE(m.IsLayerFixed());
    EXPECT_EQ(page.xctherm_layer, 9);
    EXPECT_EQ(page.xctherm_time, 14);

    char label[64];
    m.FormatLayerLabel(label);
    EXPECT_STREQ(label, "Vertical wind 400 m AGL  [no data]");

    /* automatic time again: the clock's hour, not fixed */
    m.SetTimeAuto(true);
    EXPECT_FALSE(m.IsTimeFixed());
    EXPECT_EQ(page.xctherm_time, -1);
    Finish();
  }
}

TEST_F(XCThermTab, ACallbackAfterTheModelIsGoneDoesNothing)
{
  {
    XCTherm::XCThermControlsModel m;
    m.Prepare([]{ ADD_FAILURE() << "called after the model went"; });
    ASSERT_TRUE(glue->IsBusy()) << "the index fetch";
  }
  /* the fetch ends after the model: ASan sees any use of it */
  ASSERT_TRUE(Finish());
  EXPECT_TRUE(api->IsIndexReady());
}

TEST_F(XCThermTab, AutoSwitchFollowsTheAltitudeOnceTheBandHeld)
{
  XCTherm::LoadStateFromPage(page);
  XCTherm::XCThermControlsModel m;
  m.Prepare([]{});
  ASSERT_TRUE(Finish());
  /* the automatic fetch of the settings layer */
  Finish();

  auto fix = [&](double altitude, double t) {
    auto &basic = blackboard.SetBasic();
    basic.gps_altitude = altitude;
    basic.gps_altitude_available.Update(1);
    basic.time = t;
    m.OnGPSUpdate(basic);
  };

  /* 2600 m: band 2, the layer it is already in */
  fix(2600, 100);
  EXPECT_EQ(m.GetLayer(), 2);
  /* 3600 m for 20 s: 4000 m */
  fix(3600, 110);
  fix(3600, 129);
  EXPECT_EQ(m.GetLayer(), 2);
  fix(3600, 130);
  EXPECT_EQ(m.GetLayer(), 3);
  EXPECT_EQ(XCTherm::GetViewState().layer, 3);
  EXPECT_EQ(page.xctherm_layer, -1) << "automatic on the page";

  /* switched off: nothing follows */
  computer.weather.xctherm.auto_switch = false;
  fix(7000, 200);
  fix(7000, 300);
  EXPECT_EQ(m.GetLayer(), 3);
  EXPECT_FALSE(m.IsLayerAuto());
  EXPECT_FALSE(m.IsTimeAuto());
}

TEST_F(XCThermTab, TheBarGoingKeepsTheOverlayOfAnXCThermPage)
{
  Cache(P3000, 14);
  XCTherm::SaveViewState(2, 14, true, true);
  page.valid = true;
  page.main = 0;

  /* the next page shows XC Therm too (here without a bar) */
  {
    WeatherMapOverlay::XcthermControlsModel bar;
    ASSERT_TRUE(XCTherm::ShowLayerHour(2, 14));
    bar.OnHide();
    EXPECT_NE(Shown(), nullptr);
  }

  /* any other page: the overlay goes */
  page.overlay = PageLayout::OVERLAY_NONE;
  WeatherMapOverlay::XcthermControlsModel bar;
  bar.OnHide();
  EXPECT_EQ(Shown(), nullptr);
}

TEST_F(XCThermTab, PageTitles)
{
  const struct {
    int layer;
    const char *title;
  } cases[] = {
    {-1, ", XC Therm Auto"},
    {0, ", XC Therm Vertical wind 1500 m AMSL"},
    {9, ", XC Therm Vertical wind 400 m AGL"},
    {10, ", XC Therm"},
  };
  for (const auto &c : cases) {
    page.xctherm_layer = c.layer;
    std::string title;
    XCTherm::AppendTitle(page, title);
    EXPECT_EQ(title, c.title);
  }

  /* "met-ukv" names its own layers */
  computer.weather.xctherm.model = 1;
  page.xctherm_layer = 1;
  std::string title;
  XCTherm::AppendTitle(page, title);
  EXPECT_EQ(title, ", XC Therm Vertical wind 850 hPa");
}

TEST_F(XCThermTab, SettingsWaitWhileARunHoldsTheSession)
{
  auto &w = Open();
  w.StartDownload();
  ASSERT_TRUE(glue->IsBusy());

  /* the pilot changes the region meanwhile: the run keeps its index */
  computer.weather.xctherm.model = 1;
  XCTherm::PrepareWhenIdle(computer.weather.xctherm, false);
  EXPECT_EQ(api->GetModelName(), "icon-ch");
  ASSERT_TRUE(Finish());
  EXPECT_EQ(api->ListCachedHours(P3000).size(), 3u);

  XCTherm::PrepareWhenIdle(computer.weather.xctherm);
  EXPECT_EQ(api->GetModelName(), "met-ukv");
}
