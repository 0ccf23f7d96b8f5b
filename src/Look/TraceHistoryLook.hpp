#pragma once

#include "Toolkit/Canvas/Pen.hpp"

/** The small trace charts of the vario, netto vario and circling average
    InfoBoxes (together with ChartLook and VarioLook). */
struct TraceHistoryLook {
  bool dark_mode = false;

  Pen axis_pen;
  Pen line_pen;

  void Initialise(bool dark) noexcept;
};
