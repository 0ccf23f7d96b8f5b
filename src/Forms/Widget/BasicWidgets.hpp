#pragma once

#include "Widget.hpp"

#include <functional>
#include <memory>
#include <string_view>

struct ButtonLook;
class ButtonRenderer;
class Button;
class WndFrame;
class Color;

/**
 * Wraps a widget in a container window filled with the dialog look's
 * background colour; the wrapped widget works in the container's own
 * coordinates.
 */
class SolidWidget : public WindowWidget {
  std::unique_ptr<Widget> widget;

public:
  explicit SolidWidget(std::unique_ptr<Widget> _widget) noexcept
    :widget(std::move(_widget)) {}

  /** Deletes the wrapped widget, then the window. */
  ~SolidWidget() noexcept override;

  Widget &GetWidget() const noexcept {
    return *widget;
  }

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Initialise(ContainerWindow &parent, const PixelRect &rc) override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  bool Save(bool &changed) noexcept override;
  bool Activate() noexcept override;
  void Reactivate() noexcept override;
  void Show(const PixelRect &rc) override;
  bool CanLeave() noexcept override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;
};

/** A wrapped text in a frame. */
class TextWidget : public WindowWidget {
  bool top_rule;

public:
  explicit TextWidget(bool _top_rule = false) noexcept
    :top_rule(_top_rule) {}

  WndFrame &GetFrame() const noexcept;

  void SetText(std::string_view text) noexcept;
  void SetTextColor(const Color &color) noexcept;
  void SetBackgroundColor(const Color &color) noexcept;

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};

/** A page that performs an action when selected instead of showing. */
class ActionWidget : public NullWidget {
  std::function<void()> callback;

public:
  explicit ActionWidget(std::function<void()> _callback) noexcept
    :callback(std::move(_callback)) {}

  /** Runs the function and refuses the selection. */
  bool Activate() noexcept override;
  void Reactivate() noexcept override;

  void Show(const PixelRect &) override {}
  void Hide() noexcept override {}
};

/** A panel (PanelControl) to fill with controls. */
class PanelWidget : public WindowWidget {
public:
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};

/** A plain container window. */
class ContainerWidget : public WindowWidget {
public:
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};

/** A window made by a function in Prepare(). */
class CreateWindowWidget : public WindowWidget {
public:
  using CreateFunction = std::function<std::unique_ptr<Window>(
    ContainerWindow &parent, const PixelRect &rc, WindowStyle style)>;

private:
  CreateFunction create;

public:
  explicit CreateWindowWidget(CreateFunction _create) noexcept
    :create(std::move(_create)) {}

  /** Throws std::bad_function_call without a function. */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};

/** A window made elsewhere; its current size is its minimum. */
class FixedWindowWidget : public WindowWidget {
public:
  using WindowWidget::WindowWidget;

  PixelSize GetMinimumSize() const noexcept override;
};

/** The base of the gauges that float over the map. */
class OverlappedWidget : public WindowWidget {
};

/** One button. */
class ButtonWidget : public WindowWidget {
  /* owned until the button exists, which then owns it */
  std::unique_ptr<ButtonRenderer> renderer;
  std::function<void()> click;

public:
  /** A text button (the caption cut at 63 bytes). */
  ButtonWidget(const ButtonLook &look, std::string_view caption,
               std::function<void()> click);
  ButtonWidget(std::unique_ptr<ButtonRenderer> renderer,
               std::function<void()> click) noexcept;
  ~ButtonWidget() noexcept override;

  [[gnu::pure]] ButtonRenderer &GetRenderer() const noexcept;

  /** Repaints the button (its renderer's data changed). */
  void Invalidate() noexcept;

  Button &GetButton() const noexcept;

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Initialise(ContainerWindow &parent, const PixelRect &rc) override;
  bool SetFocus() noexcept override;
};
