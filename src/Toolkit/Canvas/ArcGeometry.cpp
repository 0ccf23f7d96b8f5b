#include "ArcGeometry.hpp"

namespace ArcGeometry {

void
AppendArc(PixelPoint *points, std::size_t &count, PixelPoint center,
          int radius, unsigned start, unsigned end, bool clockwise) noexcept
{
  start &= kMask;
  end &= kMask;

  points[count++] = ArcPoint(center, radius, start);

  auto append = [&](unsigned i) {
    const PixelPoint p = ArcPoint(center, radius, i);
    if (p != points[count - 1])
      points[count++] = p;
  };

  if (clockwise) {
    const unsigned limit = start >= end ? end + kSteps : end;
    for (unsigned i = start + kArcStep; i < limit; i += kArcStep)
      append(i);
  } else {
    const unsigned limit = end < start ? end + kSteps : end;
    for (unsigned i = start + kSteps - kArcStep; i > limit; i -= kArcStep)
      append(i);
  }

  points[count++] = ArcPoint(center, radius, end);
}

} // namespace ArcGeometry
