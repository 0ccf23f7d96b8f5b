#pragma once

#include "Look/ColorRamp.hpp"
#include "TerrainDisplay/RasterRenderer.hpp"

#include <cstdint>
#include <span>
#include <vector>

/** A ramp point in the parameter's own unit. */
struct RaspRampEntry {
  float threshold;
  std::uint8_t r, g, b;
};

struct RaspRampAlphaEntry {
  float threshold;
  std::uint8_t r, g, b, a;
};

/**
 * How a weather raster parameter is coloured and shown: its ramp (and
 * one with opacity), how values are stored in the grid (round(v × scale
 * + offset)), the renderer's height shift, and how values are shown
 * (system value = v × display_factor + display_offset in unit_group).
 */
struct RaspStyle {
  const char *name;
  std::span<const RaspRampEntry> ramp;
  std::span<const RaspRampAlphaEntry> overlay_ramp;
  float scale, offset;
  int height_shift;
  bool water;
  /** 0 none, 1 distance, 2 altitude, 3 temperature, 5 vertical speed,
      6 wind speed, 7 task speed, 8 pressure */
  std::uint8_t unit_group;
  float display_factor, display_offset;

  bool UsesOverlayRamp() const noexcept {
    return !overlay_ramp.empty() && overlay_ramp.size() == ramp.size();
  }
};

/** By exact name, else by the last three characters, else the default. */
[[gnu::pure]] const RaspStyle &
LookupRaspStyle(const char *name) noexcept;

/** The default row (for unknown parameters). */
[[gnu::const]] const RaspStyle &
GetDefaultRaspStyle() noexcept;

/** The ramps in grid heights, as one draw uses them. */
struct RaspScaledRamp {
  std::vector<ColorRamp> ramp;
  std::vector<ColorRampAlpha> overlay_ramp;
  bool use_overlay = false;
  /** FNV-1a over the entries, the height shift and the flags */
  std::uint32_t hash = 0;
};

/**
 * Each threshold becomes round(threshold × scale + offset), clamped to
 * the int16 range and raised above the previous entry (32767 stays).
 * At most 32 entries each.
 */
[[gnu::pure]] RaspScaledRamp
BuildScaledRamp(const RaspStyle &style) noexcept;

/**
 * The renderer's colour table with opacity: 128 illumination rows (−64
 * first) × 256 columns of RGBA; column 255 opaque water blue or
 * transparent white.
 */
std::vector<std::uint8_t>
MakeOpacityColorTable(std::span<const ColorRampAlpha> ramp,
                      unsigned height_shift, bool water) noexcept;

/** Puts the style's colour table into @p renderer. */
void
ApplyRaspColorTable(RasterRenderer &renderer, const RaspScaledRamp &ramp,
                    const RaspStyle &style) noexcept;

/** The contour interval in grid heights for contour setting 0..4; 0 none. */
[[gnu::const]] unsigned
RaspContourInterval(int height_shift, int contours) noexcept;
