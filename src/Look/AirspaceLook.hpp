#pragma once

#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Image/MaskedIcon.hpp"
#include "FlightData/Settings/AirspaceClass.hpp"

#include <array>

class Font;
struct AirspaceRendererSettings;

/** Airspaces on the map, per airspace class. */
struct AirspaceLook {
  struct Class {
    Color fill_color;
    Brush fill_brush;

    /** width 0 when the class has no border */
    Pen border_pen;
    Pen thin_border_pen;
  };

  std::array<Class, AIRSPACECLASSCOUNT> classes;

  /** the black outline of all airspaces */
  Pen thick_pen;

  /** the intercept point and its label */
  MaskedIcon intercept_icon;
  Pen intercept_pen;
  Color label_background_color, label_text_color;
  /** the line between top and base of an altitude box */
  Color label_line_color;

  /** advanced by every Initialise(), so that users see a change */
  unsigned serial = 0;

  /** the bold 10-point font of MapLook */
  const Font *name_font = nullptr;

  /** Needs the GL context; throws on a damaged resource. */
  void Initialise(const AirspaceRendererSettings &settings,
                  const Font &name_font);
};
