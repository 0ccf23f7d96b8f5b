#pragma once

#include "ButtonFrameRenderer.hpp"
#include "Toolkit/Canvas/Color.hpp"

/** A framed colour swatch. */
class ColorButtonRenderer : public ButtonRenderer {
  ButtonFrameRenderer frame;
  Color color;

public:
  ColorButtonRenderer(const ButtonLook &look, Color _color) noexcept
    :frame(look), color(_color) {}

  Color GetColor() const noexcept {
    return color;
  }

  void SetColor(Color _color) noexcept {
    color = _color;
  }

  /** Layout::min_control_height */
  unsigned GetMinimumButtonWidth() const noexcept override;

  /** The frame, then the colour over the rectangle shrunk by 3 pixels. */
  void DrawButton(Canvas &canvas, const PixelRect &rc,
                  ButtonState state) const noexcept override;
};
