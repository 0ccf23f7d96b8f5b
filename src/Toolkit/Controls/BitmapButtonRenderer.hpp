#pragma once

#include "ButtonRenderer.hpp"

class Bitmap;

/** A bitmap stretched over the whole button, inverted while pressed. */
class BitmapButtonRenderer : public ButtonRenderer {
  const Bitmap &bitmap;
  /** blend with the bitmap's alpha */
  bool use_alpha;

public:
  explicit BitmapButtonRenderer(const Bitmap &_bitmap,
                                bool _use_alpha = false) noexcept
    :bitmap(_bitmap), use_alpha(_use_alpha) {}

  /** The bitmap's width. */
  unsigned GetMinimumButtonWidth() const noexcept override;

  /** No frame: the bitmap over the whole canvas (@p rc is not used). */
  void DrawButton(Canvas &canvas, const PixelRect &rc,
                  ButtonState state) const noexcept override;
};
