#include "support/ProgramHarness.hpp"
#include "support/FakeHttpServer.hpp"
#include "support/DialogProbe.hpp"
#include "Weather/Dialog/CredentialGate.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "WeatherForecasts/SkySight/NetCdfFixture.hpp"
#include "WeatherForecasts/SkySight/SkySightClient.hpp"
#include "WeatherForecasts/SkySight/LiveTiles.hpp"
#include "Toolkit/Image/ImageTestUtil.hpp"
#include "Weather/ControlsWidget.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapOverlay.hpp"
#include "support/TempDir.hpp"
#include "support/ZipBuilder.hpp"

#include <SDL_keycode.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const GeoPoint aircraft = GeoPoint::FromDegrees(6.0, 46.5);

struct RGB {
  int r, g, b;
};

/** The map pixel 40 pixels west of the aircraft, redrawn. */
RGB
ReadMapPixel(E2E::Program &program)
{
  PixelPoint probe{-1, -1};
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    map->FullRedraw();
    const PixelRect rc = map->GetPosition();
    const PixelPoint s = map->GetRenderProjection().GeoToScreen(aircraft);
    probe = {rc.left + s.x - 40, rc.top + s.y};
  });
  PixelSize size;
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < 2; ++i)
    rgb = program.ReadFrame(size);
  if (probe.x < 0 || probe.y < 0 || unsigned(probe.x) >= size.width ||
      unsigned(probe.y) >= size.height)
    return {-1, -1, -1};
  const std::uint8_t *q = &rgb[(std::size_t(probe.y) * size.width + probe.x) * 3];
  return {q[0], q[1], q[2]};
}

/** A ZIP of a netCDF grid of "wstar" = 1 over 5..7 E, 46..47 N. */
std::string
MakeForecastZip()
{
  TestUtil::TempDir dir{"skysight-e2e-grid"};
  SkySightTest::Grid grid;
  grid.variable = "wstar";
  grid.lats = {47, 46.5, 46};
  grid.lons = {5, 6, 7};
  grid.values.assign(9, 1);
  const auto nc = (fs::path{dir.c_str()} / "g.nc").string();
  SkySightTest::WriteGrid(nc, grid);
  WaypointTest::ZipBuilder zip;
  zip.Add("data/forecast.nc", TestUtil::ReadFile(nc));
  return zip.Finish();
}

/**
 * The SkySight API: the login answers @p key, one region, the layer
 * "wstar" and today's 12:00 and 15:00 forecasts (the same file).
 */
void
ServeSkySight(FakeHttpServer &server, const char *key, std::int64_t now)
{
  const std::int64_t day = now - now % 86400;
  constexpr std::int64_t H = 3600;
  server.Route("/api/auth", {.body = fmt::format(R"({{"key":"{}","valid_until":{}}})",
                                                  key, now + 10 * 86400)});
  server.Route("/api/regions", {.body = R"([{"id":"EUROPE","name":"Europe"}])"});
  server.Route("/api/layers", {.body = R"([{"id":"wstar","name":"Thermal",
    "legend":{"colors":[{"value":0.5,"color":[220,0,0]},{"value":2,"color":[0,0,220]}]}}])"});
  server.Route("/api/data", {.body = fmt::format(R"([
    {{"layer_id":"wstar","time":{},"link":"{}"}},
    {{"layer_id":"wstar","time":{},"link":"{}"}}])",
    day + 12 * H, server.Url("/api/files/noon.zip"),
    day + 15 * H, server.Url("/api/files/later.zip"))});
  server.Route("/api/data/last_updated", {.body = "[]"});
  const std::string zip = MakeForecastZip();
  server.Route("/api/files/noon.zip", {.body = zip});
  server.Route("/api/files/later.zip", {.body = zip});
}

unsigned
CountRequests(const FakeHttpServer &server, std::string_view prefix)
{
  unsigned n = 0;
  for (const auto &r : server.GetRequests())
    if (r.target.starts_with(prefix))
      ++n;
  return n;
}

} // namespace

/* The client made at start-up logs in and loads the catalog; a SkySight
   page shows its layer's forecast at the page's time; "RIGHT" and "UP"
   in the "weather" mode step the time and the layer. */
