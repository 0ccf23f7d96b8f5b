#pragma once

#include "Toolkit/Canvas/Pen.hpp"

/** The own-aircraft symbol on the map and in the charts. */
struct AircraftLook {
  /** the thin dark outline of the simple shapes */
  Pen outline_pen;
  /** the wider light contour drawn under it, so that the symbol shows
      on dark terrain too */
  Pen contour_pen;
  /** "Detailed" body outline when the terrain is drawn */
  Pen body_pen;
  Pen canopy_pen;
  Brush canopy_brush;

  void Initialise() noexcept;
};
