#pragma once

#include "Foundation/IO/SizeLimit.hpp"
#include "Foundation/Util/TestSeam.hpp"

#include <chrono>
#include <cstdint>
#include <string>

namespace Curl {

/**
 * What a request fetches; it picks the request's overall time-out, its
 * stall rule and the largest body it accepts.
 */
enum class RequestKind : std::uint8_t {
  /** JSON and text answers of the online services */
  API,
  /** a flight upload and its answer */
  UPLOAD,
  /** a map tile */
  TILE,
  /** weather pictures */
  IMAGE,
  /** forecast data files (MBTiles, netCDF, GeoJSON tiles, gribs) */
  FORECAST,
  /** data files into the data folder */
  DOWNLOAD,
  /** flights from a recorder's own web server, which answers only once
      it has read them from the recorder */
  RECORDER,
};

struct Limits {
  /** the whole transfer, connect included */
  std::chrono::milliseconds timeout;

  /** slower than this many bytes per second ... */
  long low_speed_bytes;

  /** ... for this long ends the transfer (whole seconds, at least 1) */
  std::chrono::seconds low_speed_time;

  /** the largest body; a longer one ends the transfer */
  std::uint64_t max_body;
};

/** The built-in limits of @p kind. */
Limits
DefaultLimits(RequestKind kind) noexcept;

/** The limits requests get; tests install shorter ones. */
inline TestSeam<Limits(RequestKind)> limits_for{DefaultLimits};

/** A body above its cap; the text names the cap. */
class BodyTooLargeError : public InputTooLargeError {
  std::uint64_t limit;

public:
  explicit BodyTooLargeError(std::uint64_t _limit);

  std::uint64_t GetLimit() const noexcept {
    return limit;
  }
};

/** "16 MiB", "512 KiB" or "1000 bytes". */
std::string
FormatByteCount(std::uint64_t n);

} // namespace Curl