TEST(Program, SkySightPageShowsTheForecastAndStepsTimeAndLayer)
{
  const std::int64_t now = std::time(nullptr);
  const std::int64_t day = now - now % 86400;
  constexpr std::int64_t H = 3600;

  FakeHttpServer server;
  ServeSkySight(server, "KEY-e2e-31", now);

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("SkySightApiUrl", server.Url("/api"));
  program.Profile("SkySightEmail", "pilot@example.org");
  program.Profile("SkySightPassword", "e2e-Secret-5");
  program.Profile("SkySightRegion", "EUROPE");
  program.Profile("SkySightAutoUpdate", "1");
  program.Profile("SkySightSelectedLayers", "wstar,satellite");
  program.Profile("Page0Layout", "1");
  program.Profile("Page0InfoBoxMode", "0");
  program.Profile("Page0InfoBoxPanel", "0");
  program.Profile("Page0Main", "0");
  program.Profile("Page0Bottom", "2");
  program.Profile("Page0Overlay", "4");
  program.Profile("Page0SkysightOverlay", "wstar");
  program.Profile("Page0SkySightTime", std::to_string(day + 12 * H));
  program.Profile("Page1Layout", "0");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  E2E::IgcFix storage{}, *previous = nullptr;
  ASSERT_TRUE(E2E::SendFix(program, aircraft, 1200, 12 * 3600, previous,
                           storage)) << program.Log();
  ASSERT_TRUE(E2E::SendFix(program, aircraft, 1200, 12 * 3600 + 2, previous,
                           storage)) << program.Log();

  /* logged in, the catalog and the stored selection loaded */
  bool loaded = false;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      auto client = GetSkySightClient();
      loaded = client != nullptr && client->GetAPI().AreLayersLoaded() &&
        client->GetAPI().IsSelected("wstar") && client->IsActive("wstar");
    });
    return loaded;
  }, 30s)) << program.Log();
  EXPECT_GE(CountRequests(server, "/api/auth"), 1u);

  /* the noon step is downloaded, decoded and drawn in slot 0 */
  std::string label;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      GetMainWindow()->GetMap()->Invalidate();
      if (const auto *o = GetMainWindow()->GetMap()->GetOverlay(0))
        label = o->GetLabel();
    });
    return !label.empty();
  }, 30s)) << program.Log();
  EXPECT_NE(label.find("SkySight: Thermal ("), std::string::npos) << label;
  EXPECT_NE(label.find(" 12:00)"), std::string::npos) << label;
  EXPECT_EQ(CountRequests(server, "/api/files/later.zip"), 0u);

  /* the legend's red over the map, read back */
  RGB seen{};
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    seen = ReadMapPixel(program);
    return seen.r > seen.b + 60 && seen.r > seen.g + 60;
  }, 20s)) << seen.r << "," << seen.g << "," << seen.b << "\n" << program.Log();

  bool bar = false;
  program.OnUI([&]{
    bar = dynamic_cast<WeatherMapOverlay::ControlsWidget *>(
      GetMainWindow()->GetBottomWidget()) != nullptr;
  });
  EXPECT_TRUE(bar);

  /* "RIGHT" pins the next step; no later one to step to */
  program.OnUI([]{ InputEvents::FindEventHandler("Mode")("weather"); });
  program.Key(SDLK_RIGHT);
  std::int64_t page_time = 0;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{ page_time = GetUISettings().pages.pages[0].skysight_time; });
    return page_time == day + 15 * H;
  }, 10s)) << page_time - day;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return CountRequests(server, "/api/files/later.zip") > 0;
  }, 20s));

  /* "UP" steps to the next selected layer: the live satellite tiles */
  program.Key(SDLK_UP);
  std::string layer;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      layer = GetUISettings().pages.pages[0].skysight_overlay.c_str();
    });
    return layer == "satellite";
  }, 10s)) << layer;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([]{ GetMainWindow()->GetMap()->Invalidate(); });
    return CountRequests(server, "/api/satellite/") > 0;
  }, 20s)) << program.Log();

  /* the tiles of ten minutes ago in the cache, the nearest one only as
     its coarser parent: the mosaic shows them, the parent first */
  std::size_t n_targets = 0;
  GeoBitmap::TileData parent;
  const std::string jpeg = [] {
    std::vector<std::uint8_t> pixels(16 * 16 * 3, 90);
    return EncodeJPEG(16, 16, 3, pixels);
  }();
  program.OnUI([&]{
    auto client = GetSkySightClient();
    auto *map = GetMainWindow()->GetMap();
    /* panned to a corner of the layer's tiles, where the view spans
       four of them or more */
    map->SetPan(GeoPoint::FromDegrees(0.0, 48.96));
    std::vector<GeoBitmap::TileData> targets;
    for (double scale : {100000., 200000., 50000.}) {
      map->SetMapScaleNow(scale);
      const auto &projection = map->VisibleProjection();
      const auto &visible = projection.GetScreenBounds();
      const double z = std::max(std::round(projection.GetWebMapZoom()), 0.);
      const unsigned zoom = SkySight::GetLiveTileZoom(unsigned(z), 1, 7);
      targets = SkySight::CollectLiveTileTargets(GeoBitmap::GetTile(visible, zoom),
                                                 visible, std::nullopt);
      if (targets.size() >= 4)
        break;
    }
    auto &api = client->GetAPI();
    const auto *layer = api.FindLayer("satellite");
    const std::int64_t t = std::time(nullptr) / 600 * 600 - 600;
    for (std::size_t i = 1; i < targets.size(); ++i)
      TestUtil::WriteFile(api.GetLiveTilePath(*layer, t, targets[i]).c_str(), jpeg);
    if (!targets.empty() && targets[0].zoom > 1) {
      parent = SkySight::GetAncestorTile(targets[0], 1);
      TestUtil::WriteFile(api.GetLiveTilePath(*layer, t, parent).c_str(), jpeg);
    }
    n_targets = targets.size();
    client->Invalidate();
  });
  ASSERT_GT(n_targets, 1u);
  ASSERT_TRUE(parent.IsDefined());

  unsigned tiles = 0;
  std::string first_label;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      auto *map = GetMainWindow()->GetMap();
      map->Invalidate();
      tiles = 0;
      for (unsigned i = 0; i < 25; ++i)
        if (const auto *o = map->GetOverlay(i);
            o != nullptr && std::string_view{o->GetLabel()}.starts_with("SkySight: Satellite ("))
          ++tiles;
      if (const auto *o = map->GetOverlay(0))
        first_label = o->GetLabel();
    });
    return tiles == n_targets;
  }, 20s)) << tiles << " of " << n_targets << "\n" << program.Log();
  EXPECT_EQ(first_label, fmt::format("SkySight: Satellite ({}/{}/{})",
                                     parent.zoom, parent.x, parent.y));

  EXPECT_EQ(program.Stop(), 0);

  /* neither the password nor the key is in the log */
  const std::string log = program.Log();
  EXPECT_EQ(log.find("e2e-Secret-5"), std::string::npos);
  EXPECT_EQ(log.find("KEY-e2e-31"), std::string::npos);
}

