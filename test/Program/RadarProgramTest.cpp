#include "support/ProgramHarness.hpp"
#include "support/FakeHttpServer.hpp"
#include "Weather/Radar/TiffBuilder.hpp"
#include "Weather/Radar/Composite.hpp"
#include "Shell/MainWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace std::chrono_literals;
using namespace TiffBuilder;

namespace {

/** 320 km square around 52.5 N 13.4 E, 2 km a pixel, 45 dBZ. */
std::string
MakeComposite()
{
  constexpr unsigned TILE = 32, ACROSS = 5;
  const Writer w{false};
  std::vector<std::uint32_t> offsets, counts;
  std::string data;
  for (unsigned i = 0; i < ACROSS * ACROSS; ++i) {
    const std::string tile = DeflatedTile(w, TILE * TILE, 45.f);
    offsets.push_back(std::uint32_t(16384 + data.size()));
    counts.push_back(std::uint32_t(tile.size()));
    data += tile;
  }
  const auto centre = OPERA::Project(52.5, 13.4);
  return w.Build({LevelTags(w, TILE * ACROSS, TILE * ACROSS, TILE, offsets,
                            counts, 2000, centre.x - 160000, centre.y + 160000)},
                 data);
}

/** The bucket's path of @p url. */
std::string
PathOf(const std::string &url)
{
  return url.substr(url.find("/openradar-24h"));
}

} // namespace

TEST(ProgramRadar, ARadarPageShowsTheTilesAroundTheAircraft)
{
  const std::string composite = MakeComposite();
  FakeHttpServer server;
  /* the program takes the composite of its own clock: serve this one and
     the next, should a five-minute step fall into the test */
  const auto now = std::chrono::system_clock::now();
  for (auto t : {now, now + 5min, now + 10min})
    server.Route(PathOf(OPERA::GetCompositeURL("http://x/openradar-24h", t)),
                 FakeHttpServer::Response::Ranges(composite));

  E2E::Program program;
  program.Profile("RadarObjectStoreUrl", server.Url(""));
  /* the first page: the map alone with the rain radar */
  program.Profile("Page0Layout", "1");
  program.Profile("Page0InfoBoxMode", "0");
  program.Profile("Page0InfoBoxPanel", "0");
  program.Profile("Page0Main", "0");
  program.Profile("Page0Bottom", "0");
  program.Profile("Page0Overlay", "5");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  const E2E::IgcFix fix{.time = 12 * 3600, .latitude = 52.5,
                        .longitude = 13.4, .pressure_altitude = 1500,
                        .gps_altitude = 1500, .valid = true};
  for (const auto &sentence : E2E::FixSentences(fix, nullptr, "010626"))
    ASSERT_TRUE(program.SendNMEA(sentence));

  /* the 25 slots fill with radar pictures, the label names the source */
  unsigned shown = 0;
  std::string label;
  unsigned colour = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      shown = 0;
      auto *main = GetMainWindow();
      auto *map = main != nullptr ? main->GetMap() : nullptr;
      if (map == nullptr)
        return;
      for (unsigned i = 0; i < 25; ++i)
        if (auto *o = dynamic_cast<const MapOverlayBitmap *>(map->GetOverlay(i))) {
          ++shown;
          label = o->GetLabel();
          const auto &bitmap = o->GetBitmap();
          colour = bitmap.IsDefined() ? 1 : 0;
        }
    });
    return shown == 25;
  }, 60s)) << shown << "\n" << program.Log();
  EXPECT_EQ(label, "Radar — EUMETNET OPERA");
  EXPECT_EQ(colour, 1u);

  /* the header once; everything else is a range of a source tile */
  unsigned headers = 0, whole = 0;
  for (const auto &r : server.GetRequests()) {
    const auto range = r.Header("Range");
    headers += range == "bytes=0-16383";
    whole += range.empty();
  }
  EXPECT_EQ(headers, 1u);
  EXPECT_EQ(whole, 0u);
}
