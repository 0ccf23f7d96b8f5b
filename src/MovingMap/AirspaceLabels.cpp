#include "MovingMap/AirspaceLabels.hpp"
#include "FlightData/Settings/MapSettings.hpp"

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

