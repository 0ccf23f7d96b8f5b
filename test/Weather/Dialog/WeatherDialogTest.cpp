#include "Weather/Dialog/CredentialGate.hpp"
#include "Weather/Dialog/OverlayList.hpp"
#include "Weather/Dialog/WeatherConfigPanel.hpp"
#include "Weather/Dialog/WeatherDialog.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "Weather/Selection.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "Weather/Satellite/SatelliteDownloadGlue.hpp"
#include "Weather/Satellite/SatelliteOverlay.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "Weather/Radar/Composite.hpp"
#include "Weather/Radar/TiffBuilder.hpp"
#include "Weather/WebServices.hpp"
#include "support/FakeFtpServer.hpp"
#include "support/FakeHttpServer.hpp"
#include "support/UiTestDriver.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/** A page that only counts what happens to it. */
struct FakePage : NullWidget {
  int prepared = 0, shown = 0;
  bool refuse_save = false;
  std::function<void()> on_save;

  void Prepare(ContainerWindow &, const PixelRect &) override { ++prepared; }
  void Unprepare() noexcept override { --prepared; }
  void Show(const PixelRect &) override { ++shown; }
  void Hide() noexcept override { --shown; }
  void Move(const PixelRect &) override {}
  bool Save(bool &changed) noexcept override {
    if (refuse_save)
      return false;
    if (on_save)
      on_save();
    changed = true;
    return true;
  }
};

struct MessageRecorder {
  std::vector<std::string> boxes;
  decltype(show_message_box)::Scoped hook{show_message_box,
    [this](const char *text, const char *caption, unsigned) {
      boxes.push_back(std::string(caption) + ": " + text);
      return IDOK;
    }};
};

WidgetDialog *
TopDialog(UiTest::Driver &ui) noexcept
{
  return dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
}

struct WeatherDialogFixture : ::testing::Test {
  TestUtil::TempDir dir{"weather-dialog"};
  UiTest::Driver ui;

  void SetUp() override {
    SetSingleDataPath(Path{dir.Get().c_str()});
    WeatherMapOverlay::ClearRegistry();
  }

  void TearDown() override {
    WeatherMapOverlay::ClearRegistry();
  }

  static void RegisterPage(WeatherOverlayKind kind, const char *name,
                           const char *caption) {
    WeatherMapOverlay::RegisterDialogTab(kind, {name, caption, [] {
      return std::make_unique<FakePage>();
    }, {}, {}});
  }

  /** Opens the dialog at @p tab and returns its caption, closing it on
      the tab named @p close_on (none: where it opened). */
  std::string Open(const char *tab, int close_on = -1) {
    std::string caption;
    ui.Then([&]{
      WidgetDialog *d = TopDialog(ui);
      ASSERT_NE(d, nullptr);
      caption = d->GetCaption();
      if (close_on >= 0)
        static_cast<TabWidget &>(d->GetWidget()).ClickPage(close_on);
      d->SetModalResult(2);
    });
    ui.RunModal([&]{ ShowWeatherDialog(tab); return 0; });
    EXPECT_FALSE(ui.TimedOut());
    return caption;
  }
};

} // namespace

TEST_F(WeatherDialogFixture, TabsInTheirOrderWithoutTheMissingServices)
{
  RegisterPage(WeatherOverlayKind::EDL, "edl", "EDL");
  RegisterPage(WeatherOverlayKind::RASP, "rasp", "RASP");

  const auto tabs = GetWeatherDialogTabs();
  std::vector<std::string> names;
  std::vector<unsigned> indices;
  for (const auto &t : tabs) {
    names.emplace_back(t.name);
    indices.push_back(t.index);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"list", "rasp", "edl", "pc_met",
                                              "overlay"}));
  EXPECT_EQ(indices, (std::vector<unsigned>{1, 3, 4, 5, 6}));
  EXPECT_EQ(tabs[0].caption, "METAR and TAF");
  EXPECT_EQ(tabs[3].caption, "Flugwetter");
  /* pc_met sits behind its gate */
  auto pcmet = tabs[3].create();
  EXPECT_NE(dynamic_cast<WeatherCredentialGateWidget *>(pcmet.get()), nullptr);

  /* an account service comes behind its gate */
  WeatherMapOverlay::RegisterDialogTab(WeatherOverlayKind::SKYSIGHT,
    {"skysight", "SkySight", [] { return std::make_unique<FakePage>(); },
     [] { return false; }, [] { return std::make_unique<FakePage>(); }});
  const auto with_gate = GetWeatherDialogTabs();
  ASSERT_EQ(with_gate.size(), 6u);
  EXPECT_STREQ(with_gate[0].name, "skysight");
  EXPECT_EQ(with_gate[0].caption, "SkySight");
  auto w = with_gate[0].create();
  EXPECT_NE(dynamic_cast<WeatherCredentialGateWidget *>(w.get()), nullptr);
}

