#include "support/ProgramHarness.hpp"
#include "support/FakeHttpServer.hpp"
#include "WeatherForecasts/XCTherm/XCThermGeoJSON.hpp"
#include "Forms/Progress/ProgressWidget.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapItem.hpp"
#include "MovingMap/MapItemList.hpp"
#include "MovingMap/MapItemListBuilder.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr const char *P = "vertical_wind_3000amsl";
constexpr const char *PASSWORD = "s3cret-page-e2e";
constexpr const char *TOKEN = "tok-page-e2e-91";

const GeoPoint AIRCRAFT = GeoPoint::FromDegrees(7.5, 46.5);

/** The run of 00 UTC: hour h is step h. */
std::string
SlicePath(int step)
{
  return fmt::format("/forecast/icon-ch/20260601/00/{:03}/{}.geojson", step, P);
}

std::string
Band(double min, double max, double lon0, double lon1)
{
  return fmt::format("{{\"type\":\"Feature\",\"properties\":{{\"min\":{0},\"max\":{1}}},"
                     "\"geometry\":{{\"type\":\"MultiPolygon\",\"coordinates\":"
                     "[[[[{2},46],[{3},46],[{3},47],[{2},47],[{2},46]]]]}}}}\n",
                     min, max, lon0, lon1);
}

/** Lift (orange) west of the aircraft and sink (blue) east of it; the
    other hours have them the other way round. */
std::string
Slice(bool present)
{
  return present
    ? Band(2, 3, 7, 7.5) + Band(-3, -2, 7.5, 8)
    : Band(-3, -2, 7, 7.5) + Band(2, 3, 7.5, 8);
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb
PixelAt(const std::vector<std::uint8_t> &frame, PixelSize size, PixelPoint p)
{
  if (p.x < 0 || p.y < 0 || unsigned(p.x) >= size.width ||
      unsigned(p.y) >= size.height)
    return {};
  const std::size_t i = (std::size_t(p.y) * size.width + p.x) * 3;
  return {frame[i], frame[i + 1], frame[i + 2]};
}

} // namespace

/* An XC Therm page with nothing cached fetches its layer by itself,
   with the progress bar above the map, retrying a 503; then the present
   hour's bands cover the map in their colours, and the map items tell
   their value. */
