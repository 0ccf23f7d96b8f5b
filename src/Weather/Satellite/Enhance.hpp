#pragma once

#include <array>
#include <cstdint>
#include <optional>

class UncompressedImage;

/** A luminance range to stretch onto 0 .. 255; valid when low < high. */
struct SatelliteRange {
  std::uint8_t low = 0, high = 0;

  constexpr bool IsValid() const noexcept { return low < high; }

  constexpr bool operator==(const SatelliteRange &) const noexcept = default;
};

/** (77 R + 151 G + 28 B) >> 8 */
constexpr std::uint8_t
SatelliteLuminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept
{
  return std::uint8_t((77u * r + 151u * g + 28u * b) >> 8);
}

/** How often each luminance occurs over the tiles of a frame. */
class LuminanceHistogram {
  std::array<std::uint32_t, 256> counts{};
  std::uint64_t total = 0;

public:
  void Clear() noexcept {
    counts.fill(0);
    total = 0;
  }

  bool IsEmpty() const noexcept { return total == 0; }
  std::uint64_t GetTotal() const noexcept { return total; }

  void Add(std::uint8_t luminance, std::uint32_t n = 1) noexcept {
    counts[luminance] += n;
    total += n;
  }

  /** Counts the pixels of a grey, RGB or RGBA image; RGBA pixels with an
      alpha below 128 are left out. */
  void Add(const UncompressedImage &image) noexcept;

  /**
   * The 2nd and 98th percentile; nothing when the histogram is empty
   * or they lie 8 or less apart.
   */
  [[gnu::pure]] std::optional<SatelliteRange> GetRange() const noexcept;
};

/** v(i) = round(255 c^0.85), c = (i - low) / (high - low) in 0 .. 1. */
std::array<std::uint8_t, 256>
MakeEnhancementTable(SatelliteRange range) noexcept;

/**
 * Stretches the luminance of a grey, RGB or RGBA image through the
 * table of @p range and sharpens it (unsharp mask over an 11-tap
 * Gaussian); colours keep their hue, alpha is kept.  Other images, an
 * invalid range or a failed allocation leave the image as it was.
 */
void
EnhanceSatelliteImage(UncompressedImage &image, SatelliteRange range) noexcept;
