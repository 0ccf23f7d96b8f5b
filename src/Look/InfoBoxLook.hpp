#pragma once

#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Text/Font.hpp"

#include <array>

/** How InfoBoxes are drawn. */
struct InfoBoxLook {
  /** light on dark */
  bool inverse = false;
  /** values in the six value colours */
  bool colors = false;

  Pen border_pen;
  /** the frame of the focused box, in the foreground colour */
  Pen focus_pen;
  unsigned separator_width = 1;
  unsigned border_width = 0;
  /** the frames of the "shaded" and "glass" border styles */
  unsigned shaded_border_width = 0, glass_border_width = 0;

  Color background_color;
  Color caption_background_color;
  Color focused_background_color;
  Color pressed_background_color;
  Color selected_color;
  Color title_separator_color;

  struct {
    Color fg_color;
    const Font *font;
  } title, comment;

  struct {
    Color fg_color;
    const Font *font, *small_font, *unit_font;
  } value;

  /** the six value colours (all the foreground without colours) */
  std::array<Color, 6> colors_table;

  Font value_font, small_value_font, unit_font, title_font, comment_font,
    small_font;

  /**
   * Smaller faces for texts that do not fit their box with the fonts
   * above, largest first: the value font (each with its unit font) and
   * the title font (also for the comment) at 7/8, 3/4, 5/8, 1/2, 3/8 and
   * 1/4 of their heights.
   */
  static constexpr unsigned N_SMALLER = 6;
  std::array<Font, N_SMALLER> smaller_value_fonts, smaller_unit_fonts,
    smaller_title_fonts;

  /**
   * Builds everything for boxes @p width pixels wide at @p scale percent.
   * Throws when a font cannot be loaded.
   */
  void Initialise(bool inverse, bool colors, unsigned width,
                  unsigned scale = 100);

  /** Fonts and pens for a new box size. */
  void ReinitialiseLayout(unsigned width, unsigned scale = 100);

  /**
   * A box width converted to the width the fonts are fitted to:
   * min(v, v × ((user scale × 100) / 1024) × 72 / (font DPI × 100)),
   * unchanged when the font DPI is 0.
   */
  [[gnu::pure]] static unsigned ConvertWidth(unsigned width) noexcept;
};
