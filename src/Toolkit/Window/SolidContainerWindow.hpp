#pragma once

#include "ContainerWindow.hpp"
#include "Toolkit/Canvas/Color.hpp"

/** One band of DrawVerticalGradient(). */
struct GradientBand {
  PixelRect rect;
  Color color;
};

/** Number of bands of a vertical gradient. */
inline constexpr unsigned GRADIENT_BANDS = 64;

/**
 * Band @p n (0 = top) of a vertical gradient over @p rc: the rows from
 * top + n·height/64 to top + (n+1)·height/64, coloured from @p top (band
 * 0) to @p bottom (band 63) in integer steps, opaque.
 */
[[gnu::pure]] GradientBand
GetGradientBand(const PixelRect &rc, const Color &top, const Color &bottom,
                unsigned n) noexcept;

/** Fills @p rc with 64 horizontal bands from @p top to @p bottom. */
void
DrawVerticalGradient(Canvas &canvas, const PixelRect &rc,
                     const Color &top, const Color &bottom) noexcept;

/** A container with a plain or graded background. */
class SolidContainerWindow : public ContainerWindow {
  Color background_color = COLOR_WHITE;
  /** the colour at the top of the gradient */
  Color gradient_top_color = COLOR_WHITE;
  bool gradient = false;

public:
  /** A plain background. */
  void SetBackgroundColor(const Color &color) noexcept {
    background_color = color;
    gradient = false;
    Invalidate();
  }

  /** A gradient from @p top down to @p bottom. */
  void SetBackgroundGradient(const Color &top, const Color &bottom) noexcept {
    gradient_top_color = top;
    background_color = bottom;
    gradient = true;
    Invalidate();
  }

  void OnPaint(Canvas &canvas) override;
};
