#include "AirspaceVisibility.hpp"
#include "AbstractAirspace.hpp"
#include "FlightData/Settings/AirspaceWarningConfig.hpp"
#include "FlightData/Settings/MapSettings.hpp"

bool
AirspaceVisibility::IsClassVisible(const AbstractAirspace &airspace) const noexcept
{
  const unsigned airspace_class = unsigned(airspace.GetClass());
  const unsigned type = unsigned(airspace.GetType());

  const auto display = [this](unsigned c) {
    return c < AIRSPACECLASSCOUNT && renderer_settings.classes[c].display;
  };

  /* an unclassified airspace is shown by its type first */
  if (display(airspace.GetClass() == AirspaceClass::UNCLASSIFIED
              ? type : airspace_class))
    return true;

  return display(type != 0 ? type : airspace_class);
}

bool
AirspaceVisibility::IsAltitudeVisible(const AbstractAirspace &airspace) const noexcept
{
  const double margin = computer_settings.altitude_warning_margin;
  const AirspaceAltitude &base = airspace.GetBase();
  const AirspaceAltitude &top = airspace.GetTop();

  switch (AltitudeMode(renderer_settings.altitude_mode)) {
  case AltitudeMode::ALL_ON:
    break;

  case AltitudeMode::CLIP:
    return base.GetAltitude(state) <= renderer_settings.clip_altitude;

  case AltitudeMode::AUTO:
    return base.IsBelow(state, margin) && top.IsAbove(state, margin);

  case AltitudeMode::ALL_BELOW:
    return base.IsBelow(state, margin);

  case AltitudeMode::INSIDE:
    return base.IsBelow(state, 0) && top.IsAbove(state, 0);

  case AltitudeMode::ALL_OFF:
    return false;
  }

  /* "all on", and every unknown mode */
  return true;
}
