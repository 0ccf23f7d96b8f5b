#pragma once

#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"
#include "Toolkit/Window/Layout.hpp"

/**
 * Sets the layout for one test and restores the former values (they are
 * process-wide) when it goes.
 */
class ScopedLayout {
  bool landscape = Layout::landscape;
  unsigned short_side = Layout::short_side;
  bool small_screen = Layout::small_screen;
  unsigned scale_1024 = Layout::scale_1024, scale = Layout::scale;
  unsigned pt_scale = Layout::pt_scale, font_scale = Layout::font_scale;
  unsigned font_dpi = Layout::font_dpi, user_scale = Layout::user_scale;
  unsigned text_padding = Layout::text_padding;
  unsigned control_height = Layout::control_height;
  unsigned min_control_height = Layout::min_control_height;
  unsigned drag_threshold = Layout::drag_threshold;
  unsigned dpi_scale_80 = Layout::dpi_scale_80;
  unsigned dpi_scale_160 = Layout::dpi_scale_160;

public:
  ScopedLayout(PixelSize screen, unsigned dpi, bool small = false,
               unsigned scale_percent = 100) {
    Layout::Initialise(screen, {dpi, dpi}, scale_percent, false, small);
  }

  ~ScopedLayout() {
    Layout::landscape = landscape;
    Layout::short_side = short_side;
    Layout::small_screen = small_screen;
    Layout::scale_1024 = scale_1024;
    Layout::scale = scale;
    Layout::pt_scale = pt_scale;
    Layout::font_scale = font_scale;
    Layout::font_dpi = font_dpi;
    Layout::user_scale = user_scale;
    Layout::text_padding = text_padding;
    Layout::control_height = control_height;
    Layout::min_control_height = min_control_height;
    Layout::drag_threshold = drag_threshold;
    Layout::dpi_scale_80 = dpi_scale_80;
    Layout::dpi_scale_160 = dpi_scale_160;
  }

  ScopedLayout(const ScopedLayout &) = delete;
  ScopedLayout &operator=(const ScopedLayout &) = delete;
};

/** The screens a layout must fit: small, large and portrait. */
inline constexpr PixelSize PILOT_SCREENS[] = {{800, 480}, {1280, 800},
                                              {480, 800}};

/** One of those screens at 96 dpi with a dialog look made for it. */
struct ScreenLook {
  ScopedLayout layout;
  DialogLook look;

  explicit ScreenLook(PixelSize screen) :layout(screen, 96) {
    look.Initialise(false);
  }
};
