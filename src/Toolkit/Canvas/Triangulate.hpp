#pragma once

#include "PixelTypes.hpp"

#include <GLES2/gl2.h>

/*
 * Polygon and thick-line geometry on 16-bit vertices, done on the CPU
 * (products in 64 bits).
 */

/** Index room that PolygonToTriangles() needs for @p n points. */
constexpr unsigned
PolygonIndexCapacity(unsigned n) noexcept
{
  return n < 3 ? 0 : 3 * n - 6;
}

/**
 * Triangulates a simple polygon by ear clipping after dropping repeated
 * and collinear vertices (and, for @p min_distance > 1, vertices closer
 * than that in Manhattan distance to their predecessor when no other
 * vertex lies inside the triangle they span).
 *
 * A repeated closing point is ignored.  @p indices must hold
 * PolygonIndexCapacity(n) entries; @p n must not exceed 65536.
 *
 * @return the number of indices (three per triangle); 0 when nothing is
 * left to fill or no ear can be found (for example a self-intersecting
 * shape)
 */
unsigned
PolygonToTriangles(const BulkPixelPoint *points, unsigned n,
                   GLushort *indices, unsigned min_distance) noexcept;

/** Vertex room that LineToTriangles() needs for @p n points. */
constexpr unsigned
LineStripCapacity(unsigned n) noexcept
{
  return 2 * n + 2;
}

/**
 * Turns a polyline (or, with @p loop, a closed outline) of pen width
 * @p width into a triangle strip with mitred joins; sharp turns (beyond
 * about 127°) are bevelled.  Square caps add one vertex at each open end.
 *
 * @p strip must hold LineStripCapacity(n) vertices.
 *
 * @return the number of strip vertices (0 when fewer than two distinct
 * points remain)
 */
unsigned
LineToTriangles(const BulkPixelPoint *points, unsigned n,
                BulkPixelPoint *strip, unsigned width,
                bool loop, bool square_caps) noexcept;
