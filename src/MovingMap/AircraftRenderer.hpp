#pragma once

#include "Foundation/Geo/Angle.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstdint>
#include <span>
#include <vector>

class Canvas;
struct AircraftLook;
struct MapSettings;

/** Values of the "AircraftSymbol" map setting. */
enum class AircraftSymbol : std::uint8_t {
  SIMPLE = 0,
  DETAILED = 1,
  SIMPLE_LARGE = 2,
  HANG_GLIDER = 3,
  PARAGLIDER = 4,
};

/* Shape tables in symbol units: x right, y down, the nose at negative y. */
namespace AircraftShapes {
std::span<const PixelPoint> Simple() noexcept;
std::span<const PixelPoint> SimpleLarge() noexcept;
/** left halves, mirrored by MirrorHalf() */
std::span<const PixelPoint> DetailedBodyHalf() noexcept;
std::span<const PixelPoint> DetailedCanopyHalf() noexcept;
std::span<const PixelPoint> HangGlider() noexcept;
std::span<const PixelPoint> ParagliderWing() noexcept;
std::span<const PixelPoint> ParagliderPilot() noexcept;
} // namespace AircraftShapes

/**
 * The closed outline of a symmetric shape from its left half: the points
 * followed by their mirror images in reverse order.
 */
std::vector<PixelPoint>
MirrorHalf(std::span<const PixelPoint> half);

/**
 * Rotates @p shape by @p angle (clockwise on screen), scales it by
 * @p scale_1024 / 1024 and moves it to @p pixel.
 */
std::vector<PixelPoint>
TransformShape(std::span<const PixelPoint> shape, Angle angle,
               unsigned scale_1024, PixelPoint pixel);

/**
 * The own-aircraft symbol chosen in @p settings at @p pixel, its nose at
 * @p angle from screen up.  Light over terrain, dark without it.
 */
void
DrawAircraft(Canvas &canvas, const MapSettings &settings,
             const AircraftLook &look, Angle angle, PixelPoint pixel);

/** "Simple", or "Simple (large)" with @p large. */
void
DrawSimpleAircraft(Canvas &canvas, const AircraftLook &look, Angle angle,
                   PixelPoint pixel, bool large);
