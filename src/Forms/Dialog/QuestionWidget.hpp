#pragma once

#include "Forms/Widget/BasicWidgets.hpp"
#include "Toolkit/Canvas/Color.hpp"

#include <functional>
#include <string>
#include <vector>

class TextWidget;
class ButtonPanelWidget;

/**
 * The non-modal question: a text above a row of up to 8 answer buttons
 * on a solid background.
 */
class QuestionWidget : public SolidWidget {
public:
  static constexpr unsigned MAX_ANSWERS = 8;

private:
  struct Answer {
    std::string caption;
    std::function<void()> callback;
  };

  /** not owned */
  const char *message;

  std::vector<Answer> answers;

  Color background_color, text_color;
  bool has_colors = false;
  bool prepared = false;

public:
  explicit QuestionWidget(const char *message);

  /** A ninth answer stops the program. */
  void AddButton(std::string_view caption, std::function<void()> callback);

  /** Applied at once when prepared, else at Prepare(). */
  void SetColors(const Color &background, const Color &text) noexcept;

  ButtonPanelWidget &GetButtonPanelWidget() const noexcept;
  TextWidget &GetTextWidget() const noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;

private:
  void ApplyColors() noexcept;
};
