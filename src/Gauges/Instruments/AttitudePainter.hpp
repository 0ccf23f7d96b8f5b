#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <vector>

class Canvas;
struct HorizonLook;
struct AttitudeState;

namespace AttitudePainter {

/** The sky and terrain polygons of the horizon line in a rectangle. */
struct HorizonSplit {
  /** false: the line misses the rectangle, which is all sky or terrain */
  bool crosses = false;
  std::vector<PixelPoint> sky, terrain;
  PixelPoint a{0, 0}, b{0, 0};
};

/**
 * The horizon line for @p bank and @p pitch (degrees) cut to @p rc, with
 * the pitch scale @p k pixels per degree.
 */
[[gnu::pure]] HorizonSplit
SplitHorizon(const PixelRect &rc, PixelPoint centre, double bank,
             double pitch, double k);

/** The pitch ladder's rungs (degrees, never 0) for @p pitch. */
std::vector<int>
LadderRungs(double pitch, bool big);

/** The big variant starts at a radius of 101. */
constexpr bool
IsBig(unsigned radius) noexcept
{
  return radius >= 101;
}

void
Draw(Canvas &canvas, const PixelRect &rc, const HorizonLook &look,
     const AttitudeState &attitude);

} // namespace AttitudePainter
