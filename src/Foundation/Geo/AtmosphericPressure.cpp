#include "Foundation/Geo/AtmosphericPressure.hpp"

#include <cmath>

namespace {

constexpr double kExponent = 0.190263;
constexpr double kInverseExponent = 5.255882646652266;
constexpr double kAltitudeFactor = 8.417286e-5;
constexpr double kInverseAltitudeFactor = 11880.313915910663;

} // namespace

AtmosphericPressure
AtmosphericPressure::QNHAltitudeToStaticPressure(double altitude) const noexcept
{
  return HectoPascal(std::pow(std::pow(value, kExponent) - altitude * kAltitudeFactor,
                              kInverseExponent));
}

double
AtmosphericPressure::StaticPressureToQNHAltitude(AtmosphericPressure p) const noexcept
{
  return (std::pow(value, kExponent) - std::pow(p.value, kExponent)) *
    kInverseAltitudeFactor;
}

double
AirDensity(double altitude) noexcept
{
  return std::pow((44330.8 - altitude) * 2.3659399287852082e-5, 4.255880562967881);
}

double
AirDensityRatio(double altitude) noexcept
{
  return std::sqrt(1.225 / AirDensity(altitude));
}
