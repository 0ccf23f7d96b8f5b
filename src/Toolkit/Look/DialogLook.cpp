#include "DialogLook.hpp"
#include "LookUtil.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>

using LookUtil::Pick;

unsigned
DialogLook::GetTextHeight() noexcept
{
  return std::max(1u, std::min(unsigned(Layout::short_side) / 20,
                               LookUtil::PointHeight(12)));
}

void
DialogLook::InitialiseFonts()
{
  const unsigned m = GetTextHeight();
  const unsigned limit = std::max(1u, unsigned(Layout::short_side) / 20);
  const unsigned small = std::max(1u, m * 3 / 4);

  text_font.Load(FontDescription(m));
  small_font.Load(FontDescription(small));
  bold_small_font.Load(FontDescription(small, true));
  bold_font.Load(FontDescription(m, true));
  caption.font.Load(FontDescription(std::min(limit, m * 3 / 2), true));
  large_font.Load(FontDescription(std::min(limit, m * 5 / 4), true));
}

void
DialogLook::ReinitialiseLayout()
{
  InitialiseFonts();
}

static void
SetCheckBox(DialogLook::CheckBoxState &s, Color box, Color outline,
            Color check, Color text) noexcept
{
  s.box_brush = Brush(box);
  s.box_pen = Pen(LookUtil::Width160(), outline);
  s.check_brush = Brush(check);
  s.text_color = text;
}

void
DialogLook::Initialise(bool dark)
{
  dark_mode = dark;

  const Color foreground = Pick(dark, COLOR_WHITE, COLOR_BLACK);

  caption.text_color = foreground;
  caption.background_color = Pick(dark, Color(16, 16, 16), Color(0, 49, 94));
  caption.inactive_background_color = Pick(dark, Color(48, 48, 48),
                                           Color(128, 128, 128));
  background_color = Pick(dark, Color(10, 21, 31), Color(226, 220, 190));
  background_gradient_top_color = Pick(dark, Color(20, 34, 50),
                                       Color(240, 235, 212));
  text_color = foreground;
  background_brush = Brush(background_color);

  focused.background_color = Pick(dark, Color(63, 118, 168), Color(0, 49, 94));
  focused.text_color = COLOR_WHITE;
  focused.border_pen = Pen(LookUtil::FocusFrameWidth(), foreground);

  list.background_color = Pick(dark, Color(42, 42, 42), COLOR_WHITE);
  list.text_color = foreground;
  list.selected.background_color = Pick(dark, Color(58, 58, 58),
                                        Color(170, 201, 228));
  list.selected.text_color = foreground;
  list.focused.background_color = Pick(dark, Color(0, 49, 94),
                                       Color(63, 118, 168));
  list.focused.text_color = COLOR_WHITE;
  list.pressed.background_color = Pick(dark, Color(127, 127, 0),
                                       Color(255, 255, 0));
  list.pressed.text_color = foreground;

  const Color box = Pick(dark, Color(42, 42, 42), COLOR_WHITE);
  const Color grey{128, 128, 128};
  SetCheckBox(check_box.normal, box,
              Pick(dark, Color(192, 192, 192), COLOR_BLACK), foreground,
              foreground);
  SetCheckBox(check_box.focused, box, foreground, foreground, foreground);
  SetCheckBox(check_box.pressed,
              Pick(dark, Color(85, 100, 114), Color(170, 201, 228)),
              foreground, foreground, foreground);
  SetCheckBox(check_box.disabled, box, grey, grey, grey);
  check_box.focus_color = Pick(dark, Color(63, 118, 168), Color(0, 49, 94));

  InitialiseFonts();

  /* a missing bitmap leaves the plain caption colour */
  caption.background_bitmap.Load(FindBitmapResource("IDB_DIALOGTITLE"));

  button.Initialise(bold_font, dark);
  button.selected.SetForegroundColor(COLOR_WHITE);
  button.selected.SetBackgroundColor(Color(63, 118, 168));
}
