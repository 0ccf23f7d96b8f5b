#include "WindArrowLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

using namespace LookUtil;

void
WindArrowLook::Initialise(const Font &_font, bool inverse) noexcept
{
  arrow_pen = Pen(Width80(), Pick(inverse, Color(192, 192, 192),
                                  Color(64, 64, 64)));
  tail_pen = Pen(Pen::DASH2, Width80(), Pick(inverse, COLOR_WHITE,
                                             COLOR_BLACK));
  arrow_brush = Brush(Color(128, 128, 128, 160));
  blue_brush = Brush(Color(128, 128, 255, 160));
  green_brush = Brush(Color(128, 255, 128, 160));
  font = &_font;
}
