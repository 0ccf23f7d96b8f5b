#include "SeparatorLine.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>

unsigned
HLine::GetRowHeight() noexcept
{
  return 3 * Layout::scale;
}

void
HLine::OnPaint(Canvas &canvas)
{
  const unsigned width = std::clamp(Layout::dpi_scale_160 / 1024, 1u, 255u);
  canvas.Select(Pen(uint8_t(width),
                    look.dark_mode ? Color(128, 128, 128) : COLOR_BLACK));

  const int y = int(GetHeight() / 2);
  canvas.DrawLine({0, y}, {int(GetWidth()), y});
}