namespace {

/** The centre of the SkySight tab's button @p caption: one of the list's
    buttons, else a button row of its options panel. */
PixelPoint
SkySightTabButton(const std::string &caption)
{
  WidgetDialog *d = E2E::TopDialog();
  auto *tabs = d != nullptr ? dynamic_cast<TabWidget *>(&d->GetWidget()) : nullptr;
  auto *gate = tabs != nullptr
    ? dynamic_cast<WeatherCredentialGateWidget *>(&tabs->GetWidget(0))
    : nullptr;
  if (gate == nullptr || !gate->IsShowingContent())
    return {-1, -1};
  auto *two = dynamic_cast<TwoWidgets *>(&gate->GetContent());
  if (two == nullptr)
    return {-1, -1};
  auto caption_of = [](const Button &b) -> std::string {
    const auto *text = dynamic_cast<const TextButtonRenderer *>(&b.GetRenderer());
    return text != nullptr ? std::string{text->GetCaption()} : std::string{};
  };
  if (auto *list = dynamic_cast<ButtonPanelWidget *>(&two->GetFirst())) {
    auto &panel = list->GetButtonPanel();
    for (unsigned i = 0; i < panel.GetCount(); ++i)
      if (caption_of(panel.GetButton(i)) == caption)
        return E2E::CentreOf(panel.GetButton(i));
  }
  if (auto *options = dynamic_cast<RowFormWidget *>(&two->GetSecond()))
    for (unsigned i = 0; i < options->GetRowCount(); ++i)
      if (auto *b = dynamic_cast<Button *>(options->GetRow(i).window.get());
          b != nullptr && caption_of(*b) == caption)
        return E2E::CentreOf(*b);
  return {-1, -1};
}

} // namespace

