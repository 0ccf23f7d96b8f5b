#include "ColorButtonRenderer.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Window/Layout.hpp"

unsigned
ColorButtonRenderer::GetMinimumButtonWidth() const noexcept
{
  return Layout::min_control_height;
}

void
ColorButtonRenderer::DrawButton(Canvas &canvas, const PixelRect &rc,
                                ButtonState state) const noexcept
{
  frame.DrawButton(canvas, rc, state);

  const PixelRect swatch = rc.WithGrow(-3);
  if (!swatch.IsEmpty())
    canvas.DrawFilledRectangle(swatch, color);
}
