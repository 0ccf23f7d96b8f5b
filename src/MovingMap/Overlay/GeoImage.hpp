#pragma once

#include "MovingMap/Overlay/GeoQuadrilateral.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

class Bitmap;

/** A decoded picture with the earth positions of its corners. */
struct GeoImage {
  UncompressedImage image;
  GeoQuadrilateral corners;
};

/** A web-map tile (rows from the north). */
struct WebMapTileName {
  unsigned zoom;
  std::uint32_t x, y;
};

/**
 * The tile a picture is named after: "z-x-y", optionally after
 * "satellite-" or "rain-", with the extension already removed; zoom
 * 1..20 and x, y below 2^zoom.  Nothing for any other name.
 */
[[gnu::pure]] std::optional<WebMapTileName>
ParseWebMapTileName(std::string_view name) noexcept;

/**
 * Reads a GeoTIFF: its pixels and the corners converted to longitude
 * and latitude (through PROJ for projected systems).
 * @throws std::runtime_error "Not a GeoTIFF file", "Failed to parse
 * GeoTIFF metadata", "Invalid GeoTIFF bounds" or the TIFF reader's
 * errors
 */
GeoImage
LoadGeoTiff(Path path);

/**
 * Loads a GeoTIFF, or a PNG or JPEG picture named after its web-map
 * tile, into @p bitmap (needs the GL context).
 * @throws std::runtime_error "Geo image file not found", "Unsupported
 * geo image file", "Failed to use geo image file" or the readers' errors
 */
GeoQuadrilateral
LoadGeoImage(Path path, Bitmap &bitmap);