/* "Weather" "skysight" opens the SkySight tab; "Preload Selected" fetches
   and decodes the selected layer's steps after its question, and "Clear
   downloaded data" empties the cache after its own. */
TEST(Program, SkySightTabPreloadsTheSelectionAndClearsTheCache)
{
  const std::int64_t now = std::time(nullptr);

  FakeHttpServer server;
  ServeSkySight(server, "KEY-e2e-32", now);

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("SkySightApiUrl", server.Url("/api"));
  program.Profile("SkySightEmail", "pilot@example.org");
  program.Profile("SkySightPassword", "e2e-Secret-6");
  program.Profile("SkySightRegion", "EUROPE");
  program.Profile("SkySightAutoUpdate", "0");
  program.Profile("SkySightSelectedLayers", "wstar");
  ASSERT_TRUE(program.Start()) << program.Log();

  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool loaded = false;
    program.OnUI([&]{
      auto client = GetSkySightClient();
      loaded = client != nullptr && client->GetAPI().AreLayersLoaded() &&
        client->GetAPI().IsSelected("wstar");
    });
    return loaded;
  }, 30s)) << program.Log();
  /* automatic update is off: nothing downloaded yet */
  EXPECT_EQ(CountRequests(server, "/api/files/"), 0u);

  E2E::MessageBoxes boxes;
  boxes.answer = [](const std::string &) { return IDYES; };
  boxes.Install(program);

  program.Post([]{ InputEvents::FindEventHandler("Weather")("skysight"); });
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "Weather: SkySight";
  })) << E2E::TopCaption(program) << "\n" << program.Log();

  PixelPoint preload{-1, -1};
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{ preload = SkySightTabButton("Preload Selected"); });
    return preload.x >= 0;
  })) << "the account is known: the tab shows the SkySight widget";
  program.Click(preload);
  ASSERT_TRUE(boxes.WaitFor("SkySight offline cache: ")) << boxes.All();

  /* both of today's steps fetched and decoded into the cache */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return CountRequests(server, "/api/files/noon.zip") > 0 &&
      CountRequests(server, "/api/files/later.zip") > 0;
  }, 30s)) << program.Log();
  unsigned files = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool active = true;
    program.OnUI([&]{
      auto client = GetSkySightClient();
      active = client->GetAPI().IsPreloadActive();
      files = client->GetCacheUsage().files;
    });
    return !active && files >= 2;
  }, 30s)) << files << "\n" << program.Log();

  PixelPoint clear{-1, -1};
  program.OnUI([&]{ clear = SkySightTabButton("Clear downloaded data"); });
  ASSERT_GE(clear.x, 0);
  program.Click(clear);
  ASSERT_TRUE(boxes.WaitFor("Clear SkySight cache: Delete ")) << boxes.All();
  EXPECT_TRUE(boxes.WaitFor("Clear SkySight cache: Deleted ")) << boxes.All();
  unsigned left = 1;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{ left = GetSkySightClient()->GetCacheUsage().files; });
    return left < files;
  })) << left << " of " << files;

  EXPECT_EQ(program.Stop(), 0);
  const std::string log = program.Log();
  EXPECT_EQ(log.find("e2e-Secret-6"), std::string::npos);
  EXPECT_EQ(log.find("KEY-e2e-32"), std::string::npos);
}
