#include "support/ProgramHarness.hpp"
#include "support/FakeHttpServer.hpp"
#include "Weather/Satellite/SatelliteTestUtil.hpp"
#include "Weather/Satellite/EUMETView.hpp"
#include "Weather/Satellite/SatelliteDownloadGlue.hpp"
#include "Weather/Satellite/SatelliteOverlay.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/Pages.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>

using namespace std::chrono_literals;
using namespace SatelliteTest;

namespace {

std::string
WmsTime(EUMETView::TimePoint t)
{
  using namespace std::chrono;
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss hms{floor<minutes>(t - day)};
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%04d-%02u-%02uT%02d:%02d:00Z",
                int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()),
                int(hms.hours().count()), int(hms.minutes().count()));
  return buffer;
}

} // namespace

TEST(ProgramSatellite, ASatellitePageShowsTheLayerAndStepsBackInTime)
{
  /* the newest frame of the program's clock is not out yet (nor any
     later one, should the test cross a frame); the one before is */
  const auto &layer = EUMETView::GetSatelliteLayer(1);
  const auto newest = *EUMETView::GetFrameTime(layer, std::chrono::system_clock::now());
  const std::string missing_from = WmsTime(newest);
  const std::string png = RampPNG();

  FakeHttpServer server;
  server.Route("/geoserver/wms", [&](const FakeHttpServer::Request &r) {
    const std::string time = QueryValue(r.target, "TIME");
    FakeHttpServer::Response response;
    response.body = time >= missing_from ? MissingFrameXML(time) : png;
    return response;
  });

  E2E::Program program;
  program.Profile("EUMETViewServerUrl", server.Url(""));
  /* the first page: the map alone with the visible-light layer */
  program.Profile("Page0Layout", "1");
  program.Profile("Page0InfoBoxMode", "0");
  program.Profile("Page0InfoBoxPanel", "0");
  program.Profile("Page0Main", "0");
  program.Profile("Page0Bottom", "0");
  program.Profile("Page0Overlay", "6");
  program.Profile("Page0SatelliteLayer", "1");
  program.Profile("Page1Layout", "1");
  program.Profile("Page1InfoBoxMode", "0");
  program.Profile("Page1InfoBoxPanel", "0");
  program.Profile("Page1Main", "0");
  program.Profile("Page1Bottom", "0");
  program.Profile("Page1Overlay", "0");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  const E2E::IgcFix fix{.time = 12 * 3600, .latitude = 47.0,
                        .longitude = 8.0, .pressure_altitude = 1500,
                        .gps_altitude = 1500, .valid = true};
  for (const auto &sentence : E2E::FixSentences(fix, nullptr, "010626"))
    ASSERT_TRUE(program.SendNMEA(sentence));

  unsigned shown = 0;
  std::string label;
  int active = -2;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      shown = 0;
      active = GetActiveSatelliteLayer();
      auto *main = GetMainWindow();
      auto *map = main != nullptr ? main->GetMap() : nullptr;
      if (map == nullptr)
        return;
      for (unsigned i = 0; i < 25; ++i)
        if (auto *o = dynamic_cast<const MapOverlayBitmap *>(map->GetOverlay(i))) {
          shown += o->GetBitmap().IsDefined();
          label = o->GetLabel();
        }
    });
    return shown == 25;
  }, 90s)) << shown << "\n" << program.Log();
  EXPECT_EQ(active, 1);

  /* the frame one interval back, with its attribution */
  const auto shown_frame = newest - 10min;
  const std::string hhmm = WmsTime(shown_frame).substr(11, 5);
  EXPECT_TRUE(label.starts_with("Visible 0.6 µm (MTG) " + hhmm + "Z — "
                                "Contains modified EUMETSAT Meteosat data "))
    << label;

  /* the newest time first (a later one should the clock have crossed a
     frame), then back to the frame that is there, each tile once */
  const auto requests = server.GetRequests();
  ASSERT_GE(requests.size(), 26u);
  EXPECT_GE(QueryValue(requests[0].target, "TIME"), missing_from);
  EXPECT_EQ(QueryValue(requests[0].target, "LAYERS"), "mtg_fd%3Avis06_hrfi");
  std::set<std::string> boxes;
  for (const auto &r : requests) {
    if (QueryValue(r.target, "TIME") == WmsTime(shown_frame)) {
      EXPECT_TRUE(boxes.insert(QueryValue(r.target, "BBOX")).second)
        << r.target;
    }
  }
  EXPECT_GE(boxes.size(), 25u);

  /* the next page has no overlay: the tiles go with the selection */
  program.OnUI([]{
    PageActions::Next(GetUIState(), GetUISettings().pages, *GetMainWindow(),
                      std::chrono::steady_clock::now());
  });
  program.OnUI([&]{
    shown = 0;
    auto *map = GetMainWindow()->GetMap();
    for (unsigned i = 0; i < 25; ++i)
      shown += map->GetOverlay(i) != nullptr;
    active = GetActiveSatelliteLayer();
  });
  EXPECT_EQ(shown, 0u);
  EXPECT_EQ(active, -1);
}
