#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Toolkit/Window/Layout.hpp"

#include "Foundation/Geo/Angle.hpp"

#include <algorithm>
#include <cstdint>
#include <cmath>

/** Layout::ScaleSize: @p n UI-scale units in pixels. */
inline int
GaugeScale(int n) noexcept
{
  return int((std::int64_t(n) * Layout::scale_1024) >> 10);
}

/** Layout::PointsToPixels. */
inline int
GaugePoints(int n) noexcept
{
  return int((std::int64_t(n) * Layout::pt_scale) >> 10);
}

/** A round gauge's centre and radius in a rectangle. */
struct GaugeCircle {
  PixelPoint centre{0, 0};
  unsigned radius = 0;
};

/**
 * The centre of @p rc; the radius is the smaller half side, each half
 * reduced by its margin when the margin is smaller.
 */
constexpr GaugeCircle
FitGaugeCircle(const PixelRect &rc, unsigned h_margin,
               unsigned v_margin) noexcept
{
  GaugeCircle c;
  c.centre = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  unsigned hh = unsigned(std::max(0, (rc.bottom - rc.top) / 2));
  if (v_margin < hh)
    hh -= v_margin;
  unsigned hw = unsigned(std::max(0, (rc.right - rc.left) / 2));
  if (h_margin < hw)
    hw -= h_margin;
  c.radius = std::min(hh, hw);
  return c;
}

/**
 * (x, y) turned by @p radians about @p c with the 4096-step table:
 * x' = cx + x cos - y sin, y' = cy + x sin + y cos, truncated.
 */
inline PixelPoint
RotateAbout(PixelPoint c, double x, double y, double radians) noexcept
{
  const double s = FastSine(radians), k = FastCosine(radians);
  return {c.x + int(x * k - y * s), c.y + int(x * s + y * k)};
}
