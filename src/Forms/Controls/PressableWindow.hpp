#pragma once

#include "Toolkit/Window/PaintWindow.hpp"

/**
 * A control pressed with the pointer: pressing captures the pointer,
 * dragging out of the control releases the press and dragging back in
 * takes it again, and releasing while pressed activates the control
 * once.  Buttons and check boxes share this behaviour.
 */
class PressableWindow : public PaintWindow {
  bool dragging = false, pressed = false;

public:
  bool IsPressed() const noexcept {
    return pressed;
  }

  void SetPressed(bool value) noexcept;

  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override;
  bool OnKeyCheck(unsigned key_code) const override;
  void OnSetFocus() noexcept override;
  void OnKillFocus() noexcept override;

protected:
  /** Forgets a press, for a control created again. */
  void ResetPress() noexcept {
    dragging = pressed = false;
  }

  /** The pointer was released over the pressed control. */
  virtual void OnPressReleased() = 0;
};
