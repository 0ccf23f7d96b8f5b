#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

class Canvas;
struct ButtonLook;

/**
 * The vertical scroll bar of a list: arrows at both ends and a slider
 * in the track between them.  An empty rectangle means hidden.
 */
class ScrollBar {
  const ButtonLook &look;
  bool dragging = false;
  int drag_offset = 0;
  /** 0 none, 1 up arrow, 2 down arrow */
  unsigned button = 0;
  bool button_inside = false;
  PixelRect rc{0, 0, 0, 0};
  PixelRect rc_slider{0, 0, 0, 0};

public:
  explicit ScrollBar(const ButtonLook &_look) noexcept :look(_look) {}

  bool IsDefined() const noexcept { return rc.right > rc.left; }
  const PixelRect &GetRect() const noexcept { return rc; }
  const PixelRect &GetSliderRect() const noexcept { return rc_slider; }

  /** 0 when hidden. */
  unsigned GetWidth() const noexcept {
    return IsDefined() ? unsigned(rc.right - rc.left) : 0;
  }

  /** Where the item area ends: the bar's left edge, or @p width. */
  int GetLeft(unsigned width) const noexcept {
    return IsDefined() ? rc.left : int(width);
  }

  /** At the right edge of a window of @p size, full height. */
  void SetSize(PixelSize size) noexcept;
  void Reset() noexcept {
    rc = rc_slider = {0, 0, 0, 0};
  }

  /** (height − 2 × width − 1), at least 0 */
  [[gnu::pure]] int GetTrackHeight() const noexcept;

  void SetSlider(unsigned size, unsigned view, unsigned origin) noexcept;

  /** The origin for the slider dragged to @p y. */
  [[gnu::pure]] unsigned DragMove(unsigned size, unsigned view,
                                  int y) const noexcept;

  [[gnu::pure]] bool IsInside(PixelPoint p) const noexcept {
    return IsDefined() && rc.Contains(p);
  }
  [[gnu::pure]] bool IsInSlider(PixelPoint p) const noexcept {
    return IsDefined() && rc_slider.Contains(p);
  }
  [[gnu::pure]] bool IsInUpArrow(int y) const noexcept {
    return y < rc.top + int(GetWidth());
  }
  [[gnu::pure]] bool IsInDownArrow(int y) const noexcept {
    return y >= rc.bottom - int(GetWidth());
  }

  bool IsDragging() const noexcept { return dragging; }
  void DragBegin(int y) noexcept {
    dragging = true;
    drag_offset = y - rc_slider.top;
  }
  void DragBeginMiddle() noexcept {
    dragging = true;
    drag_offset = (rc_slider.bottom - rc_slider.top) / 2;
  }
  void DragEnd() noexcept { dragging = false; }

  unsigned GetPressedButton() const noexcept { return button; }
  bool IsButtonInside() const noexcept { return button_inside; }
  void PressButton(unsigned which) noexcept {
    button = which;
    button_inside = true;
  }
  /** @return whether the state changed */
  bool MoveButton(PixelPoint p) noexcept;
  void ReleaseButton() noexcept {
    button = 0;
    button_inside = false;
  }

  /** Ends every action. */
  void Cancel() noexcept {
    DragEnd();
    ReleaseButton();
  }

  void Paint(Canvas &canvas) const noexcept;
};
