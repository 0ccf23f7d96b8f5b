#pragma once

#include "FlightData/Settings/ComputerSettings.hpp"

namespace WeGlide {

/** Enabled, a pilot id and a plausible birth date: what the service
    needs before anything is sent. */
[[gnu::pure]] inline bool
IsConfigured(const WeGlideSettings &settings) noexcept
{
  return settings.enabled && settings.pilot_id != 0 &&
    settings.pilot_birthdate.IsPlausible();
}

} // namespace WeGlide
