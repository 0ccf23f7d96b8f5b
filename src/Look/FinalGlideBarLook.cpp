#include "FinalGlideBarLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

using LookUtil::Width80;

void
FinalGlideBarLook::Initialise(const Font &_font) noexcept
{
  pen_above = Pen(Width80(), Color(0, 127, 0));
  brush_above = Brush(Color(0, 255, 0, 160));
  brush_above_light = Brush(Color(192, 255, 192, 160));

  pen_below = Pen(Width80(), Color(127, 0, 0));
  brush_below = Brush(Color(255, 0, 0, 160));
  brush_below_light = Brush(Color(255, 128, 128, 160));

  pen_mc0 = Pen(Width80(), Color(127, 81, 0));
  brush_mc0 = Brush(Color(255, 162, 0, 160));
  brush_mc0_light = Brush(Color(255, 209, 128, 160));

  font = &_font;
}
