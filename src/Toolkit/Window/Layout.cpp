#include "Layout.hpp"
#include "Toolkit/Canvas/Display.hpp"

#include <algorithm>
#include <cstdint>

namespace Layout {

bool landscape = false;
unsigned short_side = 0;
bool small_screen = false;
unsigned scale_1024 = 1024;
unsigned scale = 1;
unsigned pt_scale = 1024;
unsigned font_scale = 1024;
unsigned font_dpi = 96;
unsigned user_scale = 1024;
unsigned text_padding = 2;
unsigned control_height = 20;
unsigned min_control_height = 20;
unsigned drag_threshold = 8;
unsigned dpi_scale_80 = 1024;
unsigned dpi_scale_160 = 1024;

namespace {

/* 64-bit intermediates: an absurd DPI from a driver must not wrap */
inline unsigned
Narrow(uint64_t v) noexcept
{
  return unsigned(std::min<uint64_t>(v, UINT32_MAX));
}

} // namespace

void
Initialise(PixelSize screen_size, PixelSize dpi, unsigned scale_percent,
           bool touch_screen, bool _small_screen)
{
  const uint64_t width = screen_size.width, height = screen_size.height;
  const uint64_t x_dpi = dpi.width, y_dpi = dpi.height;

  landscape = width > height;
  short_side = Narrow(std::min(width, height));
  small_screen = _small_screen;

  const uint64_t divisor = width == height ? 320 : 240;
  scale_1024 = std::max(1024u, Narrow(uint64_t(short_side) * 1024 / divisor));
  scale = scale_1024 / 1024;

  pt_scale = Narrow(y_dpi * 1024 / 72);
  font_scale = small_screen ? Narrow(uint64_t(pt_scale) * 2 / 3) : pt_scale;
  font_dpi = small_screen ? Narrow(y_dpi * 2 / 3) : Narrow(y_dpi);

  uint64_t u = y_dpi * 1024 * scale_percent / 7200;
  if (small_screen)
    u = u * 2 / 3;
  user_scale = Narrow(u);

  text_padding = Narrow(uint64_t(font_scale) * 2 / 1024);

  control_height = std::min(short_side / 12,
                            Narrow(uint64_t(user_scale) * 23 / 1024));

  const unsigned touch_minimum = Narrow(uint64_t(pt_scale) * 30 / 1024);
  min_control_height = touch_screen && touch_minimum >= control_height
    ? touch_minimum
    : control_height;

  drag_threshold = Narrow(uint64_t(pt_scale) * (touch_screen ? 28 : 6) / 1024);

  dpi_scale_80 = x_dpi < 81 ? 1024 : Narrow(x_dpi * 1024 / 80);
  dpi_scale_160 = x_dpi < 161 ? 1024 : Narrow(x_dpi * 1024 / 160);
}

bool
IsSmallScreen(PixelSize screen_size, PixelSize dpi, unsigned size_mode) noexcept
{
  switch (size_mode) {
  case SIZE_SMALL:
    return true;
  case SIZE_LARGE:
    return false;
  }

  const uint64_t width = screen_size.width, height = screen_size.height;
  if (width < height)
    return width * 5 < uint64_t(dpi.width) * 16;
  return height * 5 < uint64_t(dpi.height) * 16;
}

void
InitialiseForDisplay(const UI::Display &display, PixelSize screen_size,
                     unsigned scale_percent, PixelSize custom_dpi,
                     unsigned size_mode)
{
  const PixelSize dpi = display.GetDPI(custom_dpi);
  Initialise(screen_size, dpi, scale_percent, display.IsTouchScreen(),
             IsSmallScreen(screen_size, dpi, size_mode));
}

unsigned
GetMinimumControlHeight(unsigned font_height, unsigned &horizontal_padding,
                        unsigned &vertical_padding) noexcept
{
  const unsigned height = std::max(font_height + 2 * text_padding,
                                   min_control_height);
  horizontal_padding = 2 * text_padding;
  vertical_padding = (height - font_height) / 2;
  return height;
}

} // namespace Layout
