#pragma once

#include "Terrain/TerrainTestUtil.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "MovingMapProjection/WindowProjection.hpp"

#include <functional>
#include <memory>
#include <string>

namespace RasterTest {

/* a raster of 500 × 200 pixels over 5°..10° E, 45°..47° N, every tile
   loaded; a pixel is about 780 m wide and 1100 m high */
constexpr unsigned kWidth = 500, kHeight = 200;

inline const std::string kMapFile =
  ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";

struct Terrain {
  FakeCodeStream stream;
  RasterTerrain terrain{ZipArchive(kMapFile.c_str())};

  explicit Terrain(std::function<int(unsigned, unsigned)> f)
    :stream(kWidth, kHeight, 64, 64, std::move(f)) {
    TerrainTest::LoadOverview(terrain.GetMap(), stream, true);
  }

  const RasterHeightMap &Map() const { return terrain.GetMap(); }
};

/**
 * A north-up projection of a @p width × @p height screen centred on
 * @p center with @p pixels_per_metre.
 */
inline WindowProjection
MakeView(GeoPoint center, double pixels_per_metre, unsigned width = 200,
         unsigned height = 120)
{
  WindowProjection p;
  p.SetScreenSize({width, height});
  p.SetScreenOrigin({int(width / 2), int(height / 2)});
  p.SetGeoLocation(center);
  p.SetScale(pixels_per_metre);
  p.UpdateScreenBounds();
  return p;
}

inline const GeoPoint kCenter = GeoPoint::FromDegrees(7.5, 46);

} // namespace RasterTest
