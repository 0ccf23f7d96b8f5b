#include "support/ProgramHarness.hpp"
#include "support/FakeHttpServer.hpp"
#include "Weather/SkySight/NetCdfFixture.hpp"
#include "Weather/SkySight/Client.hpp"
#include "Weather/ControlsWidget.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapOverlay.hpp"
#include "TestUtil/TempDir.hpp"
#include "TestUtil/ZipBuilder.hpp"

#include <SDL_keycode.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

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
  server.Route("/api/auth", {.body = fmt::format(R"({{"key":"KEY-e2e-31","valid_until":{}}})",
                                                  now + 10 * 86400)});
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

  EXPECT_EQ(program.Stop(), 0);

  /* neither the password nor the key is in the log */
  const std::string log = program.Log();
  EXPECT_EQ(log.find("e2e-Secret-5"), std::string::npos);
  EXPECT_EQ(log.find("KEY-e2e-31"), std::string::npos);
}
