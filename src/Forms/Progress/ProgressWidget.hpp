#pragma once

#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

#include <cstdint>
#include <string>

struct DialogLook;

/**
 * A progress bar with a text on it, as a widget inside other dialogs; it
 * is also the environment that reports to it, and shows errors in a
 * message box.
 */
class ProgressWidget final : public WindowWidget,
                             public MessageOperationEnvironment {
public:
  /** The bar with the text drawn over it. */
  class ProgressBar final : public PaintWindow {
    const DialogLook &look;
    unsigned range = 0, position = 0;
    std::string text;

  public:
    explicit ProgressBar(const DialogLook &_look) noexcept :look(_look) {}

    unsigned GetRange() const noexcept { return range; }
    unsigned GetPosition() const noexcept { return position; }
    const std::string &GetText() const noexcept { return text; }

    /* each a repaint only when the value changes */
    void SetRange(unsigned value) noexcept;
    void SetPosition(unsigned value) noexcept;
    void SetText(const char *value) noexcept;

  protected:
    void OnPaint(Canvas &canvas) override;
  };

private:
  const DialogLook &look;
  /** kept until the window exists */
  std::string text;

public:
  ProgressWidget(const DialogLook &_look, const char *_text = nullptr)
    :look(_look), text(_text != nullptr ? _text : "") {}

  ProgressBar *GetBar() const noexcept {
    return IsDefined() ? &static_cast<ProgressBar &>(GetWindow()) : nullptr;
  }

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;

  /* OperationEnvironment */
  void SetText(const char *text) noexcept override;
  void SetProgressRange(unsigned range) noexcept override;
  void SetProgressPosition(unsigned position) noexcept override;
};
