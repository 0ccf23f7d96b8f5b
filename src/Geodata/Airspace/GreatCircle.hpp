#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

/*
 * Great-circle routines of the airspace geometry, on the sphere of radius
 * 6371000 m; latitudes are clamped to ±1.5707963268.
 */

/**
 * The point at @p distance metres from @p a towards @p b: @p b when the
 * distance is at least the one between them, @p a when they are equal or
 * the distance is not positive.
 */
[[gnu::pure]] GeoPoint
GreatCircleIntermediate(const GeoPoint &a, const GeoPoint &b,
                        double distance) noexcept;

/** The point half-way between @p a and @p b. */
[[gnu::pure]] GeoPoint
GreatCircleMiddle(const GeoPoint &a, const GeoPoint &b) noexcept;
