#pragma once

#include "Weather/GeoBitmap.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Path.hpp"

#include <chrono>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class CurlGlobal;
class OperationEnvironment;

/** The EUMETView web map service (WMS 1.3.0) of the satellite layers. */
namespace EUMETView {

using TimePoint = std::chrono::system_clock::time_point;

/** One satellite product the map can show. */
struct SatelliteLayer {
  unsigned index;
  /** the WMS layer name */
  const char *name;
  /** untranslated label */
  const char *label;
  /** minutes between two images */
  unsigned interval;
  /** minutes after which an image is removed */
  unsigned max_age;

  /** How many frames a missing image may step back. */
  constexpr unsigned MaxStepBack() const noexcept {
    return max_age / interval;
  }
};

/** The six layers, in index order. */
[[gnu::const]] std::span<const SatelliteLayer>
GetSatelliteLayers() noexcept;

/** The layer of @p index; an index outside the table gives layer 2. */
[[gnu::pure]] const SatelliteLayer &
GetSatelliteLayer(int index) noexcept;

/** The layer's image time for @p now (the minute rounded down to the
    interval, seconds 0); nothing for a clock that is not plausible. */
std::optional<TimePoint>
GetFrameTime(const SatelliteLayer &layer, TimePoint now) noexcept;

/** The tile zoom (6 .. 10) for the visible map area. */
[[gnu::pure]] unsigned
ChooseZoom(const GeoBounds &visible) noexcept;

/** The 5 x 5 neighbourhood of @p tile, nearest first. */
std::vector<GeoBitmap::TileData>
CollectTiles(const GeoBitmap::TileData &tile);

/**
 * The GetMap request of one 128-pixel tile below @p base_url (the
 * server and "/geoserver/wms"); empty without a tile, a plausible time
 * or a valid box.
 */
std::string
MakeGetMapURL(std::string_view base_url, std::string_view layer_name,
              const GeoBitmap::TileData &tile, TimePoint time);

/**
 * The text of the first service exception in @p text, its blanks
 * collapsed; empty when there is none.
 */
std::string
ExtractServiceException(std::string_view text);

/** The server has no image for the time asked. */
class MissingFrame : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/** The pixels a side of a tile. */
constexpr unsigned TILE_PIXELS = 128;

/**
 * Downloads one tile into "satellite-Z-X-Y.png" of the "eumetview"
 * cache directory; an answer that is not a PNG leaves the file as it
 * was.  Throws MissingFrame when the server has no image for @p time,
 * std::runtime_error with the server's text for another exception.
 */
Co::Task<AllocatedPath>
CoFetchTile(CurlGlobal &curl, std::string base_url, std::string layer_name,
            GeoBitmap::TileData tile, TimePoint time,
            OperationEnvironment &env);

} // namespace EUMETView
