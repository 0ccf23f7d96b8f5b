#pragma once

#include "Toolkit/Canvas/Pen.hpp"

/** The reach boundaries on the map: over terrain (dashed brown) and in
    working glide (dashed blue); the thick ones outline a union of
    several fans. */
struct ReachLook {
  Pen terrain_pen, terrain_pen_thick;
  Pen working_pen, working_pen_thick;

  void Initialise();
};
