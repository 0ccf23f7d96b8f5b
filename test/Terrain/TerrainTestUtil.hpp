#pragma once

#include "FakeCodeStream.hpp"
#include "Terrain/RasterHeightMap.hpp"
#include "Terrain/TerrainTileLoader.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <shared_mutex>

namespace TerrainTest {

/** a plane: bilinear interpolation on it is exact */
inline int
Plane(unsigned x, unsigned y)
{
  return int(x) + 2 * int(y);
}

/**
 * The overview pass over a fake code stream, as the terrain loader runs
 * it; also loads every tile when @p load_tiles.
 */
inline void
LoadOverview(RasterHeightMap &map, FakeCodeStream &stream,
             bool load_tiles = false)
{
  std::shared_mutex mutex;
  NullOperationEnvironment env;
  TerrainTileLoader loader(mutex, map.GetTileCache(), true, load_tiles, env);
  ASSERT_TRUE(stream.Decode(loader));
  loader.CheckError();
  map.UpdateProjection();
}

/**
 * The location that projects to a fine position (half a fine unit in,
 * away from rounding trouble); positions may lie outside the raster.
 */
inline GeoPoint
FineLocation(const RasterHeightMap &map, double fx, double fy)
{
  const auto &p = map.GetProjection();
  return GeoPoint(Angle::Radians((fx + 0.5 + p.GetXOffset()) / p.GetXScale()),
                  Angle::Radians((p.GetYOffset() - fy - 0.5) / p.GetYScale()));
}

/** the location of a pixel's upper left corner (rounds to that pixel) */
inline GeoPoint
PixelCorner(const RasterHeightMap &map, double x, double y)
{
  return FineLocation(map, x * 256, y * 256);
}

/** the location of the middle of a pixel */
inline GeoPoint
PixelCenter(const RasterHeightMap &map, double x, double y)
{
  return FineLocation(map, x * 256 + 128, y * 256 + 128);
}

} // namespace TerrainTest
