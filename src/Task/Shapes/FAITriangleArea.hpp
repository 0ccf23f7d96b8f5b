#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <span>

/** Room a caller provides for GenerateFAITriangleArea(); it writes at most 90 points. */
constexpr unsigned FAI_TRIANGLE_AREA_MAX_POINTS = 240;

/**
 * The outline of the locations of a third corner C that keep the triangle A, B, C
 * FAI, on the left (side false: bearings turned anticlockwise from A→B) or the
 * right of A→B.  Writes the boundary in order into @p dest (never past its end;
 * the caller joins the last point to the first) and returns the end of the
 * written points.  Nothing is written when A and B coincide.
 */
GeoPoint *GenerateFAITriangleArea(std::span<GeoPoint> dest, const GeoPoint &a,
                                  const GeoPoint &b, bool right,
                                  bool reduced_threshold) noexcept;
