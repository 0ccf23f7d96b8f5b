#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class UncompressedImage;

namespace EDL {

/** A web-map tile with its row counted from the south (TMS). */
struct TileKey {
  unsigned zoom, column, tms_row;

  constexpr bool operator==(const TileKey &) const noexcept = default;
};

/** The tile of @p zoom that holds @p location (latitude clamped to the
    web-map limit). */
TileKey
TileForLocation(GeoPoint location, unsigned zoom) noexcept;

/** The latitude in degrees of the northern edge of the tile row
    @p row_from_top. */
double
TileRowLatitude(unsigned row_from_top, unsigned zoom) noexcept;

/** Corners of a tile, as longitude and latitude. */
GeoPoint
TileNorthWest(const TileKey &tile) noexcept;

GeoPoint
TileSouthEast(const TileKey &tile) noexcept;

/** m/s from one pixel of an EDL tile; no value where the tile holds
    none. */
std::optional<double>
DecodeVerticalSpeed(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    std::uint8_t a) noexcept;

/** The decoded tile; null when the file has none there or it does not
    decode. */
using ImageFetcher = std::function<const UncompressedImage *(const TileKey &)>;

/** LookupVerticalSpeed() over decoded tiles (a caller that keeps the
    last one decodes it once). */
std::optional<double>
LookupVerticalSpeedInImage(GeoPoint location, unsigned max_zoom,
                           const ImageFetcher &fetch) noexcept;

/** Fetches a tile's image bytes; empty when the file has none there. */
using TileFetcher = std::function<std::vector<std::byte>(const TileKey &)>;

/**
 * The vertical speed at @p location from the tiles of the file's
 * maximum zoom.  Never throws: a missing tile, an image that does not
 * decode and every other failure give no value.
 */
std::optional<double>
LookupVerticalSpeed(GeoPoint location, unsigned max_zoom,
                    const TileFetcher &fetch) noexcept;

} // namespace EDL
