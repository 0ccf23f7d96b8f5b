// Milliseconds per route search and per reach fan.  The glide computer
// runs both at most every 5 s on the calculation thread: each must stay
// well inside that.

#include "../test/Terrain/FakeCodeStream.hpp"
#include "Task/Route/AirspaceRoute.hpp"
#include "Task/Route/ReachFan.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "TaskGlide/SpeedVector.hpp"
#include "Geodata/Airspace/AirspacePolygon.hpp"
#include "Terrain/OpenTerrain.hpp"
#include "Terrain/TerrainTileLoader.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <memory>
#include <shared_mutex>
#include <stdexcept>

namespace {

RoutePlannerConfig
Config(RoutePlannerConfig::Mode mode, bool allow_climb)
{
  RoutePlannerConfig c;
  c.SetDefaults();
  c.mode = mode;
  c.allow_climb = allow_climb;
  c.reach_calc_mode = RoutePlannerConfig::ReachMode::Turning;
  return c;
}

void
InitPolars(RoutePolars &polars, const RoutePlannerConfig &config)
{
  GlideSettings settings;
  settings.SetDefaults();
  polars.SetConfig(config, INT_MAX, INT_MAX);
  polars.Initialise(settings, GlidePolar(1), SpeedVector(Angle::Degrees(270), 8), 0);
}

/* ridges every 40 pixels over 7°…8° E, 46°…47° N, each with a gap */
struct RidgeField {
  FakeCodeStream stream{512, 512, 128, 128, [](unsigned x, unsigned y) {
    if (x % 40 < 4 && x > 60 && x < 460) {
      const unsigned gap = (x * 7) % 300 + 100;
      if (y < gap || y > gap + 30)
        return 1800;
    }
    return 100;
  }, "Zeplor 7 8 46 47"};
  RasterHeightMap map;

  RidgeField() {
    std::shared_mutex mutex;
    NullOperationEnvironment env;
    TerrainTileLoader loader(mutex, map.GetTileCache(), true, true, env);
    if (!stream.Decode(loader))
      throw std::runtime_error("ridge field failed");
    map.UpdateProjection();
  }

  GeoPoint Pixel(double x, double y) const {
    const auto &p = map.GetProjection();
    return p.UnprojectFine({int(x * 256 + 128), int(y * 256 + 128)});
  }
};

/* the Cascades map of the terrain test data, tiles loaded around the middle */
struct Dem {
  NullOperationEnvironment env;
  std::unique_ptr<RasterTerrain> terrain;
  GeoPoint centre;

