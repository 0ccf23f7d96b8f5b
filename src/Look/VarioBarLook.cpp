#include "VarioBarLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

using LookUtil::Width80;

void
VarioBarLook::Initialise(const Font &_font) noexcept
{
  pen_positive = Pen(Width80(), Color(0, 127, 0));
  brush_positive = Brush(Color(0, 255, 0, 160));
  brush_positive_light = Brush(Color(192, 255, 192, 160));

  pen_negative = Pen(Width80(), Color(127, 0, 0));
  brush_negative = Brush(Color(255, 0, 0, 160));
  brush_negative_light = Brush(Color(255, 128, 128, 160));

  pen_mc = Pen(Width80(), Color(64, 64, 64));
  brush_mc = Brush(Color(128, 128, 128, 160));

  font = &_font;
}
