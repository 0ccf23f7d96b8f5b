/* The main window's own drawing: the separator bands. */
#include "MainWindow.hpp"
#include "MainLayout.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "MovingMap/GlueMapWindow.hpp"

void
MainWindow::PaintSeparators(Canvas &canvas) const noexcept
{
  if (!map)
    return;

  const PixelRect m = map->GetPosition();
  const int sep = MainLayout::SEPARATOR;

  if (top_widget)
    canvas.DrawFilledRectangle({m.left, m.top - sep, m.right, m.top},
                               COLOR_BLACK);

  if ((floating_widget && !HasDialog()) || bottom_widget)
    canvas.DrawFilledRectangle({m.left, m.bottom, m.right, m.bottom + sep},
                               COLOR_BLACK);
}
