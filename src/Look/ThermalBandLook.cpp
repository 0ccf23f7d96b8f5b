#include "ThermalBandLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

using namespace LookUtil;

void
ThermalBandLook::Initialise(bool dark, Color sky_color) noexcept
{
  dark_mode = dark;

  const Color shadow = sky_color.Shadow();
  brush_active = Brush(sky_color.WithAlpha(160));
  brush_inactive = Brush(shadow.WithAlpha(80));
  pen_active = Pen(Width80(), shadow);
  pen_inactive = Pen(Width80(), sky_color);
  white_pen = Pen(Width80(2), COLOR_WHITE);
  black_pen = Pen(Width80(2), COLOR_BLACK);
  working_band_pen = Pen(Width80(2), Color(128, 128, 128));
}
