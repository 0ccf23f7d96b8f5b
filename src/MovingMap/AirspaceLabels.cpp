#include "MovingMap/AirspaceLabels.hpp"
#include "MovingMap/Projection/WindowProjection.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "Geodata/Airspace/AirspaceVisibility.hpp"
#include "Geodata/Airspace/AirspaceWarningCopy.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Gauges/TextInBox.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/AirspaceLook.hpp"
#include "Toolkit/Text/Font.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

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

std::string
FormatAirspaceLabel(const AbstractAirspace &airspace)
{
  return airspace.GetName() + " " + FormatAirspaceLimit(airspace.GetTop()) +
    "/" + FormatAirspaceLimit(airspace.GetBase());
}

unsigned
DrawAirspaceLabels(Canvas &canvas, const WindowProjection &projection,
                   const AirspaceLook &look, const Airspaces &airspaces,
                   const ProtectedAirspaceWarningManager *warnings,
                   const AirspaceRendererSettings &settings,
                   const AirspaceWarningConfig &config,
                   const AircraftState &state, LabelBlock &label_block)
{
  const AirspaceLabelChoice choice =
    ChooseAirspaceLabels(settings,
                         projection.GetScreenWidth() / projection.GetScale(),
                         projection.GetMapScale());
  if (!choice.Any() || airspaces.IsEmpty())
    return 0;

  AirspaceWarningCopy copy;
  if (warnings != nullptr)
    copy.Visit(*warnings);

  const AirspaceVisibility visibility(settings, config, state);
  std::vector<const AbstractAirspace *> warned, others;
  airspaces.QueryWithinRange(projection.GetGeoScreenCenter(),
                             projection.GetScreenDistanceMeters(),
                             [&](const Airspace &value) {
    const AbstractAirspace &a = value.GetAirspace();
    const bool notam = a.GetClassOrType() == AirspaceClass::NOTAM;
    if (notam ? !choice.notams : !choice.airspaces)
      return;
    const bool warning = copy.warnings.contains(&a) || copy.inside.contains(&a);
    if (!warning && !visibility(a))
      return;
    (warning ? warned : others).push_back(&a);
  });

  if (look.name_font != nullptr)
    canvas.Select(*look.name_font);

  const PixelRect screen = projection.GetScreenRect();
  unsigned drawn = 0;
  /* the warned airspaces first: earlier labels win */
  for (const auto *list : {&warned, &others})
    for (const AbstractAirspace *a : *list) {
      const auto p = projection.GeoToScreenIfVisible(a->GetCenter());
      if (!p)
        continue;
      const std::string text = FormatAirspaceLabel(*a);
      if (TextInBox(canvas, text.c_str(), *p,
                    {TextInBoxMode::ROUNDED_WHITE, TextInBoxMode::CENTER,
                     TextInBoxMode::MIDDLE},
                    screen, &label_block))
        ++drawn;
    }
  return drawn;
}
