#include "ProgressWidget.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ProgressBar.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

void
ProgressWidget::ProgressBar::SetRange(unsigned value) noexcept
{
  if (value != range) {
    range = value;
    Invalidate();
  }
}

void
ProgressWidget::ProgressBar::SetPosition(unsigned value) noexcept
{
  if (value != position) {
    position = value;
    Invalidate();
  }
}

void
ProgressWidget::ProgressBar::SetText(const char *value) noexcept
{
  const std::string_view v = value != nullptr ? value : "";
  if (v != text) {
    text = v;
    Invalidate();
  }
}

void
ProgressWidget::ProgressBar::OnPaint(Canvas &canvas)
{
  const PixelRect rc = GetClientRect();
  std::optional<Color> rest;
  if (look.dark_mode)
    rest = look.background_color;
  const int filled = ::ProgressBar::DrawBar(canvas, rc, position, 0, range,
                                            {}, rest);

  if (text.empty())
    return;

  const Font &font = look.text_font;
  canvas.Select(font);
  canvas.SetBackgroundTransparent();
  const int margin = (int(rc.GetHeight()) - int(font.GetHeight())) / 2;
  const PixelPoint p{rc.left + margin, rc.top + margin};
  canvas.SetTextColor(look.text_color);
  canvas.DrawText(p, text);

  /* readable on the filled part */
  if (filled > p.x) {
    canvas.SetTextColor(COLOR_WHITE);
    canvas.DrawClippedText(p, PixelSize{unsigned(filled - p.x),
                                        unsigned(rc.GetHeight())},
                           text);
  }
}

PixelSize
ProgressWidget::GetMinimumSize() const noexcept
{
  return {Layout::control_height, Layout::control_height};
}

PixelSize
ProgressWidget::GetMaximumSize() const noexcept
{
  return {4096, Layout::control_height};
}

void
ProgressWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  auto bar = std::make_unique<ProgressBar>(look);
  WindowStyle style;
  style.Hide();
  bar->Create(&parent, rc, style);
  bar->SetText(text.c_str());
  SetWindow(std::move(bar));
}

void
ProgressWidget::Unprepare() noexcept
{
  DeleteWindow();
}

void
ProgressWidget::SetText(const char *_text) noexcept
{
  text = _text != nullptr ? _text : "";
  if (auto *bar = GetBar())
    bar->SetText(_text);
}

void
ProgressWidget::SetProgressRange(unsigned range) noexcept
{
  if (auto *bar = GetBar())
    bar->SetRange(range);
}

void
ProgressWidget::SetProgressPosition(unsigned position) noexcept
{
  if (auto *bar = GetBar())
    bar->SetPosition(position);
}
