#pragma once

#include "PixelTypes.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

/*
 * Level-of-detail index lists of topography shapes: thinned point lists
 * for lines, triangle strips for areas.  Distances are Manhattan
 * distances in the shape's plane.
 */

/**
 * Thins one line part: keeps its first point, every interior point at
 * least @p threshold from the last kept one, drops kept points that lie
 * closer than @p threshold to the part's last point, then keeps the last
 * point.  A part of fewer than two points keeps nothing (it draws
 * nothing anyway).
 *
 * @param first_index the index of the part's first point in the shape,
 * added to every index written
 * @param out room for @p part.size() indices
 * @return the number of indices written
 */
unsigned
ThinLinePart(std::span<const FloatPoint2D> part, unsigned first_index,
             float threshold, uint16_t *out) noexcept;

/**
 * Triangulates one ring by ear clipping after thinning it (thinning only
 * when @p threshold > 0): a repeated closing point is ignored, collinear
 * corners and corners closer than the threshold to their predecessor
 * (when no other point lies inside the corner) are removed.
 *
 * Triangles go to @p triangles as three indices each (offset by
 * @p first_index).  A ring the ear clipper cannot finish yields nothing
 * at all, so that a partial fill is never drawn.
 *
 * @return the number of triangles appended
 */
unsigned
TriangulateRing(std::span<const FloatPoint2D> ring, unsigned first_index,
                float threshold, std::vector<uint16_t> &triangles);

/**
 * Joins triangles (three indices each, all below @p point_count) into
 * one triangle strip, linking separate runs with degenerate triangles.
 * Triangles with a repeated index are skipped.  When no remaining
 * triangle has a point of its own to start a new run from, the strip
 * ends with the triangles joined so far.  The result never exceeds
 * 65,535 indices: a longer strip is cut there (any prefix of a strip is
 * a strip).
 */
std::vector<uint16_t>
TrianglesToStrip(std::span<const uint16_t> triangles, unsigned point_count);

/**
 * The geometry of one shape (a view: the owner keeps the point and part
 * arrays alive and unchanged) with its four cached index lists.
 *
 * Line list: one count per part, then the kept indices of all parts.
 * Area list: the strip length, then the strip.
 */
class ShapeGeometry {
public:
  enum class Kind : uint8_t {
    LINE,
    AREA,
  };

  static constexpr unsigned MAX_PARTS = 32;
  static constexpr unsigned LEVELS = 4;
  /** 16-bit indices */
  static constexpr unsigned MAX_POINTS = 65535;

private:
  Kind kind;
  std::span<const uint16_t> parts;
  std::span<const FloatPoint2D> points;

  struct Level {
    std::unique_ptr<uint16_t[]> data;
    unsigned size = 0;
  };

  std::array<Level, LEVELS> levels;

public:
  /**
   * @param part_sizes the number of points of each part
   * @param points all points, part after part
   */
  ShapeGeometry(Kind _kind, std::span<const uint16_t> part_sizes,
                std::span<const FloatPoint2D> _points) noexcept
    :kind(_kind), parts(part_sizes), points(_points) {}

  Kind GetKind() const noexcept { return kind; }

  /**
   * The index list of @p level, built with @p threshold on the first
   * request and reused afterwards (later thresholds are ignored).  Empty
   * when nothing can be built: a level beyond 3, a line shape of fewer
   * than three points, more than 32 parts or 65,535 points, or part
   * sizes that do not add up to the point count.  Nothing is stored then,
   * so a later request tries again.
   */
  std::span<const uint16_t> GetIndices(unsigned level, float threshold);

private:
  bool IsValid() const noexcept;
  Level BuildLines(float threshold) const;
  Level BuildArea(float threshold) const;
};