TEST(ProgramXCTherm, APageWithoutCachedHoursFetchesAndShowsThePresentHour)
{
  FakeHttpServer account, tiles, elsewhere;
  account.Route("/api/accounts/authenticate", FakeHttpServer::Response{
    .body = std::string{"{\"jwtToken\":\""} + TOKEN + "\"}"});
  tiles.Route("/forecast/icon-ch/index.json", FakeHttpServer::Response{
    .body = std::string{"{\"parameters\":{\""} + P +
      "\":{\"slots\":[{\"run\":\"2026-06-01T00:00:00Z\",\"steps\":{\"min\":0,\"max\":48}}]}}}"});
  for (int step : {13, 15})
    tiles.Route(SlicePath(step), FakeHttpServer::Response{.body = Slice(false)});
  auto burst = std::make_shared<std::atomic<unsigned>>(0);
  tiles.Route(SlicePath(14), [burst](const FakeHttpServer::Request &) {
    FakeHttpServer::Response r;
    if ((*burst)++ == 0)
      r.status = 503;
    else
      r.body = Slice(true);
    return r;
  });
  /* the first answer for 16 sends the client to another port: not
     followed, so the token never goes there */
  elsewhere.Route(SlicePath(16), FakeHttpServer::Response{.body = Slice(false)});
  auto moved = std::make_shared<std::atomic<unsigned>>(0);
  const std::string elsewhere_url = elsewhere.Url(SlicePath(16));
  tiles.Route(SlicePath(16), [moved, elsewhere_url](const FakeHttpServer::Request &) {
    if ((*moved)++ == 0)
      return FakeHttpServer::Response::Redirect(elsewhere_url, 302);
    return FakeHttpServer::Response{.body = Slice(false)};
  });

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("XCThermEmail", "pilot@example.org");
  program.Profile("XCThermPassword", PASSWORD);
  program.Profile("XCThermAccountServer", account.Url(""));
  program.Profile("XCThermTileServer", tiles.Url(""));
  /* the first page: the map alone with XC Therm, layer and hour
     automatic */
  program.Profile("Page0Layout", "1");
  program.Profile("Page0InfoBoxMode", "0");
  program.Profile("Page0InfoBoxPanel", "0");
  program.Profile("Page0Main", "0");
  program.Profile("Page0Bottom", "0");
  program.Profile("Page0Overlay", "3");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  /* 14:20 UTC at 3000 m */
  const E2E::IgcFix fix{.time = 14 * 3600 + 20 * 60, .latitude = 46.5,
                        .longitude = 7.5, .pressure_altitude = 3000,
                        .gps_altitude = 3000, .valid = true};
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    for (const auto &sentence : E2E::FixSentences(fix, nullptr, "010626"))
      program.SendNMEA(sentence);
    bool there = false;
    program.OnUI([&]{
      const auto &basic = GetUIBlackboard().Basic();
      there = basic.location_available && basic.time_available &&
        basic.date_time_utc.hour == 14;
    });
    return there;
  })) << program.Log();

  /* the index came when the online services started, but no span was
     chosen yet: nothing was fetched */
  EXPECT_TRUE(E2E::Program::WaitFor([&]{ return tiles.CountRequests() >= 1; }))
    << program.Log();
  EXPECT_EQ(tiles.CountRequests(), 1u);

  /* the pilot picks two hours ahead; the page is shown again */
  ASSERT_TRUE(program.OnUI([]{
    GetComputerSettings().weather.xctherm.span = 2;
    PageActions::Update(GetUIState(), GetUISettings().pages, *GetMainWindow());
  }));

  /* the bar stands above the map while the run waits out the 503 */
  std::string text;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      const MainWindow *w = GetMainWindow();
      const auto *top = w != nullptr
        ? dynamic_cast<const ProgressWidget *>(w->GetTopWidget()) : nullptr;
      text = top != nullptr && top->GetBar() != nullptr
        ? std::string(top->GetBar()->GetText()) : std::string{};
    });
    return text.starts_with("Downloading XC Therm Vertical wind 3000 m AMSL (2/4)");
  })) << text << "\n" << program.Log();

  /* a frame before the bands */
  struct Points {
    PixelPoint west, east;
    GeoPoint west_geo, east_geo;
  } points;
  const auto locate = [&]{
    program.OnUI([&]{
      auto *map = GetMainWindow()->GetMap();
      map->FullRedraw();
      const auto &projection = map->VisibleProjection();
      const double d = projection.GetMapScale();
      points.west_geo = GeoVector(d, Angle::Degrees(270)).EndPoint(AIRCRAFT);
      points.east_geo = GeoVector(d, Angle::Degrees(90)).EndPoint(AIRCRAFT);
      points.west = E2E::InMainWindow(*map, projection.GeoToScreen(points.west_geo));
      points.east = E2E::InMainWindow(*map, projection.GeoToScreen(points.east_geo));
    });
  };
  locate();
  PixelSize size;
  auto frame = program.ReadFrame(size);
  const Rgb west_before = PixelAt(frame, size, points.west);
  const Rgb east_before = PixelAt(frame, size, points.east);

  /* the run ends; the map shows the present hour of the settings layer */
  bool shows = false;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      const auto *map = GetMainWindow()->GetMap();
      const auto *overlay =
        dynamic_cast<const XCThermGeoJSONOverlay *>(map->GetCurrentOverlay());
      shows = overlay != nullptr && overlay->Shows(P, 14);
    });
    return shows;
  }, 90s)) << program.Log();

  locate();
  frame = program.ReadFrame(size);
  const Rgb west = PixelAt(frame, size, points.west);
  const Rgb east = PixelAt(frame, size, points.east);

  /* orange lift west, blue sink east, both translucent over the map */
  EXPECT_GT(west.r - west.b, 50) << west.r << "," << west.g << "," << west.b;
  EXPECT_GT(east.b - east.r, 50) << east.r << "," << east.g << "," << east.b;
  EXPECT_LT(std::abs(west_before.r - west_before.b), 30)
    << west_before.r << "," << west_before.g << "," << west_before.b;
  EXPECT_LT(std::abs(east_before.r - east_before.b), 30);
  EXPECT_GT(west.g, 100) << "not opaque";
  EXPECT_GT(east.g, 100) << "not opaque";

  /* the map items name the value there */
  std::string west_info, east_info;
  ASSERT_TRUE(program.OnUI([&]{
    for (auto [point, info] : {std::pair{points.west_geo, &west_info},
                               std::pair{points.east_geo, &east_info}}) {
      MapItemList list;
      map_add_weather_items(list, point);
      for (const MapItem *item : list)
        if (const auto *o = dynamic_cast<const OverlayMapItem *>(item))
          *info = o->info;
    }
  }));
  EXPECT_TRUE(west_info.starts_with("+2.5 m/s @ Vertical wind 3000 m AMSL (14Z)"))
    << west_info;
  EXPECT_TRUE(east_info.starts_with("-2.5 m/s @ Vertical wind 3000 m AMSL (14Z)"))
    << east_info;

  /* the hour before, the present one (its 503 retried) and two ahead;
     the redirected one again at its own host */
  EXPECT_EQ(moved->load(), 2u);
  EXPECT_EQ(burst->load(), 2u);
  for (int step : {13, 15}) {
    unsigned n = 0;
    for (const auto &r : tiles.GetRequests())
      n += r.target == SlicePath(step);
    EXPECT_EQ(n, 1u) << step;
  }
  EXPECT_EQ(elsewhere.CountRequests(), 0u);

  /* the password only to the login, the token only to the tile host */
  for (const auto &r : account.GetRequests()) {
    EXPECT_EQ(r.target, "/api/accounts/authenticate");
    EXPECT_EQ(r.Header("Authorization"), "");
  }
  EXPECT_GE(account.CountRequests(), 1u);
  for (const auto &r : tiles.GetRequests()) {
    EXPECT_EQ(r.body.find(PASSWORD), std::string::npos);
    if (r.target != "/forecast/icon-ch/index.json") {
      EXPECT_EQ(r.Header("Authorization"), std::string{"Bearer "} + TOKEN);
    }
  }
  const std::string log = program.Log();
  EXPECT_NE(log.find("xctherm: auto-fetching active layer vertical_wind_3000amsl"),
            std::string::npos);
  EXPECT_EQ(log.find(PASSWORD), std::string::npos);
  EXPECT_EQ(log.find(TOKEN), std::string::npos);
}
