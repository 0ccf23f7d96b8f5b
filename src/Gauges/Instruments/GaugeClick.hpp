#pragma once

#include "Toolkit/Window/Window.hpp"

/**
 * A tap on a floating gauge: the press captures the pointer, the gauge
 * is highlighted while the pointer stays inside, and only a release
 * inside counts as a click, so a drag out of the gauge does nothing.
 */
class GaugeClick {
  bool pressed = false, highlighted = false;

  static bool IsInside(const Window &w, PixelPoint p) noexcept {
    const PixelSize s = w.GetSize();
    return p.x >= 0 && p.y >= 0 && p.x < int(s.width) && p.y < int(s.height);
  }

public:
  bool IsHighlighted() const noexcept {
    return highlighted;
  }

  void Down(Window &w) noexcept {
    if (!pressed) {
      pressed = highlighted = true;
      w.SetCapture();
      w.Invalidate();
    }
  }

  /** Handled while a press lasts. */
  bool Move(Window &w, PixelPoint p) noexcept {
    if (pressed) {
      const bool inside = IsInside(w, p);
      if (inside != highlighted) {
        highlighted = inside;
        w.Invalidate();
      }
    }
    return pressed;
  }

  /** Ends the press: true when it was a click. */
  bool Up(Window &w, PixelPoint p) noexcept {
    if (!pressed)
      return false;
    const bool click = IsInside(w, p);
    pressed = highlighted = false;
    w.Invalidate();
    w.ReleaseCapture();
    return click;
  }

  bool IsPressed() const noexcept {
    return pressed;
  }

  void Cancel(Window &w) noexcept {
    if (pressed) {
      pressed = highlighted = false;
      w.Invalidate();
      if (w.HasCapture())
        w.ReleaseCapture();
    }
  }
};
