#include "InfoBoxLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"
#include "Toolkit/Text/TextCache.hpp"

#include <algorithm>
#include <cstdint>

using namespace LookUtil;

unsigned
InfoBoxLook::ConvertWidth(unsigned width) noexcept
{
  if (Layout::font_dpi == 0)
    return width;

  const std::uint64_t percent = std::uint64_t(Layout::user_scale) * 100 / 1024;
  const std::uint64_t v = std::uint64_t(width) * percent * 72 /
    (std::uint64_t(Layout::font_dpi) * 100);
  return unsigned(std::min<std::uint64_t>(width, v));
}

void
InfoBoxLook::Initialise(bool _inverse, bool _colors, unsigned width,
                        unsigned scale)
{
  inverse = _inverse;
  colors = _colors;

  const Color foreground = Pick(inverse, COLOR_WHITE, COLOR_BLACK);
  value.fg_color = title.fg_color = comment.fg_color = foreground;
  background_color = Pick(inverse, COLOR_BLACK, COLOR_WHITE);
  caption_background_color = Pick(inverse, Color(64, 64, 64),
                                  Color(224, 224, 224));

  const Color focused{170, 201, 228}, pressed{255, 255, 0};
  focused_background_color = inverse ? focused.Shadow() : focused;
  pressed_background_color = inverse ? pressed.Shadow() : pressed;
  selected_color = Color(63, 118, 168);
  title_separator_color = Pick(inverse, Color(128, 128, 128), COLOR_BLACK);

  if (colors) {
    colors_table = {
      Pick(inverse, Color(255, 112, 112), Color(255, 0, 0)),
      Pick(inverse, Color(144, 144, 255), Color(0, 0, 255)),
      Pick(inverse, Color(0, 255, 0), Color(0, 192, 0)),
      Pick(inverse, Color(255, 255, 0), Color(179, 90, 0)),
      Color(255, 0, 255),
      Color(255, 162, 0),
    };
  } else
    colors_table.fill(foreground);

  value.font = &value_font;
  value.small_font = &small_value_font;
  value.unit_font = &unit_font;
  title.font = &title_font;
  comment.font = &comment_font;

  ReinitialiseLayout(width, scale);
}

void
InfoBoxLook::ReinitialiseLayout(unsigned width, unsigned scale)
{
  border_pen = Pen(Width160(), Color(128, 128, 128));
  focus_pen = Pen(Width160(), value.fg_color);
  separator_width = 1;
  border_width = Width80(2);
  shaded_border_width = unsigned(std::uint64_t(4) * Layout::scale_1024 / 1024);
  glass_border_width = unsigned(std::uint64_t(6) * Layout::scale_1024 / 1024);

  const unsigned scaled = unsigned(std::min<std::uint64_t>(
    width, std::uint64_t(width) * scale / 100));
  const unsigned value_width = ConvertWidth(scaled);
  const unsigned box_width = ConvertWidth(width);

  /* the value is the big text: four digits and a unit fill the box; the
     title (and the comment, which uses its font) take a line of about
     eleven characters */
  FontDescription value_description(8);
  FitFontToWidth(value_description, value_width, "1234m");
  value_font.Load(value_description);

  const unsigned value_height = value_description.height;
  small_value_font.Load(FontDescription(value_height, true));

  /* a unit may be a fraction of two lines ("m" over "s"): both lines
     stay within the value's height */
  unit_font.Load(FontDescription(2 * value_height < 22
                                 ? 7 : value_height / 2));

  FontDescription title_description(10, true);
  FitFontToWidth(title_description, box_width, "1234567890A");
  title_font.Load(title_description);

  FontDescription comment_description(10);
  FitFontToWidth(comment_description, box_width, "12345m");
  comment_font.Load(comment_description);

  const unsigned title_height = title_description.height;
  small_font.Load(FontDescription(2 * title_height < 36
                                  ? 7 : title_height * 2 / 5));

  for (unsigned i = 0; i < N_SMALLER; ++i) {
    /* eighths: 7/8 down to 2/8 */
    const unsigned eighths = 7 - i;
    const unsigned v = std::max(6u, value_height * eighths / 8);
    smaller_value_fonts[i].Load(FontDescription(v));
    smaller_unit_fonts[i].Load(FontDescription(2 * v < 22 ? 7 : v / 2));
    smaller_title_fonts[i].Load(
      FontDescription(std::max(6u, title_height * eighths / 8), true));
  }

  TextCache::Flush();
}
