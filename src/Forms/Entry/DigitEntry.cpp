#include "DigitEntry.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ButtonFrameRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>

unsigned
DigitEntry::MinimumControlHeight() const noexcept
{
  return std::max(Layout::min_control_height, 1u);
}

void
DigitEntry::CalculateLayout() noexcept
{
  const unsigned h = MinimumControlHeight();
  const unsigned p = Layout::GetTextPadding();
  unsigned w = 8, t = 12;
  if (look.text_font.IsDefined()) {
    const PixelSize s = look.text_font.TextSize("8");
    w = s.width;
    t = s.height;
  }

  top = h;
  bottom = h + std::max(h * 3 / 2, 2 * p + t);

  auto lay = [&](unsigned reduce) {
    int x = 0;
    for (unsigned i = 0; i < columns.length; ++i) {
      auto &c = columns.columns[i];
      unsigned width = std::max(h, 2 * p + w * c.GetWidth());
      width = width > reduce ? std::max(width - reduce, p) : p;
      c.left = x;
      c.right = x + int(width);
      x = c.right;
    }
    return unsigned(x);
  };

  const unsigned x = lay(0);
  if (columns.length > 0 && available_width > 0 && available_width < x)
    lay((x - available_width) / columns.length + 1);
}

template<typename F>
void
DigitEntry::CreateWith(ContainerWindow &parent, const PixelRect &rc,
                       F &&layout)
{
  available_width = unsigned(std::max(rc.GetWidth(), 0));
  layout();
  CalculateLayout();
  WindowStyle style;
  style.TabStop();
  Create(&parent, rc, style);
  const PixelSize size = GetMinimumSize();
  Resize(size);
}

void
DigitEntry::CreateDate(ContainerWindow &parent, const PixelRect &rc)
{
  CreateWith(parent, rc, [this]{ columns.CreateDate(); });
}

void
DigitEntry::CreateTime(ContainerWindow &parent, const PixelRect &rc)
{
  CreateWith(parent, rc, [this]{ columns.CreateTime(); });
}

void
DigitEntry::CreateAngle(ContainerWindow &parent, const PixelRect &rc)
{
  CreateWith(parent, rc, [this]{ columns.CreateAngle(); });
}

void
DigitEntry::CreateSigned(ContainerWindow &parent, const PixelRect &rc,
                         unsigned length, unsigned decimals)
{
  CreateWith(parent, rc, [&]{ columns.CreateSigned(length, decimals); });
}

void
DigitEntry::CreateUnsigned(ContainerWindow &parent, const PixelRect &rc,
                           unsigned length, unsigned decimals)
{
  CreateWith(parent, rc, [&]{ columns.CreateUnsigned(length, decimals); });
}

void
DigitEntry::CreateLatitude(ContainerWindow &parent, const PixelRect &rc,
                           CoordinateFormat format)
{
  CreateWith(parent, rc, [&]{ columns.CreateLatitude(format); });
}

void
DigitEntry::CreateLongitude(ContainerWindow &parent, const PixelRect &rc,
                            CoordinateFormat format)
{
  CreateWith(parent, rc, [&]{ columns.CreateLongitude(format); });
}

PixelSize
DigitEntry::GetMinimumSize() const noexcept
{
  const int width = columns.length > 0
    ? columns.columns[columns.length - 1].right : 0;
  return {unsigned(std::max(width, 1)), top + bottom};
}

void
DigitEntry::SetCursor(unsigned i) noexcept
{
  if (i == columns.cursor || i >= columns.length)
    return;
  columns.cursor = i;
  Invalidate();
}

bool
DigitEntry::OnMouseDown(PixelPoint p)
{
  for (unsigned i = 0; i < columns.length; ++i) {
    const auto &c = columns.columns[i];
    if (p.x < c.left || p.x >= c.right)
      continue;
    if (!c.IsEditable())
      return false;

    SetCursor(i);
    SetFocus();
    if (p.y < int(top))
      columns.Increment(i);
    else if (p.y > int(bottom))
      columns.Decrement(i);
    Invalidate();
    return true;
  }
  return false;
}

