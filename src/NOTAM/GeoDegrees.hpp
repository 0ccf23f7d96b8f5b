#pragma once

#include "Foundation/Geo/Angle.hpp"

namespace NOTAMGeo {

/** Degrees with the full factor 180/π: what the service and the cache
    file receive reads back as the same angle. */
constexpr double
ToDegrees(Angle a) noexcept
{
  return a.Radians() * (180. / Angle::kPi);
}

} // namespace NOTAMGeo