  Dem() {
    /* the repository lies next to the shared data folder */
    const std::string path =
      std::string(ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm");
    terrain = OpenTerrain(nullptr, path.c_str(), env);
    centre = terrain->GetBounds().GetCenter();
    while (terrain->UpdateTiles(centre, 100000)) {}
  }

  int HeightAt(const GeoPoint &p) const {
    return std::max(0, int(terrain->GetTerrainHeight(p).GetValueOr0()));
  }
};

const RidgeField &
GetRidgeField()
{
  static const RidgeField field;
  return field;
}

const Dem &
GetDem()
{
  static const Dem dem;
  return dem;
}

void
AddWalls(Airspaces &airspaces, const GeoPoint &a, const GeoPoint &b, unsigned n)
{
  for (unsigned i = 0; i < n; ++i) {
    const GeoPoint c = a.Interpolate(b, (i + 1.) / (n + 1));
    /* narrow walls across the line, longer one after the other */
    const double length = std::hypot((b.longitude - a.longitude).Degrees(),
                                     (b.latitude - a.latitude).Degrees());
    const double dx = 0.01 * length, dy = (0.05 + 0.03 * i) * length;
    const GeoPoint points[] = {
      c + GeoPoint::FromDegrees(-dx, -dy), c + GeoPoint::FromDegrees(dx, -dy),
      c + GeoPoint::FromDegrees(dx, dy), c + GeoPoint::FromDegrees(-dx, dy),
    };
    auto airspace = std::make_shared<AirspacePolygon>(points);
    airspace->SetProperties("Wall", "", AirspaceClass::RESTRICTED, AirspaceClass::OTHER,
                            AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(9000));
    airspaces.Add(std::move(airspace));
  }
  airspaces.Optimise();
}

void
SolveRoute(benchmark::State &state, const RasterHeightMap &map,
           const AGeoPoint &origin, const AGeoPoint &destination)
{
  const unsigned n_airspaces = unsigned(state.range(0));
  const bool climb = state.range(1) != 0;
  const auto config = Config(n_airspaces > 0 ? RoutePlannerConfig::Mode::Both
                                             : RoutePlannerConfig::Mode::Terrain, climb);
  Airspaces airspaces;
  AddWalls(airspaces, origin, destination, n_airspaces);

  AirspaceRoute route;
  route.SetTerrain(&map);
  InitPolars(route.GetRoutePolars(), config);

  bool solved = false;
  std::size_t points = 0;
  for (auto _ : state) {
    /* a reset makes every solve a full search */
    route.Reset();
    route.Synchronise(airspaces, {}, origin, destination);
    solved = route.Solve(origin, destination, config, INT_MAX);
    points = route.GetSolution().size();
    benchmark::DoNotOptimize(solved);
  }
  state.SetLabel(std::string(solved ? "solved, " : "no route, ") +
                 std::to_string(points) + " points");
}

void
RouteRidgeField(benchmark::State &state)
{
  const RidgeField &f = GetRidgeField();
  SolveRoute(state, f.map, AGeoPoint(f.Pixel(40, 256), 400), AGeoPoint(f.Pixel(480, 256), 3200));
}

void
RouteDem(benchmark::State &state)
{
  const Dem &dem = GetDem();
  const GeoPoint a = dem.centre + GeoPoint::FromDegrees(-0.08, -0.04);
  const GeoPoint b = dem.centre + GeoPoint::FromDegrees(0.08, 0.04);
  const RasterTerrain::Lease lease(*dem.terrain);
  SolveRoute(state, *lease, AGeoPoint(a, dem.HeightAt(a) + 300),
             AGeoPoint(b, dem.HeightAt(b) + 900));
}

void
ReachDem(benchmark::State &state)
{
  const Dem &dem = GetDem();
  const auto config = Config(RoutePlannerConfig::Mode::Terrain, true);
  RoutePolars polars;
  InitPolars(polars, config);
  const AGeoPoint aircraft(dem.centre, dem.HeightAt(dem.centre) + double(state.range(0)));

  const RasterTerrain::Lease lease(*dem.terrain);
  ReachFan fan;
  for (auto _ : state) {
    const bool ok = fan.Solve(aircraft, polars, &*lease);
    benchmark::DoNotOptimize(ok);
  }
  state.SetLabel(std::to_string(fan.GetRoot().CountFans() - 1) + " sub-fans");
}

void
ReachRidgeField(benchmark::State &state)
{
  const RidgeField &f = GetRidgeField();
  const auto config = Config(RoutePlannerConfig::Mode::Terrain, true);
  RoutePolars polars;
  InitPolars(polars, config);
  ReachFan fan;
  for (auto _ : state) {
    const bool ok = fan.Solve(AGeoPoint(f.Pixel(256, 256), 2500), polars, &f.map);
    benchmark::DoNotOptimize(ok);
  }
  state.SetLabel(std::to_string(fan.GetRoot().CountFans() - 1) + " sub-fans");
}

} // namespace

BENCHMARK(RouteRidgeField)->ArgNames({"airspaces", "climb"})
  ->Args({0, 0})->Args({0, 1})->Args({3, 0})->Args({3, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(RouteDem)->ArgNames({"airspaces", "climb"})
  ->Args({0, 0})->Args({0, 1})->Args({3, 0})->Args({3, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(ReachDem)->ArgName("height")->Arg(500)->Arg(1500)->Arg(3000)
  ->Unit(benchmark::kMillisecond);
BENCHMARK(ReachRidgeField)->Unit(benchmark::kMillisecond);
