#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

namespace UI { class Display; }
class Font;

/**
 * The process-wide values from which every size on screen derives,
 * computed from the screen size, its DPI, the user's scale and whether
 * it is a touch screen.  Values named *_1024 and the scales are fixed
 * point with 1024 = 1.0.  UI thread only.
 */
namespace Layout {

extern bool landscape;
extern unsigned short_side;
extern bool small_screen;
extern unsigned scale_1024;
extern unsigned scale;
/** pixels per typographic point ×1024 */
extern unsigned pt_scale;
extern unsigned font_scale;
extern unsigned font_dpi;
extern unsigned user_scale;
extern unsigned text_padding;
extern unsigned control_height;
extern unsigned min_control_height;
/** Manhattan distance before a press becomes a drag */
extern unsigned drag_threshold;
extern unsigned dpi_scale_80;
extern unsigned dpi_scale_160;

/** The size modes of IsSmallScreen(). */
enum SizeMode : unsigned {
  SIZE_AUTOMATIC = 0,
  SIZE_SMALL = 1,
  SIZE_LARGE = 2,
};

void
Initialise(PixelSize screen_size, PixelSize dpi, unsigned scale_percent,
           bool touch_screen, bool small_screen);

/**
 * With the display's DPI (a forced value, then @p custom_dpi, then the
 * system's) and its touch-screen flag.
 */
void
InitialiseForDisplay(const UI::Display &display, PixelSize screen_size,
                     unsigned scale_percent, PixelSize custom_dpi,
                     unsigned size_mode);

/**
 * Small: mode 1; large: mode 2; otherwise automatic, small when the
 * shorter side is under 3.2 inches.
 */
[[gnu::const]] bool
IsSmallScreen(PixelSize screen_size, PixelSize dpi, unsigned size_mode) noexcept;

/** The padding around text and the button frame width. */
inline unsigned
GetTextPadding() noexcept
{
  return font_scale * 2 / 1024;
}

/**
 * The height of a control for text of @p font_height: the text with its
 * padding, at least min_control_height.  Also gives the paddings.
 */
unsigned
GetMinimumControlHeight(unsigned font_height, unsigned &horizontal_padding,
                        unsigned &vertical_padding) noexcept;

/** The same for the line height of @p font. */
unsigned
GetMinimumControlHeight(const Font &font, unsigned &horizontal_padding,
                        unsigned &vertical_padding) noexcept;

/** Whether the touch-screen minimum raised the control height. */
inline bool
HasEnlargedControls() noexcept
{
  return min_control_height > control_height;
}

} // namespace Layout
