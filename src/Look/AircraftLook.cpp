#include "AircraftLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

#include <algorithm>

using namespace LookUtil;

static std::uint8_t
AtLeastOne(std::uint8_t width) noexcept
{
  /* the layout may not be set up yet (tests, early start) */
  return std::max<std::uint8_t>(width, 1);
}

void
AircraftLook::Initialise() noexcept
{
  outline_pen = Pen(AtLeastOne(WidthScale()), COLOR_BLACK);
  contour_pen = Pen(AtLeastOne(WidthScale(2)), COLOR_WHITE);
  body_pen = Pen(AtLeastOne(WidthScale()), Color(0x40, 0x40, 0x40));
  canopy_pen = Pen(1, Color(0x00, 0x80, 0x80));
  canopy_brush = Brush(Color(0x00, 0xff, 0xff));
}
