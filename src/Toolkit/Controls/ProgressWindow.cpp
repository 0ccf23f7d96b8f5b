#include "ProgressWindow.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/LookUtil.hpp"

#include <algorithm>
#include <cstdint>

/* an empty view may have no data pointer, which the copy into the
   buffer must not see */
static constexpr std::string_view
NonNull(std::string_view s) noexcept
{
  return s.empty() ? std::string_view("") : s;
}

ProgressWindow::ProgressWindow(ContainerWindow &parent)
{
  WindowStyle style;
  style.Hide();
  Create(&parent, parent.GetClientRect(), style);

  border_bitmap.Load(FindBitmapResource("IDB_PROGRESSBORDER"));
  LookUtil::LoadPointFont(message_font, 10);
  message_font_height = message_font.GetHeight();

  UpdateLayout();

  bar.Create(this, bar_rect);
  SetRange(0, 1000);
  bar.SetStep(50);

  BringToTop();
  Show();
}

ProgressWindow::~ProgressWindow() noexcept
{
  /* the bar goes while this is still a whole window */
  Destroy();
}

void
ProgressWindow::CalcLayout(const PixelRect &rc, unsigned font_height,
                           PixelRect &logo, PixelRect &band,
                           PixelRect &bar) noexcept
{
  const int u = std::max(rc.GetHeight() / 20, int(font_height * 4 / 3));
  logo = {rc.left, rc.top, rc.right, rc.bottom - 2 * u};
  band = {rc.left, rc.bottom - 2 * u, rc.right, rc.bottom};

  const int h = u / 2;
  bar = {rc.left + h, rc.bottom - 2 * u + h, rc.right - h, rc.bottom - h};
}

void
ProgressWindow::UpdateLayout() noexcept
{
  CalcLayout(GetClientRect(), message_font_height,
             logo_rect, band_rect, bar_rect);
}

void
ProgressWindow::OnResize(PixelSize new_size)
{
  ContainerWindow::OnResize(new_size);

  UpdateLayout();
  if (bar.IsDefined())
    bar.Move(bar_rect);
  Invalidate();
}

void
ProgressWindow::SetMessage(std::string_view text)
{
  message = NonNull(text);

  /* one line: the bar has no room for more */
  for (char *p = message.buffer(); *p != 0; ++p)
    if (*p == '\n' || *p == '\r')
      *p = ' ';

  UpdateBarText();
}

void
ProgressWindow::SetRange(std::uint32_t _min_value, std::uint32_t _max_value)
{
  if (_min_value != min_value || _max_value != max_value)
    show_percentage = false;

  min_value = _min_value;
  max_value = _max_value;
  bar.SetRange(min_value, max_value);
  UpdateBarText();
}

void
ProgressWindow::SetValue(std::uint32_t value)
{
  show_percentage = true;
  bar.SetValue(value);
  UpdateBarText();
}

void
ProgressWindow::Step()
{
  show_percentage = true;
  bar.Step();
  UpdateBarText();
}

void
ProgressWindow::UpdateBarText()
{
  if (!show_percentage || min_value >= max_value) {
    bar.SetText(std::string_view(message));
    return;
  }

  const std::uint32_t value = std::clamp(bar.GetValue(), min_value,
                                         max_value);
  const unsigned percent = unsigned(std::uint64_t(value - min_value) * 100 /
                                    (max_value - min_value));

  StaticString<300> text;
  if (message.empty())
    text.Format("%u%%", percent);
  else
    text.Format("%s \xe2\x80\x93 %u%%", message.c_str(), percent);
  bar.SetText(std::string_view(text));
}

void
ProgressWindow::OnPaint(Canvas &canvas)
{
  canvas.Clear(background_color);

  logo.Draw(canvas, logo_rect, white);

  if (border_bitmap.IsDefined())
    canvas.DrawBitmap(band_rect.GetTopLeft(), band_rect.GetSize(),
                      border_bitmap);

  ContainerWindow::OnPaint(canvas);
}
