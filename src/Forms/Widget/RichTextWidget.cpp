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
  saved_states.reset();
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
  if (saved_states) {
    w->SetCheckboxStates(*saved_states);
    saved_states.reset();
  }
  SetWindow(std::move(w));
}

void
RichTextWidget::Unprepare() noexcept
{
  try {
    saved_states = GetTextWindow().GetCheckboxStates();
  } catch (...) {
    saved_states.reset();
  }
  DeleteWindow();
}

std::vector<std::uint8_t>
RichTextWidget::GetCheckboxStates() const
{
  if (IsDefined())
    return GetTextWindow().GetCheckboxStates();
  if (saved_states)
    return *saved_states;

  std::vector<std::uint8_t> states;
  if (parse_markdown)
    for (const auto &span : parse_rich_text_markup(text).spans)
      if (span.IsCheckBox())
        states.push_back(span.kind == StyledSpan::Kind::CHECKBOX_CHECKED);
  return states;
}

bool
RichTextWidget::SetCheckboxStates(const std::vector<std::uint8_t> &states)
{
  if (IsDefined())
    return GetTextWindow().SetCheckboxStates(states);

  if (states.size() != GetCheckboxStates().size())
    return false;
  saved_states = states;
  return true;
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