bool
DigitEntry::OnKeyCheck(unsigned key_code) const
{
  switch (key_code) {
  case SDLK_RIGHT:
    return columns.cursor + 1 < columns.length;
  case SDLK_LEFT:
    return columns.cursor > 0;
  case SDLK_UP:
  case SDLK_DOWN:
    return true;
  default:
    return PaintWindow::OnKeyCheck(key_code);
  }
}

bool
DigitEntry::OnKeyDown(unsigned key_code)
{
  switch (key_code) {
  case SDLK_RETURN:
    if (!on_return)
      return false;
    on_return();
    return true;
  case SDLK_RIGHT:
    SetCursor(columns.NextEditable(columns.cursor));
    return true;
  case SDLK_LEFT:
    SetCursor(columns.PreviousEditable(columns.cursor));
    return true;
  case SDLK_UP:
    columns.Increment(columns.cursor);
    Invalidate();
    return true;
  case SDLK_DOWN:
    columns.Decrement(columns.cursor);
    Invalidate();
    return true;
  default:
    return PaintWindow::OnKeyDown(key_code);
  }
}

void
DigitEntry::OnSetFocus() noexcept
{
  PaintWindow::OnSetFocus();
  Invalidate();
}

void
DigitEntry::OnKillFocus() noexcept
{
  PaintWindow::OnKillFocus();
  Invalidate();
}

void
DigitEntry::OnPaint(Canvas &canvas)
{
  const unsigned h = MinimumControlHeight();
  canvas.Clear(look.background_color);
  if (look.text_font.IsDefined())
    canvas.Select(look.text_font);
  canvas.SetBackgroundTransparent();

  for (unsigned i = 0; i < columns.length; ++i) {
    const auto &c = columns.columns[i];
    Color text, background;
    if (i == columns.cursor && HasFocus()) {
      text = look.focused.text_color;
      background = look.focused.background_color;
    } else if (c.IsEditable()) {
      text = look.list.text_color;
      background = look.list.background_color;
    } else {
      text = look.list.text_color;
      background = look.background_color;
    }

    const PixelRect band{c.left, int(top), c.right, int(bottom)};
    canvas.DrawFilledRectangle(band, background);

    if (c.IsEditable() && !columns.valid)
      continue;
    const std::string s = c.GetText();
    if (s.empty() || !look.text_font.IsDefined())
      continue;
    canvas.SetTextColor(text);
    const PixelSize size = canvas.CalcTextSize(s);
    canvas.DrawText({(c.left + c.right - int(size.width)) / 2,
                     (int(top + bottom) - int(look.text_font.GetHeight())) / 2},
                    s);
  }

  const ButtonFrameRenderer frame(look.button);
  for (unsigned i = 0; i < columns.length; ++i) {
    const auto &c = columns.columns[i];
    if (!c.IsEditable())
      continue;

    const PixelRect up{c.left, int(top - h), c.right, int(top)};
    const PixelRect down{c.left, int(bottom), c.right, int(bottom + h)};
    frame.DrawButton(canvas, up, ButtonState::ENABLED);
    frame.DrawButton(canvas, down, ButtonState::ENABLED);

    const int cx = (c.left + c.right) / 2;
    const int s = std::max(int(h) / 6, 2);
    canvas.SelectNullPen();
    canvas.Select(Brush(COLOR_BLACK));
    const PixelPoint up_arrow[] = {
      {cx - s, up.top + int(h) / 2 + s / 2},
      {cx + s, up.top + int(h) / 2 + s / 2},
      {cx, up.top + int(h) / 2 - s / 2},
    };
    canvas.DrawTriangleFan(up_arrow, 3);
    const PixelPoint down_arrow[] = {
      {cx - s, down.top + int(h) / 2 - s / 2},
      {cx + s, down.top + int(h) / 2 - s / 2},
      {cx, down.top + int(h) / 2 + s / 2},
    };
    canvas.DrawTriangleFan(down_arrow, 3);
  }
}
