#include "RichTextWidget.hpp"
#include "Forms/Markdown/Links.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>

const DialogLook &
RichTextWidget::GetLook() const noexcept
{
  return look != nullptr ? *look : UIGlobals::GetDialogLook();
}

RichTextWindowWithInternalLinks &
RichTextWidget::GetTextWindow() const noexcept
{
  return static_cast<RichTextWindowWithInternalLinks &>(GetWindow());
}

void
RichTextWidget::SetText(const char *_text)
{
  text = _text != nullptr ? _text : "";
  if (IsDefined()) {
    auto &w = GetTextWindow();
    w.SetText(text.c_str(), parse_markdown);
    w.FitScrollPanel();
  }
}

PixelSize
RichTextWidget::GetMinimumSize() const noexcept
{
  const unsigned s = std::max(Layout::scale, 1u);
  return {200 * s, 100 * s};
}

PixelSize
RichTextWidget::GetMaximumSize() const noexcept
{
  const unsigned s = std::max(Layout::scale, 1u);
  const PixelSize min = GetMinimumSize();

  unsigned h = IsDefined() ? GetTextWindow().EstimateContentHeight() : 0;
  if (h == 0) {
    if (!text.empty()) {
      const Font &font = GetLook().text_font;
      h = font.GetHeight() *
        std::max(1u, EstimateWrappedLines(font, 600 * s, text)) +
        2 * Layout::text_padding;
    } else
      h = 200 * s;
  }

  return {std::max(600 * s, min.width), std::max(h, min.height)};
}

void
RichTextWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  const DialogLook &l = GetLook();

  auto w = std::make_unique<RichTextWindowWithInternalLinks>();
  WindowStyle style;
  style.Hide();
  style.TabStop();
  w->Create(&parent, rc, style);
  w->SetFonts(&l.text_font, &l.bold_font, &l.large_font, &l.bold_font);
  w->SetDarkMode(l.dark_mode);
  w->SetBackgroundColor(l.background_color);
  w->SetDialogLook(&l);
  w->SetLinkActivatedCallback(on_link_activated);
  if (!text.empty())
    w->SetText(text.c_str(), parse_markdown);
  SetWindow(std::move(w));
}

void
RichTextWidget::Unprepare() noexcept
{
  DeleteWindow();
}

void
RichTextWidget::Show(const PixelRect &rc)
{
  WindowWidget::Show(rc);
  GetTextWindow().FitScrollPanel();
}

void
RichTextWidget::Move(const PixelRect &rc)
{
  WindowWidget::Move(rc);
  GetTextWindow().FitScrollPanel();
}

bool
RichTextWidget::SetFocus() noexcept
{
  GetWindow().SetFocus();
  return true;
}

bool
RichTextWidget::KeyPress(unsigned key_code) noexcept
{
  auto &w = GetTextWindow();
  if (!w.HasFocus())
    return false;

  try {
    return w.OnKeyDown(key_code);
  } catch (...) {
    return false;
  }
}
