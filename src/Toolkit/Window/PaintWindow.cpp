#include "PaintWindow.hpp"

void
PaintWindow::OnPaintRegion(Canvas &canvas, const PixelRect &)
{
  OnPaint(canvas);
}
