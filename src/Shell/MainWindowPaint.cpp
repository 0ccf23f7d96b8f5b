/* The main window's drawing; apart from the flight data, whose glide
   polar shares a name with the canvas. */
#include "MainWindow.hpp"
#include "MainLayout.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

namespace {

/** Where the moving map goes: cleared to the map's background. */
class MapPlaceholder final : public PaintWindow {
protected:
  void OnPaint(Canvas &canvas) override {
    canvas.Clear(COLOR_WHITE);
  }
};

} // namespace

std::unique_ptr<PaintWindow>
CreateMapPlaceholder()
{
  return std::make_unique<MapPlaceholder>();
}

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