TEST_F(WeatherDialogFixture, ArgumentComparedExactlyAndLastTabRemembered)
{
  RegisterPage(WeatherOverlayKind::RASP, "rasp", "RASP");
  RegisterPage(WeatherOverlayKind::EDL, "edl", "EDL");

  EXPECT_EQ(Open("overlay"), "Weather: Overlay");
  EXPECT_EQ(GetWeatherDialogLastTab(), 6u);

  /* "EDL" is no tab's name: the last tab */
  EXPECT_EQ(Open("EDL"), "Weather: Overlay");

  /* closed on EDL (after "METAR and TAF" and RASP) ... */
  EXPECT_EQ(Open("rasp", 2), "Weather: RASP");
  EXPECT_EQ(GetWeatherDialogLastTab(), 4u);
  /* ... opens there again without an argument */
  EXPECT_EQ(Open(nullptr), "Weather: EDL");
  EXPECT_EQ(Open("edl"), "Weather: EDL");
}

TEST(WeatherDialogCaption, CutAtAWholeCharacter)
{
  EXPECT_EQ(FormatWeatherDialogCaption("RASP"), "Weather: RASP");

  /* "Weather: " is 9 bytes; 59 two-byte characters end at byte 127 */
  std::string long_caption;
  for (int i = 0; i < 70; ++i)
    long_caption += "\xc3\xa4";
  const std::string caption = FormatWeatherDialogCaption(long_caption.c_str());
  EXPECT_EQ(caption.size(), 9u + 118u);
  EXPECT_EQ(caption.substr(0, 9), "Weather: ");
  EXPECT_EQ(caption.substr(9), long_caption.substr(0, 118));
}

namespace {

struct GateFixture : ::testing::Test {
  UiTest::Driver ui;
  MessageRecorder messages;
  bool credentials = false;
  FakePage *login = nullptr, *content = nullptr;
  std::unique_ptr<WeatherCredentialGateWidget> gate;
  const PixelRect rc{0, 0, 400, 300};

  void Make() {
    gate = std::make_unique<WeatherCredentialGateWidget>(
      [this]{ return credentials; },
      [this]{ auto p = std::make_unique<FakePage>(); login = p.get(); return p; },
      [this]{ auto p = std::make_unique<FakePage>(); content = p.get(); return p; });
    gate->Initialise(ui.GetMainWindow(), rc);
  }

  ButtonPanel &LoginButtons() const {
    return static_cast<ButtonPanelWidget &>(gate->GetLogin()).GetButtonPanel();
  }
};

} // namespace

TEST_F(GateFixture, ShowsTheLoginUntilTheCredentialsAreKnownThenSwitchesOnce)
{
  Make();
  gate->Prepare(ui.GetMainWindow(), rc);
  gate->Show(rc);
  EXPECT_FALSE(gate->IsShowingContent());
  EXPECT_EQ(login->prepared, 1);
  EXPECT_EQ(content->prepared, 0);
  ASSERT_EQ(LoginButtons().GetCount(), 1u);
  gate->EnsureContinueButton();
  EXPECT_EQ(LoginButtons().GetCount(), 1u);

  /* saved, but still no account */
  gate->OnContinue();
  EXPECT_FALSE(gate->IsShowingContent());
  EXPECT_EQ(messages.boxes,
            (std::vector<std::string>{"Error: Enter your account details."}));

  /* a panel that refuses to save: no message, still the login */
  login->refuse_save = true;
  login->on_save = [this]{ credentials = true; };
  gate->OnContinue();
  EXPECT_FALSE(gate->IsShowingContent());
  EXPECT_EQ(messages.boxes.size(), 1u);

  /* the "Continue" button: the panel's save brings the account */
  login->refuse_save = false;
  LoginButtons().GetButton(0).Click();
  EXPECT_TRUE(gate->IsShowingContent());
  EXPECT_EQ(login->prepared, 0);
  EXPECT_EQ(login->shown, 0);
  EXPECT_EQ(content->prepared, 1);
  EXPECT_EQ(content->shown, 1);
  EXPECT_EQ(messages.boxes.size(), 1u);

  /* it never goes back, even when the account goes */
  credentials = false;
  gate->OnContinue();
  gate->Hide();
  gate->Unprepare();
  EXPECT_EQ(content->prepared, 0);
  gate->Prepare(ui.GetMainWindow(), rc);
  EXPECT_TRUE(gate->IsShowingContent());
  EXPECT_EQ(content->prepared, 1);
  EXPECT_EQ(login->prepared, 0);
  gate->Unprepare();
}

