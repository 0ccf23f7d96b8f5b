#pragma once

#include "Toolkit/Window/PaintWindow.hpp"

struct DialogLook;

/** The horizontal separator line between rows of a form. */
class HLine : public PaintWindow {
  const DialogLook &look;

public:
  explicit HLine(const DialogLook &_look) noexcept :look(_look) {}

  /** The height of the separator row that forms make for it. */
  [[gnu::pure]] static unsigned GetRowHeight() noexcept;

  /* PaintWindow */

  /** One line across the middle: grey in dark mode, else black. */
  void OnPaint(Canvas &canvas) override;
};
