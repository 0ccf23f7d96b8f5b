#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Toolkit/Window/Window.hpp"

#include <memory>

class ContainerWindow;

/**
 * A dialog page, panel or pop-up content.  Holders drive every widget
 * through the same life: Initialise() once, Prepare(), then any sequence
 * of Show(), Move() and Hide(), Save() only while prepared, Unprepare()
 * (after Hide()), destruction.  Rectangles are in the coordinates of the
 * parent passed to Initialise().
 */
class Widget {
public:
  virtual ~Widget() noexcept = default;

  [[gnu::pure]] virtual PixelSize GetMinimumSize() const noexcept = 0;
  [[gnu::pure]] virtual PixelSize GetMaximumSize() const noexcept = 0;

  virtual void Initialise(ContainerWindow &parent, const PixelRect &rc) = 0;
  virtual void Prepare(ContainerWindow &parent, const PixelRect &rc) = 0;
  virtual void Unprepare() noexcept = 0;

  /**
   * Writes the edited values back.  False means the input is not
   * acceptable and the dialog must stay open.
   */
  virtual bool Save(bool &changed) noexcept = 0;

  /** The user selected this page; false refuses the selection. */
  virtual bool Activate() noexcept = 0;
  /** The user selected the page that is already current. */
  virtual void Reactivate() noexcept = 0;

  virtual void Show(const PixelRect &rc) = 0;
  /** Asked before the current page is left; false keeps it. */
  virtual bool CanLeave() noexcept = 0;
  virtual void Hide() noexcept = 0;
  virtual void Move(const PixelRect &rc) = 0;

  /** True if the widget took the keyboard focus. */
  virtual bool SetFocus() noexcept = 0;
  [[gnu::pure]] virtual bool HasFocus() const noexcept = 0;

  /** A key offered to the widget first; true = handled. */
  virtual bool KeyPress(unsigned key_code) noexcept = 0;
};

/** Defaults for every slot but Show() and Hide(). */
class NullWidget : public Widget {
public:
  PixelSize GetMinimumSize() const noexcept override {
    return {0, 0};
  }

  PixelSize GetMaximumSize() const noexcept override {
    return GetMinimumSize();
  }

  void Initialise(ContainerWindow &, const PixelRect &) override {}
  void Prepare(ContainerWindow &, const PixelRect &) override {}
  void Unprepare() noexcept override {}

  bool Save(bool &) noexcept override {
    return true;
  }

  bool Activate() noexcept override {
    return true;
  }

  void Reactivate() noexcept override {}

  bool CanLeave() noexcept override {
    return true;
  }

  /** Hide(), then Show() in the new rectangle. */
  void Move(const PixelRect &rc) override;

  bool SetFocus() noexcept override {
    return false;
  }

  bool HasFocus() const noexcept override {
    return false;
  }

  bool KeyPress(unsigned) noexcept override {
    return false;
  }
};

/** A widget that owns one window. */
class WindowWidget : public NullWidget {
  std::unique_ptr<Window> window;

public:
  WindowWidget() noexcept = default;
  explicit WindowWidget(std::unique_ptr<Window> _window) noexcept
    :window(std::move(_window)) {}

  /** Destroys and deletes the window. */
  ~WindowWidget() noexcept override;

  bool IsDefined() const noexcept {
    return window != nullptr;
  }

  /** Takes ownership; the previous window is destroyed and deleted. */
  void SetWindow(std::unique_ptr<Window> _window) noexcept;

  /** The window; there must be one. */
  [[gnu::pure]] Window &GetWindow() const noexcept;

  void DeleteWindow() noexcept;

  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;
};