TEST_F(GateFixture, KnownCredentialsShowTheContentAtOnce)
{
  credentials = true;
  Make();
  gate->Prepare(ui.GetMainWindow(), rc);
  EXPECT_TRUE(gate->IsShowingContent());
  EXPECT_EQ(content->prepared, 1);
  EXPECT_EQ(login->prepared, 0);
  /* no "Continue" on a login never shown */
  EXPECT_EQ(LoginButtons().GetCount(), 0u);
  gate->Unprepare();
}

namespace {

const TopographyLook kTopographyLook{};

/** An overlay list on a map, with image files in "weather/overlay". */
struct OverlayListFixture : ::testing::Test {
  TestUtil::TempDir dir{"weather-overlays"};
  UiTest::Driver ui;
  MessageRecorder messages;
  GlueMapWindow map{kTopographyLook};
  std::vector<std::string> loaded;
  decltype(WeatherDialog::load_overlay)::Scoped loader{WeatherDialog::load_overlay,
    [this](Path path, const GeoBounds *) {
      const std::string base = path.GetBase().c_str();
      loaded.push_back(base);
      if (base.find("broken") != std::string::npos)
        throw std::runtime_error("Not a GeoTIFF: " + base);
      const GeoPoint nw = GeoPoint::FromDegrees(7, 51), se = GeoPoint::FromDegrees(8, 50);
      return std::make_unique<MapOverlayBitmap>(
        Bitmap{}, GeoQuadrilateral{nw, GeoPoint(se.longitude, nw.latitude),
                                   GeoPoint(nw.longitude, se.latitude), se},
        base);
    }};

  ComputerSettings settings;
  decltype(WeatherMapOverlay::get_computer_settings)::Scoped settings_hook{
    WeatherMapOverlay::get_computer_settings, [this] { return &settings; }};
  std::optional<std::string> old_cache;

  std::unique_ptr<ButtonPanelWidget> panel;
  WeatherMapOverlayListWidget *list = nullptr;
  const PixelRect rc{0, 0, 600, 400};

  void SetUp() override {
    std::setlocale(LC_COLLATE, "C");
    if (const char *c = std::getenv("XDG_CACHE_HOME"))
      old_cache = c;
    setenv("XDG_CACHE_HOME", (dir.Get() / "cache").c_str(), 1);
    SetSingleDataPath(Path{dir.Get().c_str()});
    /* the cache path is fixed until the data path is set up again */
    InitialiseDataPath();
    RegisterMapWindow(&map);
    settings.SetDefaults();
  }

  void TearDown() override {
    Close();
    RegisterMapWindow(nullptr);
    DeinitialiseDataPath();
    if (old_cache)
      setenv("XDG_CACHE_HOME", old_cache->c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
  }

  void Close() {
    if (panel != nullptr) {
      panel->Hide();
      panel->Unprepare();
      panel.reset();
    }
  }

  void SetFtpAccount() {
    settings.weather.pcmet.ftp_username = "pilot";
    settings.weather.pcmet.ftp_password = "secret";
  }

  void AddFile(const std::string &name) {
    TestUtil::WriteFile(dir.Get() / "weather" / "overlay" / name, "II*");
  }

  void Open() {
    auto l = std::make_unique<WeatherMapOverlayListWidget>();
    list = l.get();
    panel = std::make_unique<ButtonPanelWidget>(std::move(l));
    list->SetOwner(*panel);
    panel->Initialise(ui.GetMainWindow(), rc);
    panel->Prepare(ui.GetMainWindow(), rc);
    panel->Show(rc);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto &i : list->GetItems())
      names.emplace_back(i.name);
    return names;
  }

  unsigned IndexOf(const std::string &name) const {
    const auto names = Names();
    return unsigned(std::find(names.begin(), names.end(), name) - names.begin());
  }

