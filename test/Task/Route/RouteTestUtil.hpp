#pragma once

#include "../../Terrain/TerrainTestUtil.hpp"
#include "Task/Route/RoutePolars.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "TaskGlide/SpeedVector.hpp"
#include "Geodata/Airspace/AirspacePolygon.hpp"

#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace RouteTest {

/* 512 × 512 pixels over 7°…8° E, 46°…47° N: a pixel is about 150 m
   wide and 217 m high (1.4 and 2 flat units) */
constexpr unsigned SIZE = 512;

using HeightFunction = std::function<int(unsigned x, unsigned y)>;

/** a raster with every tile loaded */
struct Raster {
  FakeCodeStream stream;
  RasterHeightMap map;

  explicit Raster(HeightFunction f)
    :stream(SIZE, SIZE, 128, 128, std::move(f), "Zeplor 7 8 46 47") {
    TerrainTest::LoadOverview(map, stream, true);
  }

  GeoPoint Pixel(double x, double y) const {
    return TerrainTest::PixelCenter(map, x, y);
  }
};

inline int
Flat(unsigned, unsigned)
{
  return 200;
}

/** a north-south ridge of 2000 m at x 250 … 259, y 240 … 259 */
inline int
ShortRidge(unsigned x, unsigned y)
{
  return x >= 250 && x < 260 && y >= 240 && y < 260 ? 2000 : 200;
}

inline RoutePlannerConfig
Config(RoutePlannerConfig::Mode mode, bool allow_climb = false)
{
  RoutePlannerConfig c;
  c.SetDefaults();
  c.mode = mode;
  c.allow_climb = allow_climb;
  return c;
}

inline GlideSettings
Settings()
{
  GlideSettings s;
  s.SetDefaults();
  return s;
}

/** polars from a MacCready setting, in still air */
inline void
InitPolars(RoutePolars &polars, const RoutePlannerConfig &config, double mc = 1,
           int working_height = 0)
{
  polars.SetConfig(config, INT_MAX, INT_MAX);
  polars.Initialise(Settings(), GlidePolar(mc), SpeedVector::Zero(), working_height);
}

/** a polygon airspace from @p base to @p top metres */
inline AirspacePtr
MakePolygon(std::vector<GeoPoint> points, double base, double top)
{
  auto a = std::make_shared<AirspacePolygon>(points);
  a->SetProperties("Wall", "", AirspaceClass::RESTRICTED, AirspaceClass::OTHER,
                   AirspaceAltitude::MSL(base), AirspaceAltitude::MSL(top));
  return a;
}

} // namespace RouteTest
