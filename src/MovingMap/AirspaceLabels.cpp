#include "MovingMap/AirspaceLabels.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Geodata/Airspace/AirspaceAltitude.hpp"

#include <cmath>
#include <cstdio>

AirspaceLabelChoice
ChooseAirspaceLabels(const AirspaceRendererSettings &settings,
                     double screen_width_metres, double map_scale) noexcept
{
  AirspaceLabelChoice c;
  c.airspaces = settings.label_selection == 1 &&
    screen_width_metres <= 100000;
  c.notams = settings.show_notam_labels && map_scale <= 4000;
  return c;
}

std::string
FormatAirspaceLimit(const AirspaceAltitude &a)
{
  char buffer[32];
  switch (a.reference) {
  case AltitudeDatum::STD:
    std::snprintf(buffer, sizeof(buffer), "FL%d",
                  int(std::lround(a.flight_level)));
    return buffer;
  case AltitudeDatum::AGL:
    if (a.IsTerrain())
      return "GND";
    FormatUserAltitude(a.altitude_above_terrain, buffer);
    return std::string(buffer) + " AGL";
  case AltitudeDatum::MSL:
  default:
    FormatUserAltitude(a.altitude, buffer);
    return buffer;
  }
}
