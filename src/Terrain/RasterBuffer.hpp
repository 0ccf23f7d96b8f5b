#pragma once

#include "Height.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

/**
 * A row-major grid of 16-bit heights.  Its storage is kept when it
 * shrinks; it counts as loaded while it holds storage.
 */
class RasterBuffer {
  std::unique_ptr<int16_t[]> data;
  std::size_t capacity = 0;
  unsigned width = 0, height = 0;

public:
  bool IsDefined() const noexcept {
    return data != nullptr;
  }

  unsigned GetWidth() const noexcept {
    return width;
  }

  unsigned GetHeight() const noexcept {
    return height;
  }

  /** fine width (1/256 sample) */
  unsigned GetFineWidth() const noexcept {
    return width << 8;
  }

  unsigned GetFineHeight() const noexcept {
    return height << 8;
  }

  int16_t *GetData() noexcept {
    return data.get();
  }

  const int16_t *GetData() const noexcept {
    return data.get();
  }

  /**
   * Sets the size; reallocates (without keeping the contents) only when
   * the capacity is too small.
   *
   * @throws std::bad_alloc
   */
  void Resize(unsigned _width, unsigned _height);

  /** Releases the storage; the size becomes 0 × 0. */
  void Reset() noexcept {
    data.reset();
    capacity = 0;
    width = height = 0;
  }

  int16_t Get(unsigned x, unsigned y) const noexcept {
    return data[std::size_t(y) * width + x];
  }

  /** the nearest sample with x and y clamped into the buffer */
  int16_t GetClamped(unsigned x, unsigned y) const noexcept {
    if (x >= width)
      x = width - 1;
    if (y >= height)
      y = height - 1;
    return Get(x, y);
  }

  /**
   * Bilinear interpolation of four samples with the fractions fx, fy
   * (0..255); when any of them is special, the first one is returned
   * unchanged.
   */
  static TerrainHeight Bilinear(int h00, int h10, int h01, int h11,
                                unsigned fx, unsigned fy) noexcept {
    if (h00 <= TerrainHeight::SPECIAL)
      return TerrainHeight(int16_t(h00));
    if (h10 <= TerrainHeight::SPECIAL || h01 <= TerrainHeight::SPECIAL ||
        h11 <= TerrainHeight::SPECIAL)
      return TerrainHeight(int16_t(h00));

    const int ifx = int(fx), ify = int(fy);
    const int value = ((h10 * ifx + h00 * (256 - ifx)) * (256 - ify) +
                       ify * (h11 * ifx + h01 * (256 - ifx))) >> 16;
    return TerrainHeight(int16_t(value));
  }

  /**
   * Bilinear interpolation at sample (ix, iy) with the fractions fx, fy
   * (0..255), which must lie in the buffer.  Edge samples repeat at the
   * last column and row.
   */
  TerrainHeight GetInterpolated(unsigned ix, unsigned iy,
                                unsigned fx, unsigned fy) const noexcept {
    const int16_t *row = data.get() + std::size_t(iy) * width;
    const unsigned dx = ix + 1 < width ? 1 : 0;
    const std::size_t dy = iy + 1 < height ? width : 0;
    return Bilinear(row[ix], row[ix + dx], row[dy + ix], row[dy + ix + dx],
                    fx, fy);
  }

  /** The same at a fine position (1/256 sample); -32768 outside. */
  TerrainHeight GetInterpolated(unsigned fine_x, unsigned fine_y) const noexcept {
    const unsigned ix = fine_x >> 8, iy = fine_y >> 8;
    if (ix >= width || iy >= height)
      return TerrainHeight::Invalid();
    return GetInterpolated(ix, iy, fine_x & 0xff, fine_y & 0xff);
  }
};
