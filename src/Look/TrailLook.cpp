#include "TrailLook.hpp"
#include "ColorRamp.hpp"
#include "Toolkit/Look/LookUtil.hpp"

#include <algorithm>
#include <cstdint>

using namespace LookUtil;

namespace {

constexpr ColorRamp vario_ramp[] = {
  {0, 0, 0, 255}, {99, 0, 255, 255}, {100, 255, 255, 0}, {200, 255, 0, 0},
};

constexpr ColorRamp altitude_ramp[] = {
  {0, 255, 0, 0}, {50, 255, 255, 0}, {100, 0, 255, 0}, {150, 0, 255, 255},
  {200, 0, 0, 255},
};

constexpr ColorRamp grey_ramp[] = {
  {0, 0, 0, 0}, {200, 128, 128, 128},
};

constexpr ColorRamp default_ramp[] = {
  {0, 196, 128, 30}, {100, 160, 160, 160}, {200, 30, 241, 115},
};

std::span<const ColorRamp>
GetRamp(unsigned type) noexcept
{
  switch (type) {
  case 1:
  case 4:
  case 5:
    return vario_ramp;

  case 2:
    return altitude_ramp;

  case 6:
    return grey_ramp;

  default:
    return default_ramp;
  }
}

} // namespace

void
TrailLook::Initialise(unsigned type, bool scaling) noexcept
{
  const auto ramp = GetRamp(type);
  const std::uint8_t base_width = Width80(2);
  const std::uint64_t step = std::uint64_t(16) * Layout::dpi_scale_80 / 1024;

  for (unsigned i = 0; i < NUMSNAILCOLORS; ++i) {
    const RGB8Color c = ColorRampLookup(int(i * 200 / (NUMSNAILCOLORS - 1)),
                                        ramp, 6);
    colors[i] = Color(c.red, c.green, c.blue);

    std::uint8_t width = base_width;
    if (scaling && i > 6)
      width = std::max(width, ToPenWidth((i - 7) * step / 15));
    trail_widths[i] = width;

    trail_pens[i] = Pen(base_width, colors[i]);
    scaled_trail_pens[i] = Pen(width, colors[i]);
  }

  trace_pen = Pen(Width80(2), Color(50, 243, 45));
}
