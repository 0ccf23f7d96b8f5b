#pragma once

#include "Forms/Controls/Button.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Canvas/Color.hpp"
#include "Toolkit/Controls/LogoView.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

#include <functional>

struct DialogLook;

/** A paint window of its background colour with the logo in it. */
class LogoWindow : public PaintWindow {
  LogoView logo;
  Color background = COLOR_WHITE;

public:
  void SetBackgroundColor(Color c) noexcept {
    background = c;
  }

  /* PaintWindow */
  void OnPaint(Canvas &canvas) override;
};

/** Where the "Quit" button of a logo goes in @p rc: the top right
    corner, 75 UI-scale units wide. */
[[gnu::pure]] PixelRect
GetLogoQuitRect(const PixelRect &rc, unsigned button_height) noexcept;

/** The logo with a "Quit" button in its top right corner. */
class LogoQuitWidget : public WindowWidget {
  class QuitWindow;

  const DialogLook &look;
  std::function<void()> quit;

public:
  /** @p quit runs when "Quit" is pressed. */
  LogoQuitWidget(const DialogLook &_look, std::function<void()> _quit) noexcept
    :look(_look), quit(std::move(_quit)) {}

  Button &GetQuitButton() const noexcept;

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override {
    return {150, 150};
  }
  PixelSize GetMaximumSize() const noexcept override {
    return {8192, 8192};
  }
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;

  /** The focus starts on the widget beside the logo. */
  bool SetFocus() noexcept override {
    return false;
  }
};