  const MapOverlayBitmap *OnMap() const {
    return dynamic_cast<const MapOverlayBitmap *>(map.GetCurrentOverlay());
  }
};

} // namespace

TEST_F(OverlayListFixture, RadarAndTheGeoTiffsSortedByCollation)
{
  AddFile("b.tif");
  AddFile("B2.tiff");
  AddFile("a.TIF");
  AddFile("c.png");
  AddFile("sub/d.tif");
  Open();

  /* "C": byte order, capitals first; no pc_met entries without the FTP
     account */
  EXPECT_EQ(Names(), (std::vector<std::string>{
    "B2.tiff",
    "European HRV RGB (Satellite)",
    "Geo colour (MTG) (Satellite)",
    "Infrared 10.5 \xc2\xb5m (MTG) (Satellite)",
    "Radar (EUMETNET OPERA)",
    "Rapid scan natural colour (Satellite)",
    "True colour (MTG) (Satellite)",
    "Visible 0.6 \xc2\xb5m (MTG) (Satellite)",
    "a.TIF", "b.tif"}));
  EXPECT_EQ(list->GetList().GetLength(), 10u);
  const auto &items = list->GetItems();
  EXPECT_TRUE(items[4].is_radar);
  EXPECT_TRUE(items[4].path.IsNull());
  EXPECT_EQ(items[4].satellite_layer, -1);
  EXPECT_EQ(items[1].satellite_layer, 0);
  EXPECT_EQ(items[7].satellite_layer, 1);
  EXPECT_EQ(items[9].satellite_layer, -1);
  EXPECT_EQ(fs::path(items[9].path.c_str()),
            dir.Get() / "weather" / "overlay" / "b.tif");
  EXPECT_EQ(list->GetActive(), -1);

  /* without pc_met FTP credentials "Update" is there for the radar */
  EXPECT_TRUE(list->GetUseButton()->IsEnabled());
  EXPECT_TRUE(list->GetUpdateButton()->IsEnabled());
  EXPECT_FALSE(list->GetDisableButton()->IsEnabled());
}

TEST(WeatherOverlayBlend, ByTheFileNamePrefix)
{
  const struct {
    const char *name;
    float alpha;
    bool own_alpha;
  } cases[] = {
    {"NB_x_w_rain.tif", 0.7f, true},
    /* the "_" after "nb_w" is followed by "rain" */
    {"nb_w_rain.tif", 0.5f, true},
    {"nb_cosde_ome_lv_003000_p_002_1200.tiff", 0.5f, true},
    {"SAT_europe.tif", 0.9f, false},
    {"sat_x.tif", 0.9f, false},
    {"PG_front.tif", 0.4f, true},
    {"Vertikalwind_nord.tif", 0.4f, false},
    {"vertikalwind.tiff", 0.4f, false},
    {"rain.tif", 0.5f, true},
    {"nb.tif", 0.5f, true},
    {"", 0.5f, true},
  };
  for (const auto &c : cases) {
    const WeatherOverlayBlend b = GetWeatherOverlayBlend(c.name);
    EXPECT_FLOAT_EQ(b.alpha, c.alpha) << c.name;
    EXPECT_EQ(b.use_bitmap_alpha, c.own_alpha) << c.name;
  }
}

