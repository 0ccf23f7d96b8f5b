#include "Task/Shapes/FAITriangleArea.hpp"
#include "Task/Shapes/FAITriangleRules.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <algorithm>
#include <cmath>

namespace {

/** Writes corners C from the two other legs, until the output is full. */
class AreaWriter {
  GeoPoint *out;
  GeoPoint *const end;
  const GeoPoint a;
  const double p;
  const Angle bearing;
  const bool right;

public:
  AreaWriter(std::span<GeoPoint> dest, const GeoPoint &_a, double _p, Angle _bearing,
             bool _right) noexcept
    : out(dest.data()), end(dest.data() + dest.size()), a(_a), p(_p), bearing(_bearing),
      right(_right) {}

  GeoPoint *GetEnd() const noexcept { return out; }

  /** The corner at distance x from A and y from B. */
  void Add(double x, double y) noexcept {
    if (out == end)
      return;

    const double c = std::clamp((x * x + p * p - y * y) / (2 * x * p), -1., 1.);
    const Angle alpha = Angle::acos(c);
    *out++ = FindLatitudeLongitude(a, right ? bearing + alpha : bearing - alpha, x);
  }
};

} // namespace

GeoPoint *
GenerateFAITriangleArea(std::span<GeoPoint> dest, const GeoPoint &a, const GeoPoint &b,
                        bool right, bool reduced_threshold) noexcept
{
  const GeoVector ab = a.EllipsoidDistanceBearing(b);
  const double P = ab.distance;
  AreaWriter w(dest, a, P, ab.bearing, right);
  if (!(P > 0))
    return w.GetEnd();

  const double TL = FAITriangleRules::GetLargeThreshold(reduced_threshold);
  const double R = P / 0.44, S = P / 0.45, H = P / 0.3, U = P / 0.28, F = 4 * P;

  /* the smallest y that the large rule allows at the threshold total */
  const double m = std::max(0.25 * TL, 0.55 * TL - P);

  const auto large_pieces = [&](double T0) {
    /* 3: y at 25 % */
    {
      const double step = (F - TL) / 10;
      for (unsigned i = 0; i < 10; ++i) {
        const double T = T0 + i * step;
        const double x = 0.75 * T - P;
        if (x > 0.45 * T)
          break;
        w.Add(x, 0.25 * T);
      }
    }

    /* 4: x at 45 % */
    if (F > std::max(H, T0)) {
      const double step = (F - S) / 10;
      const double start = std::max(H, T0);
      for (unsigned i = 0; i < 10; ++i) {
        const double T = start + i * step;
        if (!(T < F))
          break;
        w.Add(0.45 * T, 0.55 * T - P);
      }
    }

    /* 5: the outer limit, P at 25 % */
    for (unsigned i = 0; i < 10; ++i)
      w.Add(1.8 * P - 0.06 * P * i, 1.2 * P + 0.06 * P * i);

    /* 6: y at 45 % */
    if (F >= TL) {
      const double step = (F - S) / 10;
      for (unsigned i = 0; i < 10; ++i) {
        const double T = F - i * step;
        const double x = 0.55 * T - P;
        if (!(T >= TL) || !(x >= 0.25 * T))
          break;
        w.Add(x, 0.45 * T);
      }
    }

    /* 7: x at 25 % */
    if (T0 < H) {
      const double step = (H - T0) / 10;
      for (unsigned i = 0; i < 10; ++i) {
        const double T = H - i * step;
        w.Add(0.25 * T, 0.75 * T - P);
      }
    }
  };

  if (TL <= S) {
    /* every triangle over this leg is large: the inner limit, P at 45 % */
    for (unsigned i = 0; i < 10; ++i) {
      const double x = 0.25 * S + 0.005 * S * i;
      w.Add(x, 0.55 * S - x);
    }
    large_pieces(S);
    return w.GetEnd();
  }

  /* 1: y at 28 % */
  if (TL > R) {
    const double step = (U - R) / 10;
    for (unsigned i = 0; i < 10; ++i) {
      const double T = R + i * step;
      if (!(T < TL))
        break;
      w.Add(0.72 * T - P, 0.28 * T);
    }
  }

  if (TL < F) {
    /* 2: from the small rule to the large one on the y side */
    if (m < 0.28 * TL) {
      const double k = (0.28 * TL - m) / 10;
      for (unsigned i = 0; i < 10; ++i)
        w.Add(0.72 * TL - P + i * k, 0.28 * TL - i * k);
    }

    large_pieces(std::max(TL, S));

    /* 8: back from the large rule to the small one on the x side */
    if (m < 0.28 * TL) {
      const double k = (0.28 * TL - m) / 10;
      for (unsigned i = 0; i < 10; ++i) {
        const double x = m + i * k;
        w.Add(x, TL - P - x);
      }
    }
  } else {
    /* 8: the far limit, P at 28 % */
    for (unsigned i = 0; i < 10; ++i)
      w.Add(0.44 * U - 0.016 * U * i, 0.28 * U + 0.016 * U * i);
  }

  /* 9: x at 28 % */
  if (U < TL)
    w.Add(P, U - 2 * P);
  const double J = (U - R) / 10;
  for (unsigned i = 1; i <= 9; ++i) {
    const double T = U - i * J;
    if (T < TL)
      w.Add(0.28 * T, 0.72 * T - P);
  }

  return w.GetEnd();
}
