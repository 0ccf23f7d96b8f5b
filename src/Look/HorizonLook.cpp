#include "HorizonLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

using namespace LookUtil;

void
HorizonLook::Initialise()
{
  const auto width = WidthScale();

  sky_color = Color(19, 156, 255);
  sky_pen = Pen(width, sky_color);
  terrain_color = Color(120, 81, 42);
  terrain_pen = Pen(width, terrain_color);
  aircraft_color = Color(242, 242, 25);
  aircraft_pen = Pen(width, aircraft_color);
  mark_color = COLOR_WHITE;
  mark_pen = horizon_pen = Pen(width, mark_color);

  LoadPointFont(font, 12);
}
