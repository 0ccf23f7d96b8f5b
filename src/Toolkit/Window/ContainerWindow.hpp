#pragma once

#include "PaintWindow.hpp"

#include <boost/intrusive/list.hpp>

/**
 * A window holding child windows in z-order (the front of the list is the
 * top).  It paints them, routes pointer events to the child under the
 * pointer or to the one holding the capture, and keeps the branches that
 * lead to the focused window and to the capture.
 */
class ContainerWindow : public PaintWindow {
  friend class Window;

  using ChildList = boost::intrusive::list<
    Window,
    boost::intrusive::member_hook<Window, Window::SiblingHook,
                                  &Window::siblings>,
    boost::intrusive::constant_time_size<false>>;

  ChildList children;

  /** the child on the path to the focused window */
  Window *active_child = nullptr;

  /** the child on the path to the window holding the capture */
  Window *capture_child = nullptr;

public:
  ContainerWindow() noexcept = default;
  ~ContainerWindow() noexcept override;

  /** The first visible child containing @p p, topmost first. */
  [[gnu::pure]] Window *ChildAt(PixelPoint p) noexcept;

  /**
   * The child that gets a pointer event at @p p: none while this window
   * holds the capture itself, else the capture child, else ChildAt().
   */
  [[gnu::pure]] Window *EventChildAt(PixelPoint p) noexcept;

  /** Whether @p w is one of this window's direct children. */
  [[gnu::pure]] bool HasChild(const Window &w) const noexcept {
    for (const Window &child : children)
      if (&child == &w)
        return true;
    return false;
  }

  Window *GetActiveChild() const noexcept {
    return active_child;
  }

  Window *GetCaptureChild() const noexcept {
    return capture_child;
  }

  /* focus navigation over visible, enabled tab stops, searching control
     parents recursively; each focuses what it finds */

  bool FocusFirstControl() noexcept;
  bool FocusLastControl() noexcept;
  /** After the focused window; wraps around to the first. */
  bool FocusNextControl() noexcept;
  /** Before the focused window; wraps around to the last. */
  bool FocusPreviousControl() noexcept;

  /**
   * Asks that @p rc (in this window's coordinates) be made visible; by
   * default passed on to the parent.
   */
  virtual void ScrollTo(const PixelRect &rc) noexcept;

  /** Called by the owner after it changed the children's layout. */
  virtual void OnLayoutChanged() noexcept;

  /** Asks for a repaint of @p child unless a sibling in front covers it. */
  void InvalidateChild(const Window &child) noexcept;

  /* Window */
  Window *GetFocusedWindow() noexcept override;
  void SetFocus() noexcept override;
  void ClearFocus() noexcept override;
  bool IsDragging() const noexcept override;
  void ClearCapture() noexcept override;
  void OnDestroy() noexcept override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseUp(PixelPoint p) override;
  bool OnMouseDouble(PixelPoint p) override;
  bool OnMouseWheel(PixelPoint p, int delta) override;
  bool OnMultiTouchDown() override;
  bool OnMultiTouchMove(PixelPoint p1, PixelPoint p2) override;
  bool OnMultiTouchUp() override;
  void OnCancelMode() noexcept override;

  /* PaintWindow */

  /** The children, then the border if the style asked for one. */
  void OnPaint(Canvas &canvas) override;

protected:
  /**
   * Paints the visible children from the topmost opaque one that covers
   * the whole canvas (or from the bottom) to the top, each on a canvas of
   * its own rectangle.
   */
  void PaintChildren(Canvas &canvas);

private:
  /* called by Window */
  void AddChild(Window &child) noexcept;
  void RemoveChild(Window &child) noexcept;
  void BringChildToTop(Window &child) noexcept;
  void BringChildToBottom(Window &child) noexcept;

  /** Makes @p child the focused branch here and upwards. */
  void SetActiveChild(Window &child) noexcept;

  /** Records @p child as the capture path here and upwards. */
  void SetChildCapture(Window *child) noexcept;

  /** Removes @p child from the capture path here and upwards. */
  void ClearChildCapture(const Window *child) noexcept;

  static Window *FindFirstControl(ContainerWindow &c) noexcept;
  static Window *FindLastControl(ContainerWindow &c) noexcept;
  static Window *FindControlIn(Window &w, bool forward) noexcept;
};
