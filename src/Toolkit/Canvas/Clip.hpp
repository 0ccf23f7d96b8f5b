#pragma once

#include "PixelTypes.hpp"

#include <vector>

/*
 * GL takes vertices as 16-bit integers.  Shapes given in 32-bit
 * coordinates (a zoomed-in map, a long line) are clipped to a box that
 * contains the canvas and lies well inside the 16-bit range before they
 * are narrowed, so that nothing wraps around; the box reaches far enough
 * beyond the canvas that the visible part stays exact, also for thick
 * outlines and their mitres.
 */
namespace CanvasClip {

/** How far the box reaches beyond the canvas. */
constexpr int32_t kMargin = 4096;

/** Clip boxes stay inside ±kLimit, leaving room for mitres. */
constexpr int32_t kLimit = 30000;

/** Inclusive bounds. */
struct Box {
  int32_t min_x, min_y, max_x, max_y;

  constexpr bool Contains(PixelPoint p) const noexcept {
    return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y;
  }

  constexpr bool Contains(const Box &o) const noexcept {
    return o.min_x >= min_x && o.max_x <= max_x &&
      o.min_y >= min_y && o.max_y <= max_y;
  }

  constexpr bool Overlaps(const Box &o) const noexcept {
    return o.min_x <= max_x && o.max_x >= min_x &&
      o.min_y <= max_y && o.max_y >= min_y;
  }
};

/** The clip box of a canvas of @p size. */
[[gnu::const]] Box
GetClipBox(PixelSize size) noexcept;

/**
 * The clip box for what is visible of a screen of @p screen_size when the
 * canvas origin lies at @p translate (for drawing without a canvas).
 */
[[gnu::const]] Box
GetVisibleClipBox(PixelPoint translate, PixelSize screen_size) noexcept;

/** The bounding box of @p n > 0 points. */
[[gnu::pure]] Box
GetBounds(const PixelPoint *points, std::size_t n) noexcept;

/**
 * Clips the segment a–b to @p box (the ends that move are rounded).
 * @return false when nothing of it lies inside
 */
bool
ClipSegment(PixelPoint &a, PixelPoint &b, const Box &box) noexcept;

/**
 * Clips the closed polygon to @p box (Sutherland–Hodgman); the part
 * inside stays exact, cuts run along the box.  @p out is replaced.
 */
void
ClipPolygon(const PixelPoint *points, std::size_t n, const Box &box,
            std::vector<PixelPoint> &out) noexcept;

/**
 * Clips the open polyline to @p box; a line leaving and entering the box
 * becomes several pieces.  Appends the points of all pieces to @p out
 * and their lengths to @p lengths (both replaced).
 */
void
ClipPolyline(const PixelPoint *points, std::size_t n, const Box &box,
             std::vector<BulkPixelPoint> &out,
             std::vector<unsigned> &lengths) noexcept;

/** For points inside ±32767 only (inside a clip box). */
constexpr BulkPixelPoint
Narrow(PixelPoint p) noexcept
{
  return {int16_t(p.x), int16_t(p.y)};
}

} // namespace CanvasClip
