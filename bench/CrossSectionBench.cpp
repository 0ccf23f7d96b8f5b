/* The cross-section below the map at 800 × 200, in milliseconds per
   paint into an off-screen canvas on Mesa's software GL under Xvfb.  It
   repaints on the UI thread on every calculated update: budget a quarter
   of a 16 ms frame, 4 ms.  Two cases from the shared data
   (ZEPLOR_SHARED_DATA_DIR): the 64 terrain samples of a 50 km section
   over the Cascades' map file, and the airspace slices of the German
   airspaces over southern Germany.  The program runs itself under
   xvfb-run. */

#include "Analysis/CrossSectionAirspaceRenderer.hpp"
#include "Gauges/Charts/CrossSectionRenderer.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Look/AirspaceLook.hpp"
#include "Look/ChartLook.hpp"
#include "Look/CrossSectionLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FontFiles.hpp"
#include "Toolkit/Window/Layout.hpp"

#include "GLBench.hpp"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <exception>
#include <memory>

namespace {

constexpr PixelSize kScreen{800, 480};
constexpr PixelSize kSize{800, 200};

struct Looks {
  Font font, bold_font;
  ChartLook chart;
  CrossSectionLook cross_section;
  AirspaceLook airspace;
  MapSettings map;
  ComputerSettings computer;

  Looks() {
    Layout::Initialise(kScreen, {96, 96}, 100, false, false);
    InitialiseFonts();
    font.Load(FontDescription(12));
    bold_font.Load(FontDescription(12, true));
    chart.Initialise(false);
    cross_section.Initialise(font);
    map.SetDefaults();
    computer.SetDefaults();
    map.airspace.enable = true;
    map.airspace.altitude_mode = 0;
    for (auto &c : map.airspace.classes)
      c.display = true;
    airspace.Initialise(map.airspace, bold_font);
  }
};

MoreData
Fix(GeoPoint location, double altitude, Angle track)
{
  MoreData basic;
  basic.Reset();
  basic.time = 1000;
  basic.time_available.Update(1000);
  basic.location = location;
  basic.location_available.Update(1000);
  basic.track = track;
  basic.track_available.Update(1000);
  basic.gps_altitude = basic.nav_altitude = altitude;
  basic.gps_altitude_available.Update(1000);
  return basic;
}

template<typename S>
void
RunPaint(benchmark::State &state, S &&setup)
{
  try {
    if (!GLBench::StartGL(state, "CrossSectionBench", int(kScreen.width),
                          int(kScreen.height)))
      return;
    Looks looks;
    CrossSectionRenderer renderer(looks.cross_section, looks.chart, false);
    auto keep = setup(renderer, looks);
    BufferCanvas canvas{kSize, GL_RGBA};
    canvas.Begin();
    auto frame = [&] {
      canvas.Clear(COLOR_WHITE);
      renderer.Draw(canvas, PixelRect{kSize});
      glFinish();
    };
    /* the first frame fills the text cache */
    frame();
    for (auto _ : state)
      frame();
    canvas.End();
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
  }
  state.counters["budget_ms"] = 4;
}

void
BM_CascadesTerrain(benchmark::State &state)
{
  RunPaint(state, [](CrossSectionRenderer &renderer, Looks &looks) {
    auto terrain = std::make_unique<RasterTerrain>(
      ZipArchive(ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm"));
    NullOperationEnvironment env;
    LoadTerrainOverview(terrain->GetArchive(), RasterTerrain::ENTRY_NAME,
                        nullptr, terrain->GetMap().GetTileCache(), true, env);
    terrain->GetMap().UpdateProjection();
    renderer.SetTerrain(terrain.get());
    DerivedInfo calculated;
    calculated.Reset();
    renderer.ReadBlackboard(Fix(terrain->GetMap().GetBounds().GetCenter(),
                                2500, Angle::Degrees(45)),
                            calculated, looks.computer, looks.map);
    renderer.UpdateFromTrack(50000);
    return terrain;
  });
}
BENCHMARK(BM_CascadesTerrain)->Unit(benchmark::kMillisecond);

void
BM_GermanAirspaces(benchmark::State &state)
{
  RunPaint(state, [](CrossSectionRenderer &renderer, Looks &looks) {
    auto airspaces = std::make_unique<Airspaces>();
    NullOperationEnvironment env;
    ReadAirspaceFileWithProgress(*airspaces,
                                 Path(ZEPLOR_SHARED_DATA_DIR
                                      "/airspace/germany_2026_03.txt"), env);
    airspaces->Optimise();
    renderer.SetAirspaces(MakeCrossSectionAirspaceDrawer(looks.airspace,
                                                         *airspaces));
    DerivedInfo calculated;
    calculated.Reset();
    /* from Munich north-west over 200 km of southern Germany, low */
    renderer.ReadBlackboard(Fix(GeoPoint::FromDegrees(11.78, 48.35), 1200,
                                Angle::Degrees(300)),
                            calculated, looks.computer, looks.map);
    renderer.UpdateFromTrack(200000);
    return airspaces;
  });
}
BENCHMARK(BM_GermanAirspaces)->Unit(benchmark::kMillisecond);

} // namespace

int
main(int argc, char **argv)
{
  return GLBench::Main(argc, argv);
}
