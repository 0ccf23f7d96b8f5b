#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "support/FakeHttpServer.hpp"
#include "Weather/Radar/TiffBuilder.hpp"
#include "Weather/Radar/Composite.hpp"
#include "Weather/Radar/RadarDownloadGlue.hpp"
#include "Weather/WebServices.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/RadarGlue.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "Foundation/OS/DataPath.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <set>
#include <string>
#include <optional>

using namespace std::chrono_literals;
using namespace TiffBuilder;

namespace {

constexpr unsigned TILE = 8, ACROSS = 20;

/** The lowest dBZ of each colour level. */
constexpr std::array<float, OPERA::N_LEVELS> THRESHOLDS{
  18.77f, 21.16f, 23.56f, 25.95f, 30.43f, 34.62f, 38.68f, 42.82f,
  47.81f, 50.77f, 53.73f, 56.69f, 60.7f, 62.96f, 66.14f};

/**
 * 320 km square around 52.5 N 13.4 E, 2 km a pixel, in 400 tiles of
 * 8 x 8; tile i echoes in colour level i mod 15, so that the area around
 * the aircraft shows all 15.
 */
std::string
MakeComposite()
{
  const Writer w{false};
  std::vector<std::uint32_t> offsets, counts;
  std::string data;
  for (unsigned i = 0; i < ACROSS * ACROSS; ++i) {
    const std::string tile = DeflatedTile(w, TILE * TILE,
                                          THRESHOLDS[i % OPERA::N_LEVELS] + 0.5f);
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

/** A program on a radar page (the map alone) with the composite served
    by a loopback object store, fed one fix. */
struct RadarProgram {
  const std::string composite = MakeComposite();
  FakeHttpServer server;
  E2E::Program program;

  RadarProgram() {
    /* the program takes the composite of its own clock: serve this one
       and the next, should a five-minute step fall into the test */
    const auto now = std::chrono::system_clock::now();
    for (auto t : {now, now + 5min, now + 10min})
      server.Route(PathOf(OPERA::GetCompositeURL("http://x/openradar-24h", t)),
                   FakeHttpServer::Response::Ranges(composite));

    program.Profile("RadarObjectStoreUrl", server.Url(""));
    program.Profile("Page0Layout", "1");
    program.Profile("Page0InfoBoxMode", "0");
    program.Profile("Page0InfoBoxPanel", "0");
    program.Profile("Page0Main", "0");
    program.Profile("Page0Bottom", "0");
    program.Profile("Page0Overlay", "5");
  }

  /* set and restored on the UI thread, which reads it */
  std::optional<decltype(weather_image_clock)::Scoped> clock;

  ~RadarProgram() noexcept {
    program.OnUI([this]{ clock.reset(); });
  }

  bool Start() {
    if (!program.Start() || !program.WaitForDevice())
      return false;
    const E2E::IgcFix fix{.time = 12 * 3600, .latitude = 52.5,
                          .longitude = 13.4, .pressure_altitude = 1500,
                          .gps_altitude = 1500, .valid = true};
    for (const auto &sentence : E2E::FixSentences(fix, nullptr, "010626"))
      if (!program.SendNMEA(sentence))
        return false;
    return true;
  }

  /** The radar pictures in the map's slots; their label. */
  unsigned CountShown(std::string *label = nullptr) {
    unsigned shown = 0;
    program.OnUI([&]{
      auto *main = GetMainWindow();
      auto *map = main != nullptr ? main->GetMap() : nullptr;
      if (map == nullptr)
        return;
      for (unsigned i = 0; i < OPERA::RADAR_SLOTS; ++i)
        if (auto *o = dynamic_cast<const MapOverlayBitmap *>(map->GetOverlay(i))) {
          shown += o->GetBitmap().IsDefined();
          if (label != nullptr)
            *label = o->GetLabel();
        }
    });
    return shown;
  }

  /** Waits until every tile is there and nothing more is fetched. */
  bool WaitFilled() {
    return E2E::Program::WaitFor([&]{
      bool idle = false;
      program.OnUI([&]{
        const auto *glue = GetRadarDownloadGlue();
        idle = glue != nullptr && !glue->IsBusy() && !glue->IsProgressShown();
      });
      return idle && CountShown() == OPERA::RADAR_SLOTS;
    }, 90s);
  }
};

} // namespace

TEST(ProgramRadar, ARadarPageShowsTheTilesAroundTheAircraft)
{
  RadarProgram radar;
  ASSERT_TRUE(radar.Start()) << radar.program.Log();
  ASSERT_TRUE(radar.WaitFilled())
    << radar.CountShown() << "\n" << radar.program.Log();

  std::string label;
  radar.CountShown(&label);
  EXPECT_EQ(label, "Radar — EUMETNET OPERA");

  /* the pictures, read back: opaque pixels of the 15 colours only, and
     all 15 of them around the aircraft */
  std::string folder;
  std::vector<GeoBitmap::TileData> wanted;
  radar.program.OnUI([&]{
    folder = MakeCacheSubdirectory("opera").c_str();
    wanted = GetRadarDownloadGlue()->GetState().GetWanted();
  });
  ASSERT_EQ(wanted.size(), OPERA::RADAR_SLOTS);

  std::set<std::uint32_t> palette, seen;
  for (unsigned level = 0; level < OPERA::N_LEVELS; ++level)
    palette.insert(OPERA::LevelColour(int(level)));
  unsigned foreign = 0;
  for (unsigned i = 0; i < OPERA::RADAR_SLOTS; ++i) {
    const auto path = folder + "/rain-" + std::to_string(i) + ".png";
    const UncompressedImage image = LoadImageFile(Path{path.c_str()});
    ASSERT_EQ(image.GetFormat(), UncompressedImage::Format::RGBA) << path;
    ASSERT_EQ(image.GetWidth(), 256u);
    for (unsigned y = 0; y < image.GetHeight(); ++y)
      for (unsigned x = 0; x < image.GetWidth(); ++x) {
        const std::uint8_t *p = image.GetData() + y * image.GetPitch() + x * 4;
        if (p[3] == 0)
          continue;
        const std::uint32_t rgb = (p[0] << 16) | (p[1] << 8) | p[2];
        foreign += p[3] != 255 || !palette.contains(rgb);
        seen.insert(rgb);
      }
  }
  EXPECT_EQ(foreign, 0u);
  EXPECT_EQ(seen, palette);

  /* the header once; every other request is a tile that one of the
     wanted map tiles needs, and each of those was asked */
  OPERA::RadarComposite composite;
  const auto header = OPERA::ParseCompositeHeader(
    std::as_bytes(std::span{radar.composite}).first(OPERA::HEADER_SIZE));
  composite.levels = header.levels;
  std::set<std::string> needed;
  for (const auto &tile : wanted)
    for (unsigned t : composite.CoveringTiles(0, GeoBitmap::GetTileBounds(tile))) {
      const auto &l = composite.levels[0];
      needed.insert("bytes=" + std::to_string(l.tile_offsets[t]) + "-" +
                    std::to_string(l.tile_offsets[t] + l.tile_byte_counts[t] - 1));
    }
  ASSERT_FALSE(needed.empty());

  unsigned headers = 0;
  std::set<std::string> asked;
  std::vector<std::string> unneeded;
  for (const auto &r : radar.server.GetRequests()) {
    const auto range = r.Header("Range");
    if (range == "bytes=0-16383")
      ++headers;
    else if (needed.contains(range))
      asked.insert(range);
    else
      unneeded.push_back(range);
  }
  EXPECT_EQ(headers, 1u);
  EXPECT_TRUE(unneeded.empty()) << unneeded.size() << " " << unneeded.front();
  EXPECT_EQ(asked, needed);
}

TEST(ProgramRadar, NoToTheStaleWarningHidesItForGood)
{
  RadarProgram radar;
  ASSERT_TRUE(radar.Start()) << radar.program.Log();
  ASSERT_TRUE(radar.WaitFilled()) << radar.program.Log();

  E2E::MessageBoxes boxes;
  boxes.answer = [](const std::string &) { return IDNO; };
  boxes.Install(radar.program);

  /* 25 minutes on the store has no newer composite: the picture goes,
     and the failed refresh tells the pilot */
  const auto age = [&](std::chrono::minutes later) {
    radar.program.OnUI([&radar, later]{
      const auto now = std::chrono::system_clock::now() + later;
      radar.clock.emplace(weather_image_clock, [now]{ return now; });
      GetRadarDownloadGlue()->OnAgeTimer();
    });
  };
  age(25min);
  ASSERT_TRUE(boxes.WaitFor("Warn again when this happens?")) << radar.program.Log();
  EXPECT_EQ(radar.CountShown(), 0u);
  EXPECT_EQ(boxes.All(),
            "Radar: The radar image could not be refreshed and has been "
            "removed, so that no outdated echo is shown.\n\n"
            "Warn again when this happens?\n---\n");

  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::ReadProfile(radar.program.DataPath() + "/profiles/default.prf")
      ["HideRadarStaleWarning"] == "1";
  })) << radar.program.Log();

  /* another 25 minutes on, the store still has nothing: removed
     again, but not told */
  const std::size_t before = radar.server.CountRequests();
  age(50min);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool failed = false;
    radar.program.OnUI([&]{
      const auto *glue = GetRadarDownloadGlue();
      failed = glue != nullptr && !glue->IsBusy() &&
        glue->GetState().GetFailures() > 0;
    });
    return failed && radar.server.CountRequests() > before;
  })) << radar.program.Log();
  const std::lock_guard lock{boxes.mutex};
  EXPECT_EQ(boxes.texts.size(), 1u);
}
