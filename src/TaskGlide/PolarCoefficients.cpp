#include "TaskGlide/PolarCoefficients.hpp"

PolarCoefficients
PolarFromThreePoints(const PolarPoint &p1, const PolarPoint &p2, const PolarPoint &p3) noexcept
{
  const double v1 = p1.v, v2 = p2.v, v3 = p3.v;
  const double w1 = p1.w, w2 = p2.w, w3 = p3.w;

  const double d = v1 * v1 * (v2 - v3) + (v3 - v1) * v2 * v2 + (v1 - v2) * v3 * v3;

  PolarCoefficients result;
  result.a = d == 0 ? 0 : ((w3 - w2) * (v3 - v1) + (w3 - w1) * (v2 - v3)) / d;
  result.b = v2 == v3 ? 0 : (w3 - w2 + (v3 * v3 - v2 * v2) * result.a) / (v2 - v3);
  result.c = -(result.a * v3 * v3 + result.b * v3 + w3);
  return result;
}

void
PolarPointsFromCoefficients(PolarShape &shape, const PolarCoefficients &k) noexcept
{
  for (auto &p : shape)
    p.w = -((k.a * p.v + k.b) * p.v + k.c);
}