TEST_F(OverlayListFixture, UseLaysTheFileOverTheMapAndUseOnTheActiveRowRemovesIt)
{
  AddFile("SAT_europe.tif");
  AddFile("NB_x_w_rain.tif");
  Open();

  const unsigned sat = IndexOf("SAT_europe.tif");
  list->UseItem(sat);
  ASSERT_NE(OnMap(), nullptr);
  EXPECT_STREQ(OnMap()->GetLabel(), "SAT_europe.tif");
  EXPECT_FLOAT_EQ(OnMap()->GetAlpha(), 0.9f);
  EXPECT_FALSE(OnMap()->GetUseBitmapAlpha());
  EXPECT_EQ(list->GetActive(), int(sat));
  EXPECT_TRUE(list->GetDisableButton()->IsEnabled());

  /* another file replaces it */
  const unsigned rain = IndexOf("NB_x_w_rain.tif");
  list->UseItem(rain);
  ASSERT_NE(OnMap(), nullptr);
  EXPECT_STREQ(OnMap()->GetLabel(), "NB_x_w_rain.tif");
  EXPECT_FLOAT_EQ(OnMap()->GetAlpha(), 0.7f);
  EXPECT_TRUE(OnMap()->GetUseBitmapAlpha());
  EXPECT_EQ(list->GetActive(), int(rain));

  /* "Use" on the active row */
  list->GetList().SetCursorIndex(rain);
  list->GetUseButton()->Click();
  EXPECT_EQ(map.GetCurrentOverlay(), nullptr);
  EXPECT_EQ(list->GetActive(), -1);
  EXPECT_FALSE(list->GetDisableButton()->IsEnabled());
  EXPECT_EQ(loaded, (std::vector<std::string>{"SAT_europe.tif",
                                              "NB_x_w_rain.tif"}));

  /* a reopened list finds the overlay on the map; "Disable" removes it */
  list->UseItem(sat);
  Close();
  Open();
  EXPECT_EQ(list->GetActive(), int(IndexOf("SAT_europe.tif")));
  EXPECT_EQ(list->GetList().GetCursorIndex(), IndexOf("SAT_europe.tif"));
  list->GetDisableButton()->Click();
  EXPECT_EQ(map.GetCurrentOverlay(), nullptr);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(OverlayListFixture, AFileThatCannotBeLoadedIsShownAndLoggedAndTheMapStays)
{
  AddFile("good.tif");
  AddFile("broken.tif");
  Open();
  list->UseItem(IndexOf("good.tif"));

  TestUtil::LogWatch log;
  list->UseItem(IndexOf("broken.tif"));
  EXPECT_EQ(messages.boxes,
            (std::vector<std::string>{"Weather: Not a GeoTIFF: broken.tif"}));
  EXPECT_EQ(log.Count("Weather: Not a GeoTIFF: broken.tif"), 1u);
  ASSERT_NE(OnMap(), nullptr);
  EXPECT_STREQ(OnMap()->GetLabel(), "good.tif");
  EXPECT_EQ(list->GetActive(), int(IndexOf("good.tif")));
}

TEST_F(OverlayListFixture, RadarWithoutAMapAreaDoesNothing)
{
  Open();
  /* the map has no screen size yet: no valid area, no download */
  list->UseItem(IndexOf("Radar (EUMETNET OPERA)"));
  EXPECT_EQ(map.GetCurrentOverlay(), nullptr);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(OverlayListFixture, TheFtpAccountBringsTheVerticalWindForecasts)
{
  SetFtpAccount();
  AddFile("a.tif");
  Open();

  const auto names = Names();
  ASSERT_EQ(names.size(), 1u + 6u + 1u + 10u);
  unsigned pcmet = 0;
  for (const auto &i : list->GetItems())
    if (i.pcmet_page != nullptr) {
      ++pcmet;
      EXPECT_EQ(i.pcmet_page->label, i.name);
      /* nothing downloaded yet */
      EXPECT_TRUE(i.path.IsNull());
    }
  EXPECT_EQ(pcmet, 10u);
  /* sorted in with the rest */
  EXPECT_EQ(names.front(), "European HRV RGB (Satellite)");
  EXPECT_EQ(names.back(), "a.tif");
  EXPECT_LT(IndexOf("Vertikal Nord 3000m +2h"), IndexOf("Vertikal Nord 3000m +3h"));
  EXPECT_LT(IndexOf("True colour (MTG) (Satellite)"),
            IndexOf("Vertikal Nord 3000m +2h"));
  EXPECT_TRUE(list->GetUpdateButton()->IsEnabled());
}

namespace {

/* the HTTP client on an I/O thread of its own */
struct CurlThread {
  CurlThread() {
    InitialiseAsioThread();
    CreateCurlGlobal(asio_thread->GetEventLoop());
  }
  ~CurlThread() {
    DrainCurl();
    DeinitialiseAsioThread();
  }
};

} // namespace

TEST_F(OverlayListFixture, APcMetDownloadErrorIsShownAndLogged)
{
  CurlThread curl;
  SetFtpAccount();
  /* nobody listens there */
  settings.weather.pcmet.ftp_url = "ftp://127.0.0.1:1";
  Open();

  TestUtil::LogWatch log;
  const unsigned i = IndexOf("Vertikal Nord 3000m +2h");
  ui.RunModal([&]{ list->UseItem(i); return 0; });
  EXPECT_FALSE(ui.TimedOut());

  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].rfind("Flugwetter: ", 0), 0u) << messages.boxes[0];
  EXPECT_GT(messages.boxes[0].size(), std::string("Flugwetter: ").size());
  EXPECT_EQ(log.Count(messages.boxes[0]), 1u);
  /* the item keeps no file, the map stays empty */
  EXPECT_TRUE(list->GetItems()[i].path.IsNull());
  EXPECT_EQ(map.GetCurrentOverlay(), nullptr);
  EXPECT_EQ(list->GetActive(), -1);
  EXPECT_EQ(log.Count("secret"), 0u);
}

