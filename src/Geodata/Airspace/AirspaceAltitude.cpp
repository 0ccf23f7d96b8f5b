#include "AirspaceAltitude.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "TaskGlide/AircraftState.hpp"

double
AirspaceAltitude::GetAltitude(const AircraftState &state) const noexcept
{
  return reference == AltitudeDatum::AGL
    ? altitude_above_terrain - state.altitude_agl + state.altitude
    : altitude;
}

bool
AirspaceAltitude::IsAbove(const AircraftState &state, double margin) const noexcept
{
  return GetAltitude(state) >= state.altitude - margin;
}

bool
AirspaceAltitude::IsBelow(const AircraftState &state, double margin) const noexcept
{
  return GetAltitude(state) <= state.altitude + margin || IsTerrain();
}

void
AirspaceAltitude::SetFlightLevel(AtmosphericPressure qnh) noexcept
{
  if (reference == AltitudeDatum::STD)
    altitude = qnh.PressureToQNHAltitude(flight_level * kMetresPerFlightLevel);
}

void
AirspaceAltitude::SetGroundLevel(double terrain_height) noexcept
{
  if (reference == AltitudeDatum::AGL)
    altitude = terrain_height + altitude_above_terrain;
}
