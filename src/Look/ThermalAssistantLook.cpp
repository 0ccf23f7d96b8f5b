#include "ThermalAssistantLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

using namespace LookUtil;

void
ThermalAssistantLook::Initialise(bool small, bool dark)
{
  background_color = Pick(dark, COLOR_BLACK, COLOR_WHITE);
  circle_color = Pick(dark, COLOR_WHITE, COLOR_BLACK);

  const auto width = WidthScale(small ? 1 : 2);
  polygon_brush = Brush(Color(204, 204, 255, 128));
  polygon_pen = Pen(width, Color(0, 0, 255, 128));
  plane_pen = Pen(width, circle_color);

  const Color grey{176, 176, 176};
  inner_circle_pen = Pen(Width160(), grey);
  outer_circle_pen = Pen(Pen::DASH2, Width160(), grey);

  LoadPointFont(overlay_font, 22);
  LoadPointFont(circle_label_font, 10);
}
