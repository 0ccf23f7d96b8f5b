#pragma once

#include "PressableWindow.hpp"

#include <functional>
#include <string>
#include <string_view>

struct DialogLook;

/** A check box with a caption; a click toggles it. */
class CheckBoxControl : public PressableWindow {
public:
  using Callback = std::function<void(bool checked)>;

private:
  const DialogLook *look = nullptr;
  bool checked = false;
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

  /** Calls the change function with the state; false without one. */
  virtual bool OnClicked() noexcept;

  bool OnKeyDown(unsigned key_code) override;
  void OnPaint(Canvas &canvas) override;

protected:
  void OnPressReleased() override;

private:
  void Toggle() noexcept;
};
