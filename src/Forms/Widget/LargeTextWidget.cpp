#include "LargeTextWidget.hpp"
#include "Toolkit/Controls/LargeTextWindow.hpp"
#include "Toolkit/Controls/RichTextLayout.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>

LargeTextWindow &
LargeTextWidget::GetTextWindow() const noexcept
{
  return static_cast<LargeTextWindow &>(GetWindow());
}

void
LargeTextWidget::SetText(const char *_text)
{
  text = _text;
  if (IsDefined())
    GetTextWindow().SetText(_text);
}

void
LargeTextWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  auto w = std::make_unique<LargeTextWindow>();
  WindowStyle style;
  style.Hide();
  style.TabStop();
  w->Create(&parent, rc, style);
  w->SetFont(look.text_font);
  w->SetColors(look.background_color, look.text_color, look.text_color);
  if (text != nullptr)
    w->SetText(text);
  SetWindow(std::move(w));
}

void
LargeTextWidget::Unprepare() noexcept
{
  DeleteWindow();
}

bool
LargeTextWidget::SetFocus() noexcept
{
  GetWindow().SetFocus();
  return true;
}

unsigned
CountLargeTextLines(std::string_view text) noexcept
{
  unsigned lines = 1, column = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      ++lines;
      column = 0;
      ++i;
      continue;
    }

    /* a byte that starts no valid sequence counts as one character */
    std::size_t n = UTF8SequenceLength((unsigned char)text[i]);
    if (n == 0 || n > text.size() - i ||
        !std::all_of(text.begin() + i + 1, text.begin() + i + n,
                     [](char c) { return IsUTF8Continuation(c); }))
      n = 1;
    i += n;

    if (++column == 28) {
      ++lines;
      column = 0;
    }
  }
  return lines;
}

void
ScrollableLargeTextWidget::SetText(const char *_text)
{
  value = _text != nullptr ? _text : "";
  if (IsDefined())
    GetTextWindow().SetText(value.c_str());
}

PixelSize
ScrollableLargeTextWidget::GetMinimumSize() const noexcept
{
  return {0, Layout::control_height};
}

PixelSize
ScrollableLargeTextWidget::GetMaximumSize() const noexcept
{
  const unsigned p = Layout::text_padding;
  const unsigned font_height = look.text_font.GetHeight();
  const unsigned lines_height = CountLargeTextLines(value) * font_height;

  if (!IsDefined())
    return {0, 4 * p + lines_height};

  const unsigned width = GetWindow().GetWidth();
  const unsigned wrap_width = width > 4 * p ? width - 4 * p : width;
  const unsigned wrapped = value.empty() || wrap_width == 0
    ? 0
    : unsigned(WrapText(value, look.text_font, wrap_width).size()) *
      font_height;
  return {0, 4 * p + std::max(lines_height, wrapped)};
}

void
ScrollableLargeTextWidget::Prepare(ContainerWindow &parent,
                                   const PixelRect &rc)
{
  LargeTextWidget::Prepare(parent, rc);
  try {
    GetTextWindow().SetText(value.c_str());
  } catch (...) {
  }
}
