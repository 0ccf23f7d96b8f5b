#pragma once

#include "Foundation/Geo/GeoBounds.hpp"

#include <array>
#include <cstdint>

class WindowProjection;

/** Web-map (spherical Mercator) tiles of the weather pictures. */
namespace GeoBitmap {

/** The key of one web-map tile; zoom 0 names no tile. */
struct TileData {
  std::uint16_t zoom = 0;
  std::uint32_t x = 0, y = 0;

  constexpr bool IsDefined() const noexcept { return zoom != 0; }

  constexpr bool operator==(const TileData &) const noexcept = default;
};

/** Zoom levels above this count as this one. */
constexpr unsigned MAX_ZOOM = 20;

/** The tile containing @p point at @p zoom. */
[[gnu::pure]] TileData
GetTile(const GeoPoint &point, unsigned zoom) noexcept;

/** The tile containing the centre of @p bounds. */
[[gnu::pure]] TileData
GetTile(const GeoBounds &bounds, unsigned zoom) noexcept;

/**
 * The tile of the visible map area at the projection's web-map zoom,
 * rounded half away from zero and clamped to @p min_zoom .. @p max_zoom.
 */
[[gnu::pure]] TileData
GetMapTile(const WindowProjection &projection,
           unsigned min_zoom, unsigned max_zoom) noexcept;

/** North-west, north-east, south-east and south-west corners. */
[[gnu::pure]] std::array<GeoPoint, 4>
GetTileCorners(const TileData &tile) noexcept;

/** The box around the tile's corners. */
[[gnu::pure]] GeoBounds
GetTileBounds(const TileData &tile) noexcept;

} // namespace GeoBitmap
