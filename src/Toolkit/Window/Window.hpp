#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <boost/intrusive/list_hook.hpp>

class ContainerWindow;

/** The flags a window is created with. */
struct WindowStyle {
  bool visible = true;
  bool enabled = true;
  /** takes the keyboard focus in focus navigation */
  bool tab_stop = false;
  /** a container whose children take part in focus navigation */
  bool control_parent = false;
  /** a container draws a one-pixel outline */
  bool border = false;

  constexpr void Hide() noexcept { visible = false; }
  constexpr void Disable() noexcept { enabled = false; }
  constexpr void TabStop() noexcept { tab_stop = true; }
  constexpr void ControlParent() noexcept { control_parent = true; }
  constexpr void Border() noexcept { border = true; }
};

/**
 * A node of the window tree: a rectangle in its parent's coordinates that
 * receives pointer and keyboard input and asks for repaints.  Only the
 * root (UI::TopWindow) has a native window.  The parent links a child into
 * its list but never owns it.  UI thread only.
 */
class Window {
  friend class ContainerWindow;

  using SiblingHook = boost::intrusive::list_member_hook<
    boost::intrusive::link_mode<boost::intrusive::safe_link>>;

  /** the node in the parent's child list */
  SiblingHook siblings;

  ContainerWindow *parent = nullptr;

  PixelPoint position{0, 0};
  PixelSize size{0, 0};

  /* kept apart from the size: a window may be resized to nothing and
     must still be unlinked when it is destroyed */
  bool created = false;

  bool tab_stop = false, control_parent = false;
  bool visible = true;
  bool transparent = false;
  bool enabled = true;
  bool focused = false;
  bool captured = false;
  bool border = false;

public:
  Window() noexcept = default;
  virtual ~Window() noexcept;

  Window(const Window &) = delete;
  Window &operator=(const Window &) = delete;

  /**
   * Links the window into @p parent (may be null for a top-level window)
   * at @p rc in the parent's coordinates, then calls OnCreate() and
   * OnResize().  A window that is already created is destroyed first.
   */
  void Create(ContainerWindow *parent, const PixelRect &rc,
              const WindowStyle style = WindowStyle());

  /**
   * Calls OnDestroy() (which unlinks the window from its parent) and
   * forgets the size; does nothing unless created, so it may be called
   * more than once.
   */
  void Destroy() noexcept;

  bool IsDefined() const noexcept {
    return created;
  }

  ContainerWindow *GetParent() const noexcept {
    return parent;
  }

  bool HasParent() const noexcept {
    return parent != nullptr;
  }

  /** The root of the tree this window belongs to. */
  [[gnu::pure]] Window &GetTopWindow() noexcept;

  PixelPoint GetTopLeft() const noexcept {
    return position;
  }

  PixelSize GetSize() const noexcept {
    return size;
  }

  unsigned GetWidth() const noexcept {
    return size.width;
  }

  unsigned GetHeight() const noexcept {
    return size.height;
  }

  /** The rectangle in the parent's coordinates. */
  PixelRect GetPosition() const noexcept {
    return {position, size};
  }

  bool IsVisible() const noexcept { return visible; }
  bool IsEnabled() const noexcept { return enabled; }
  bool IsTabStop() const noexcept { return tab_stop; }
  bool IsControlParent() const noexcept { return control_parent; }
  bool IsTransparent() const noexcept { return transparent; }
  bool HasBorder() const noexcept { return border; }
  bool HasFocus() const noexcept { return focused; }
  bool HasCapture() const noexcept { return captured; }

  /** Moves to @p rc's corner, invalidates, then Resize(). */
  void Move(const PixelRect &rc);
  /** Moves without resizing, then invalidates. */
  void Move(PixelPoint p);
  /** Moves, invalidates, then Resize(). */
  void Move(PixelPoint p, PixelSize new_size);

  /**
   * A window without a parent is first raised to the smallest screen
   * (320 × 240 landscape, 240 × 320 portrait).  An unchanged size does
   * nothing; otherwise the size is stored, the window invalidated and
   * OnResize() called.
   */
  void Resize(PixelSize new_size);

  void MoveAndShow(const PixelRect &rc) {
    Move(rc);
    Show();
  }

  void Show() noexcept;

  /** Hides and drops the pointer capture; the focus stays. */
  void Hide() noexcept;

  void SetVisible(bool value) noexcept {
    if (value)
      Show();
    else
      Hide();
  }

  /** Disabling cancels the window's modes (its capture) first. */
  void SetEnabled(bool value) noexcept;

  /** Takes the pointer capture, recording the path in every ancestor. */
  void SetCapture() noexcept;
  void ReleaseCapture() noexcept;

  /** To the top of the parent's z-order. */
  void BringToTop() noexcept;
  /** To the bottom of the parent's z-order. */
  void BringToBottom() noexcept;

  /** Asks the parent to scroll this window's rectangle into view. */
  void ScrollParentTo() noexcept;

  /* virtual operations, with the behaviour of a plain window */

  /** This window if it has the focus, else null. */
  virtual Window *GetFocusedWindow() noexcept;

  /**
   * Nothing when disabled; otherwise makes this window the focused
   * branch of every ancestor and calls OnSetFocus() unless focused.
   */
  virtual void SetFocus() noexcept;

  /** OnKillFocus() if focused. */
  virtual void ClearFocus() noexcept;

  /** Whether a drag started by a press on this window is running. */
  virtual bool IsDragging() const noexcept;

  /** Clears the captured flag (without touching the ancestors). */
  virtual void ClearCapture() noexcept;

  /** (0, 0, width, height) */
  virtual PixelRect GetClientRect() const noexcept;

  /**
   * Asks for a repaint: nothing while hidden or without parent;
   * otherwise the parent passes the request up unless a sibling in front
   * covers this window completely.
   */
  virtual void Invalidate() noexcept;

  virtual void OnCreate();

  /** Hides, releases the capture and leaves the parent's child list. */
  virtual void OnDestroy() noexcept;

  virtual void OnResize(PixelSize new_size);

  /* pointer events in this window's coordinates; true = handled */

  /** @p keys is 0 as delivered by the top window */
  virtual bool OnMouseMove(PixelPoint p, unsigned keys);
  virtual bool OnMouseDown(PixelPoint p);
  virtual bool OnMouseUp(PixelPoint p);
  /** By default a second press like any other. */
  virtual bool OnMouseDouble(PixelPoint p);
  virtual bool OnMouseWheel(PixelPoint p, int delta);

  virtual bool OnMultiTouchDown();
  virtual bool OnMultiTouchMove(PixelPoint p1, PixelPoint p2);
  virtual bool OnMultiTouchUp();

  /* keys are SDL key codes, characters Unicode code points */

  /** Whether this window wants @p key_code for itself. */
  virtual bool OnKeyCheck(unsigned key_code) const;
  virtual bool OnKeyDown(unsigned key_code);
  virtual bool OnKeyUp(unsigned key_code);
  virtual bool OnCharacter(unsigned ch);

  /** Releases the capture. */
  virtual void OnCancelMode() noexcept;

  virtual void OnSetFocus() noexcept;

  /** Releases the capture, then loses the focus. */
  virtual void OnKillFocus() noexcept;

protected:
  /** For windows that do not hide what lies beneath them. */
  void SetTransparent() noexcept {
    transparent = true;
  }
};
