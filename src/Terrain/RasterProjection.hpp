#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <cstdint>

class GeoBounds;

/** A raster position: pixels, or fine units (1/256 pixel). */
struct RasterLocation {
  int x, y;

  constexpr bool operator==(const RasterLocation &) const noexcept = default;

  /** fine to whole pixels (rounding down) */
  constexpr RasterLocation operator>>(unsigned bits) const noexcept {
    return {x >> bits, y >> bits};
  }
};

/**
 * Converts between geographic coordinates and fine raster positions (x
 * east, y south).  Results that would not fit the 32-bit position are
 * saturated; they lie outside every raster.
 */
class RasterProjection {
  int x_offset = 0, y_offset = 0;
  double x_scale = 0, y_scale = 0;

public:
  /**
   * @param fine_width, fine_height the raster size in fine units
   */
  void Set(const GeoBounds &bounds, unsigned fine_width,
           unsigned fine_height) noexcept;

  double GetXScale() const noexcept { return x_scale; }
  double GetYScale() const noexcept { return y_scale; }
  int GetXOffset() const noexcept { return x_offset; }
  int GetYOffset() const noexcept { return y_offset; }

  [[gnu::pure]]
  RasterLocation ProjectFine(const GeoPoint &location) const noexcept {
    const int64_t x = int64_t(Truncate(location.longitude.Radians() * x_scale))
      - x_offset;
    const int64_t y = int64_t(y_offset)
      - Truncate(location.latitude.Radians() * y_scale);
    return {Saturate(x), Saturate(y)};
  }

  /** whole pixels, rounded */
  [[gnu::pure]]
  RasterLocation ProjectCoarseRound(const GeoPoint &location) const noexcept {
    const RasterLocation fine = ProjectFine(location);
    return {int((int64_t(fine.x) + 128) >> 8), int((int64_t(fine.y) + 128) >> 8)};
  }

  [[gnu::pure]]
  GeoPoint UnprojectFine(RasterLocation fine) const noexcept {
    return GeoPoint(Angle::Radians((double(fine.x) + x_offset) / x_scale),
                    Angle::Radians((y_offset - double(fine.y)) / y_scale));
  }

  [[gnu::pure]]
  GeoPoint UnprojectCoarse(RasterLocation pixel) const noexcept {
    return UnprojectFine({pixel.x * 256, pixel.y * 256});
  }

  /** a distance in metres as fine units */
  [[gnu::pure]]
  unsigned DistancePixelsFine(double distance) const noexcept;

  /**
   * The ground length of a diagonal step of @p n fine units × √2 at a
   * location: the larger of the east and north steps, divided by 256.
   * With n = 256 this is the length of one pixel's diagonal.
   */
  [[gnu::pure]]
  double GetDiagonalStep(const GeoPoint &location, unsigned n) const noexcept;

private:
  static int Truncate(double value) noexcept {
    /* also NaN becomes a large negative value */
    constexpr double LIMIT = 2147483520.;
    if (!(value > -LIMIT))
      return -int(LIMIT);
    if (value > LIMIT)
      return int(LIMIT);
    return int(value);
  }

  static constexpr int Saturate(int64_t value) noexcept {
    return value < INT32_MIN ? INT32_MIN
      : value > INT32_MAX ? INT32_MAX
      : int(value);
  }
};
