#pragma once

#include "Toolkit/Window/PaintWindow.hpp"

#include <functional>
#include <string>
#include <string_view>

struct DialogLook;

/** A check box with a caption; a click toggles it. */
class CheckBoxControl : public PaintWindow {
public:
  using Callback = std::function<void(bool checked)>;

private:
  const DialogLook *look = nullptr;
  bool checked = false, dragging = false, pressed = false;
  std::string caption;
  Callback on_change;

public:
  ~CheckBoxControl() noexcept override;

  void Create(ContainerWindow &parent, const DialogLook &look,
              std::string_view caption, const PixelRect &rc,
              WindowStyle style, Callback on_change = {});

  /** Hidden, enabled, tab stop. */
  void Create(ContainerWindow &parent, const DialogLook &look,
              std::string_view caption, const PixelRect &rc,
              Callback on_change = {});

  bool GetState() const noexcept {
    return checked;
  }

  /** Repaints on a change; no callback. */
  void SetState(bool value) noexcept;

  bool IsPressed() const noexcept {
    return pressed;
  }

  /** Calls the change function with the state; false without one. */
  virtual bool OnClicked() noexcept;

  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override;
  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;
  void OnSetFocus() noexcept override;
  void OnKillFocus() noexcept override;
  void OnPaint(Canvas &canvas) override;

private:
  void SetPressed(bool value) noexcept;
  void Toggle() noexcept;
};
