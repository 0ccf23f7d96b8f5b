#pragma once

/*
 * Makes the flat integer plane's point and box usable as Boost.Geometry
 * types, for the R-tree of the airspace database.
 */

#include "Foundation/Geo/FlatBoundingBox.hpp"
#include "Foundation/Geo/FlatGeoPoint.hpp"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/register/box.hpp>
#include <boost/geometry/geometries/register/point.hpp>

BOOST_GEOMETRY_REGISTER_POINT_2D(FlatGeoPoint, int32_t,
                                 boost::geometry::cs::cartesian, x, y)
BOOST_GEOMETRY_REGISTER_BOX(FlatBoundingBox, FlatGeoPoint,
                            lower_left, upper_right)