TEST_F(OverlayListFixture, APcMetForecastIsFetchedOverFtpAndLaidOverTheMap)
{
  CurlThread curl;
  FakeFtpServer ftp;
  ftp.SetLogin("pilot", "secret");
  SetFtpAccount();
  settings.weather.pcmet.ftp_url = ftp.Url("").c_str();
  Open();

  const unsigned i = IndexOf("Vertikal Nord 3000m +2h");
  ASSERT_LT(i, list->GetItems().size());
  const PCMet::OverlayInfo &info = *list->GetItems()[i].pcmet_page;
  /* the run of now (and of a few seconds later, at a run's turn) */
  const auto now = BrokenDateTime::NowUTC();
  ftp.AddFile(PCMet::MakeOverlayFileName(info, now), "vertical wind");
  ftp.AddFile(PCMet::MakeOverlayFileName(info, now + std::chrono::minutes(1)),
              "vertical wind");

  ui.RunModal([&]{ list->UseItem(i); return 0; });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_TRUE(messages.boxes.empty()) << messages.boxes.front();

  const auto &item = list->GetItems()[i];
  ASSERT_FALSE(item.path.IsNull());
  EXPECT_EQ(TestUtil::ReadFile(item.path.c_str()), "vertical wind");
  ASSERT_NE(OnMap(), nullptr);
  /* the forecast's name labels it, so the list finds it again */
  EXPECT_STREQ(OnMap()->GetLabel(), "Vertikal Nord 3000m +2h");
  EXPECT_EQ(list->GetActive(), int(i));
  EXPECT_EQ(loaded.back(), item.path.GetBase().c_str());

  const auto commands = ftp.GetCommands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "USER pilot"),
            commands.end());
}

