#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <optional>

class Canvas;
struct VarioBarLook;
struct MoreData;
struct DerivedInfo;
class GlidePolar;

/** The shapes of one vario bar, in pixels. */
struct VarioBarShape {
  /* vario, average and MacCready limited to the scale */
  double vc, ac, mc;
  /* bar lengths in pixels */
  int dv, da, dm;
  std::array<PixelPoint, 6> bar;
  std::array<PixelPoint, 4> average_bar;
  std::array<PixelPoint, 6> mc_marker;
  std::array<PixelPoint, 6> chevron;
  std::array<PixelPoint, 4> half_chevron;
  bool show_chevron, show_half_chevron;
};

/**
 * The bar at the left edge of @p rc for the vario @p V, the average
 * @p A and the MacCready value @p m, with a text @p text_height high
 * below the zero line.  Nothing when the rectangle has no height.
 */
[[gnu::pure]] std::optional<VarioBarShape>
ComputeVarioBar(const PixelRect &rc, double V, double A, double m,
                unsigned text_height) noexcept;

/** The vario the bar shows: filtered when available. */
[[gnu::pure]] double
VarioBarValue(const MoreData &basic) noexcept;

class VarioBarRenderer {
  const VarioBarLook &look;

public:
  explicit VarioBarRenderer(const VarioBarLook &_look) noexcept
    :look(_look) {}

  void Draw(Canvas &canvas, const PixelRect &rc, const MoreData &basic,
            const DerivedInfo &calculated,
            const GlidePolar &glide_polar) const noexcept;
};
