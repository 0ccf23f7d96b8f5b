#include "ButtonLook.hpp"
#include "LookUtil.hpp"

using LookUtil::Pick;

void
ButtonLook::StateLook::SetBackgroundColor(Color color) noexcept
{
  background_color = color;
  light_border_color = color.Highlight();
  dark_border_color = color.Shadow();

  const auto width = LookUtil::Width160();
  light_border_pen = Pen(width, light_border_color);
  dark_border_pen = Pen(width, dark_border_color);
  light_border_brush = Brush(light_border_color);
  dark_border_brush = Brush(dark_border_color);
}

void
ButtonLook::Initialise(const Font &_font, bool dark) noexcept
{
  font = &_font;

  standard.SetForegroundColor(Pick(dark, COLOR_WHITE, COLOR_BLACK));
  standard.SetBackgroundColor(Pick(dark, Color(30, 51, 72),
                                   Color(192, 192, 192)));

  focused.SetForegroundColor(COLOR_WHITE);
  focused.SetBackgroundColor(Pick(dark, Color(63, 118, 168),
                                  Color(0, 49, 94)));

  selected.SetForegroundColor(Pick(dark, COLOR_WHITE, COLOR_BLACK));
  selected.SetBackgroundColor(Pick(dark, Color(31, 59, 84),
                                   Color(170, 201, 228)));

  disabled.SetForegroundColor(Color(128, 128, 128));
}
