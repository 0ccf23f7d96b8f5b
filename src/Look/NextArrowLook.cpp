#include "NextArrowLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

using namespace LookUtil;

void
NextArrowLook::Initialise(const Font &_font, bool colors,
                          bool inverse) noexcept
{
  const Color magenta{255, 0, 255};
  arrow_pen = Pen(Width80(), colors ? magenta
                  : Pick(inverse, COLOR_WHITE, COLOR_BLACK));
  arrow_brush = Brush(magenta.WithAlpha(160));
  font = &_font;
}
