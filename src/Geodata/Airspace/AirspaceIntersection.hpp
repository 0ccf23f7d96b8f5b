#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <utility>
#include <vector>

/** The pieces of a segment inside an airspace: (entry, exit) pairs ordered
    along the segment. */
using AirspaceIntersectionVector = std::vector<std::pair<GeoPoint, GeoPoint>>;
