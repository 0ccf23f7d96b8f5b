#include "AirspaceClearance.hpp"
#include "AbstractAirspace.hpp"
#include "FlightData/Settings/AirspaceWarningConfig.hpp"

bool
IsClearanceAllowed(const AbstractAirspace &airspace,
                   const AirspaceWarningConfig &config) noexcept
{
  const unsigned c = unsigned(airspace.GetClassOrType());
  return c < AIRSPACECLASSCOUNT && config.class_clearances[c];
}
