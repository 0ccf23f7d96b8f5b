#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <cstdint>
#include <optional>

/**
 * Where the InfoBoxes go around the map: one of 27 numbered geometries
 * (21 offered, 6 retired and read as their replacements) places the boxes
 * in rows or columns along the edges of a rectangle; the map gets what is
 * left, some geometries also place a vario gauge.
 */
namespace InfoBoxLayout {

constexpr unsigned MAX_BOXES = 24;
constexpr unsigned NUM_GEOMETRIES = 27;

/* border flags */
constexpr unsigned BORDER_TOP = 2;
constexpr unsigned BORDER_RIGHT = 4;
constexpr unsigned BORDER_BOTTOM = 8;
constexpr unsigned BORDER_LEFT = 16;

struct Layout {
  /** the geometry actually used */
  std::uint8_t geometry = 0;
  bool landscape = false;

  /** the size of a box (for geometry 20 that of the left columns) */
  unsigned control_width = 0, control_height = 0;

  unsigned count = 0;

  /** the first #count are in use, in box order */
  std::array<PixelRect, MAX_BOXES> positions{};

  /** all zero without a vario place */
  PixelRect vario{0, 0, 0, 0};

  /** what is left for the map */
  PixelRect remaining{0, 0, 0, 0};

  /** the rectangle the layout was made for */
  PixelRect rect{0, 0, 0, 0};

  /** border flags for the edges of #rect that lie inside the window; set
      by the caller before the boxes are made */
  unsigned outer_border_mask = 0;

  bool HasVario() const noexcept {
    return vario.right > vario.left && vario.bottom > vario.top;
  }
};

/** The pilot's list of geometries, in list order. */
struct GeometryChoice {
  std::uint8_t geometry;
  /** a translation key */
  const char *text;
};

extern const std::array<GeometryChoice, 21> geometry_choices;

/** The number of boxes of @p geometry (0 above 26). */
[[gnu::const]] unsigned
GetBoxCount(unsigned geometry) noexcept;

/** A retired geometry's replacement; every other number unchanged. */
[[gnu::const]] unsigned
MapRetiredGeometry(unsigned geometry) noexcept;

/**
 * The geometry laid out for @p geometry in the given orientation: above 26
 * it is 0, retired ones are replaced, and the geometries made for one
 * orientation are swapped for their counterpart in the other.
 */
[[gnu::const]] unsigned
ResolveGeometry(unsigned geometry, bool landscape) noexcept;

/**
 * With the box width @p H limited between H and 7H/5 from 13/74 of the
 * rectangle width.
 */
[[gnu::const]] unsigned
LandscapeWidth(unsigned w, unsigned H) noexcept;

/** The box height of portrait layouts; the title size enlarges it. */
[[gnu::const]] unsigned
PortraitHeight(unsigned h, unsigned W, unsigned title_scale) noexcept;

/**
 * Lays the boxes out in @p rc.  Orientation comes from @p screen when
 * it is given and not 0 × 0, else from the rectangle.  A rectangle too
 * small for the boxes still gives rectangles that lie inside it and are
 * never inverted (boxes may then be empty).
 */
[[gnu::pure]] Layout
Calculate(PixelRect rc, unsigned geometry, unsigned title_scale,
          std::optional<PixelSize> screen = std::nullopt) noexcept;

/** Calculate() with the configured title size. */
[[gnu::pure]] Layout
CalculateForArea(PixelRect rc, unsigned geometry,
                 std::optional<PixelSize> screen = std::nullopt) noexcept;

/** The border flags of box @p i in @p geometry (as used). */
[[gnu::const]] unsigned
GetBorder(unsigned geometry, bool landscape, unsigned i) noexcept;

/** The flags a box gets from the outer-edge mask of @p layout. */
[[gnu::pure]] unsigned
GetOuterBorder(const Layout &layout, const PixelRect &box) noexcept;

} // namespace InfoBoxLayout