namespace {

/** 160 km square around 52.5 N 13.4 E, 1 km a pixel, 40 dBZ. */
std::string
MakeComposite()
{
  using namespace TiffBuilder;
  constexpr unsigned TILE = 32, ACROSS = 5;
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

} // namespace

TEST_F(OverlayListFixture, TheRadarPictureOfTheVisibleAreaLiesOverTheMap)
{
  CurlThread curl;
  FakeHttpServer server;
  server.Route("/openradar-24h/2026/06/01/OPERA/COMP/OPERA@20260601T1155@0@DBZH.tiff",
               FakeHttpServer::Response::Ranges(MakeComposite()));
  Profile::GetMap().Set("RadarObjectStoreUrl", server.Url("/"));
  decltype(weather_image_clock)::Scoped clock{weather_image_clock, [] {
    return std::chrono::sys_days{std::chrono::year{2026} / 6 / 1} +
      std::chrono::hours{12} + std::chrono::minutes{3};
  }};

  /* 400 × 300 pixels around Berlin */
  MapWindowProjection &p = map.SetVisibleProjection();
  p.SetScreenSize({400, 300});
  p.SetScreenOrigin({200, 150});
  p.SetGeoLocation(GeoPoint::FromDegrees(13.4, 52.5));
  p.SetMapScale(20000);
  p.UpdateScreenBounds();
  const GeoBounds visible = p.GetScreenBounds();
  ASSERT_TRUE(visible.IsValid());

  Open();
  const unsigned radar = IndexOf("Radar (EUMETNET OPERA)");
  ui.RunModal([&]{ list->UseItem(radar); return 0; });
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_TRUE(messages.boxes.empty()) << messages.boxes.front();

  const auto &item = list->GetItems()[radar];
  ASSERT_FALSE(item.path.IsNull());
  EXPECT_STREQ(item.path.GetBase().c_str(), "area.png");
  EXPECT_EQ(TestUtil::ReadFile(item.path.c_str()).substr(1, 3), "PNG");
  EXPECT_TRUE(item.radar_bounds.IsValid());
  EXPECT_DOUBLE_EQ(item.radar_bounds.GetWest().Degrees(), visible.GetWest().Degrees());
  EXPECT_DOUBLE_EQ(item.radar_bounds.GetNorth().Degrees(), visible.GetNorth().Degrees());

  ASSERT_NE(OnMap(), nullptr);
  EXPECT_STREQ(OnMap()->GetLabel(), "Radar (EUMETNET OPERA)");
  EXPECT_FLOAT_EQ(OnMap()->GetAlpha(), 0.6f);
  EXPECT_TRUE(OnMap()->GetUseBitmapAlpha());
  EXPECT_EQ(list->GetActive(), int(radar));
  server.Stop();
}

namespace {

struct NoSlots final : OPERA::RadarMapSlots {
  const MapOverlay *Get(unsigned) const noexcept override { return nullptr; }
  void Set(unsigned, std::unique_ptr<MapOverlay>) noexcept override {}
  void ClearIf(unsigned, const MapOverlay *) noexcept override {}
};

/* a satellite glue that selects layers but, without a position, never
   downloads */
struct QuietSatelliteContext final : SatelliteContext {
  NoSlots slots;
  OPERA::RadarMapSlots *GetMapSlots() noexcept override { return &slots; }
  SatelliteView GetView() noexcept override { return {}; }
  std::optional<TimePoint> Now() noexcept override { return std::nullopt; }
  std::unique_ptr<MapOverlay>
  MakeOverlay(const UncompressedImage &, const GeoBitmap::TileData &,
              std::string) override {
    return nullptr;
  }
  void ShowStatusMessage(const char *, const char *) noexcept override {}
};

} // namespace

TEST_F(OverlayListFixture, ASatelliteLayerGoesBeforeAGeoTiffIsLaidOver)
{
  CurlThread curl;
  QuietSatelliteContext context;
  SatelliteDownloadGlue glue{*global_curl, "http://127.0.0.1:1/wms", context};
  SatelliteDownloadGlue::Set(&glue);
  AddFile("rain.tif");
  Open();

  const unsigned sat = IndexOf("Geo colour (MTG) (Satellite)");
  list->UseItem(sat);
  EXPECT_EQ(GetActiveSatelliteLayer(), 4);
  EXPECT_EQ(list->GetActive(), int(sat));
  EXPECT_TRUE(list->GetDisableButton()->IsEnabled());

  list->UseItem(IndexOf("rain.tif"));
  EXPECT_EQ(GetActiveSatelliteLayer(), -1);
  ASSERT_NE(OnMap(), nullptr);
  EXPECT_STREQ(OnMap()->GetLabel(), "rain.tif");
  EXPECT_EQ(list->GetActive(), int(IndexOf("rain.tif")));

  /* back to the satellite, then "Disable": both are gone */
  list->UseItem(sat);
  EXPECT_EQ(list->GetActive(), int(sat));
  list->GetDisableButton()->Click();
  EXPECT_EQ(GetActiveSatelliteLayer(), -1);
  EXPECT_EQ(map.GetCurrentOverlay(), nullptr);
  EXPECT_EQ(list->GetActive(), -1);

  Close();
  SatelliteDownloadGlue::Set(nullptr);
  glue.Shutdown();
}

namespace {

struct ConfigPanelFixture : ::testing::Test {
  UiTest::Driver ui;
  ComputerSettings settings;
  decltype(WeatherMapOverlay::get_computer_settings)::Scoped hook{
    WeatherMapOverlay::get_computer_settings, [this] { return &settings; }};

  void SetUp() override {
    settings.SetDefaults();
    Profile::GetMap().Clear();
  }
};

} // namespace

TEST_F(ConfigPanelFixture, TheSwitchGoesToTheSettingsAndTheProfile)
{
  const PixelRect rc{0, 0, 400, 300};
  WeatherConfigPanel panel;
  panel.Initialise(ui.GetMainWindow(), rc);
  panel.Prepare(ui.GetMainWindow(), rc);
  EXPECT_FALSE(panel.GetValueBoolean(WeatherConfigPanel::ENABLE_TIM));

  bool changed = false;
  EXPECT_TRUE(panel.Save(changed));
  EXPECT_FALSE(changed);
  EXPECT_FALSE(Profile::GetMap().Exists("EnableThermalInformationMap"));

  panel.LoadValue(WeatherConfigPanel::ENABLE_TIM, true);
  EXPECT_TRUE(panel.Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(settings.weather.enable_tim);
  EXPECT_EQ(Profile::Get("EnableThermalInformationMap", ""), std::string("1"));
  panel.Unprepare();
}
