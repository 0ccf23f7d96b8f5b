#include "SolidContainerWindow.hpp"
#include "Toolkit/Canvas/Canvas.hpp"

#include <cstdint>

static constexpr uint8_t
Step(uint8_t from, uint8_t to, unsigned n) noexcept
{
  return uint8_t(int(from) + (int(to) - int(from)) * int(n) /
                 int(GRADIENT_BANDS - 1));
}

GradientBand
GetGradientBand(const PixelRect &rc, const Color &top, const Color &bottom,
                unsigned n) noexcept
{
  const int height = rc.GetHeight();
  const int y1 = rc.top + int(int64_t(n) * height / GRADIENT_BANDS);
  const int y2 = rc.top + int(int64_t(n + 1) * height / GRADIENT_BANDS);

  return {
    PixelRect{rc.left, y1, rc.right, y2},
    Color(Step(top.RedByte(), bottom.RedByte(), n),
          Step(top.GreenByte(), bottom.GreenByte(), n),
          Step(top.BlueByte(), bottom.BlueByte(), n)),
  };
}

void
DrawVerticalGradient(Canvas &canvas, const PixelRect &rc,
                     const Color &top, const Color &bottom) noexcept
{
  if (rc.GetHeight() <= 0)
    return;

  for (unsigned n = 0; n < GRADIENT_BANDS; ++n) {
    const GradientBand band = GetGradientBand(rc, top, bottom, n);
    if (!band.rect.IsEmpty())
      canvas.DrawFilledRectangle(band.rect, band.color);
  }
}

void
SolidContainerWindow::OnPaint(Canvas &canvas)
{
  if (!gradient)
    canvas.Clear(background_color);
  else
    DrawVerticalGradient(canvas, GetClientRect(), gradient_top_color,
                         background_color);

  ContainerWindow::OnPaint(canvas);
}
