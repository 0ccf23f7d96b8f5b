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

  /** Where the caption starts in a control @p height pixels high. */
  [[gnu::pure]] static unsigned GetCaptionLeft(unsigned height) noexcept;

  /** The width that holds the box and a caption @p text_width pixels
      wide, with a padding to its right. */
  [[gnu::pure]] static unsigned GetMinimumWidth(unsigned height,
                                                 unsigned text_width) noexcept;

  /** Calls the change function with the state; false without one. */
  virtual bool OnClicked() noexcept;

  bool OnKeyDown(unsigned key_code) override;
  void OnPaint(Canvas &canvas) override;

protected:
  void OnPressReleased() override;

private:
  void Toggle() noexcept;
};
