#include "QuestionWidget.hpp"
#include "ButtonPanel.hpp"
#include "ButtonPanelWidget.hpp"

#include <cstdio>
#include <cstdlib>

QuestionWidget::QuestionWidget(const char *_message)
  :SolidWidget(std::make_unique<ButtonPanelWidget>(
                 std::make_unique<TextWidget>(),
                 ButtonPanelWidget::Alignment::BOTTOM)),
   message(_message)
{
}

ButtonPanelWidget &
QuestionWidget::GetButtonPanelWidget() const noexcept
{
  return static_cast<ButtonPanelWidget &>(GetWidget());
}

TextWidget &
QuestionWidget::GetTextWidget() const noexcept
{
  return static_cast<TextWidget &>(GetButtonPanelWidget().GetWidget());
}

void
QuestionWidget::AddButton(std::string_view caption,
                          std::function<void()> callback)
{
  if (answers.size() >= MAX_ANSWERS) {
    std::fputs("QuestionWidget: more than 8 answers\n", stderr);
    std::abort();
  }

  answers.push_back({std::string(caption), std::move(callback)});
}

void
QuestionWidget::SetColors(const Color &background, const Color &text) noexcept
{
  background_color = background;
  text_color = text;
  has_colors = true;

  if (prepared)
    ApplyColors();
}

void
QuestionWidget::ApplyColors() noexcept
{
  TextWidget &t = GetTextWidget();
  t.SetBackgroundColor(background_color);
  t.SetTextColor(text_color);
}

void
QuestionWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  SolidWidget::Prepare(parent, rc);

  GetTextWidget().SetText(message != nullptr ? message : "");

  /* the buttons outlive an unprepare: add them once */
  ButtonPanel &panel = GetButtonPanelWidget().GetButtonPanel();
  if (panel.GetCount() == 0)
    for (const auto &a : answers)
      panel.Add(a.caption, a.callback);

  prepared = true;
  if (has_colors)
    ApplyColors();
}

void
QuestionWidget::Unprepare() noexcept
{
  prepared = false;
  SolidWidget::Unprepare();
}
