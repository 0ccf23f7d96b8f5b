#pragma once

#include "KineticScroll.hpp"
#include "ListItemRenderer.hpp"
#include "ScrollBar.hpp"
#include "Toolkit/Window/PaintWindow.hpp"
#include "Toolkit/Window/Timer.hpp"

struct DialogLook;

/** What a list does when its cursor moves or a row is activated. */
class ListCursorHandler {
public:
  virtual void OnCursorMoved(unsigned index) noexcept { (void)index; }
  virtual bool CanActivateItem(unsigned index) const noexcept {
    (void)index;
    return false;
  }
  virtual void OnActivateItem(unsigned index) noexcept { (void)index; }
  virtual void OnActivateItemAt(unsigned index, int x) noexcept {
    (void)x;
    OnActivateItem(index);
  }

protected:
  ~ListCursorHandler() noexcept = default;
};

/**
 * The part of @p row that the item renderer draws into: clear of the
 * cursor frame (@p frame_width pixels) drawn over the row's edges, so
 * that neither the first nor a right-aligned text is drawn under it.
 */
[[gnu::pure]] PixelRect
ListItemContentRect(const PixelRect &row, unsigned frame_width) noexcept;

/**
 * The scrolling list window: it knows only the number of items, asks
 * its renderer to paint the visible rows and its cursor handler what
 * to do.  It scrolls by whole rows, or with smooth scrolling (not on
 * e-paper, not on a slow processor) by pixels with kinetic flings.
 */
class ListControl : public PaintWindow {
public:
  enum class DragMode : std::uint8_t { NONE, SCROLL, CURSOR };

private:
  const DialogLook &look;
  ScrollBar scroll_bar;

  unsigned item_height;
  int font_height;
  unsigned length = 0;
  unsigned origin = 0;
  int pixel_pan = 0;
  unsigned items_visible = 0;
  unsigned cursor = 0;

  DragMode drag_mode = DragMode::NONE;
  int drag_y = 0;
  int drag_y_window = 0;
  int pending_cursor = -1;
  bool movement_detected = false;

  ListItemRenderer *item_renderer = nullptr;
  ListCursorHandler *cursor_handler = nullptr;

  bool activate_on_first_click = false;
  /** a press moves the cursor only on release */
  bool touch_mode = false;

  KineticScroll kinetic{1.0};
  UI::PeriodicTimer kinetic_timer{[this] { OnKineticTimer(); }};

public:
  explicit ListControl(const DialogLook &look) noexcept;
  ListControl(ContainerWindow &parent, const DialogLook &look,
              const PixelRect &rc, const WindowStyle style,
              unsigned item_height);
  ~ListControl() noexcept override;

  void Create(ContainerWindow &parent, const PixelRect &rc,
              const WindowStyle style, unsigned item_height);

  /** Pixel panning and flings are possible on this display. */
  [[gnu::pure]] static bool HasSmoothScrolling() noexcept;

  const DialogLook &GetLook() const noexcept { return look; }

  void SetItemRenderer(ListItemRenderer *r) noexcept { item_renderer = r; }
  void SetCursorHandler(ListCursorHandler *h) noexcept { cursor_handler = h; }
  void SetActivateOnFirstClick(bool v) noexcept { activate_on_first_click = v; }
  void SetTouchMode(bool v) noexcept { touch_mode = v; }

  void SetItemHeight(unsigned h) noexcept;
  /** From the renderer, or the font height plus padding. */
  void UpdateItemHeight() noexcept;

  unsigned GetItemHeight() const noexcept { return item_height; }
  unsigned GetLength() const noexcept { return length; }
  unsigned GetCursorIndex() const noexcept { return cursor; }
  unsigned GetOrigin() const noexcept { return origin; }
  int GetPixelPan() const noexcept { return pixel_pan; }
  unsigned GetItemsVisible() const noexcept { return items_visible; }
  DragMode GetDragMode() const noexcept { return drag_mode; }
  const ScrollBar &GetScrollBar() const noexcept { return scroll_bar; }

  int GetPixelOrigin() const noexcept {
    return int(origin * item_height) + pixel_pan;
  }

  void SetLength(unsigned n) noexcept;
  bool SetCursorIndex(unsigned i) noexcept;
  bool MoveCursor(int delta) noexcept;
  void EnsureVisible(unsigned i) noexcept;
  void SetOrigin(int i) noexcept;
  void SetPixelOrigin(int p) noexcept;
  void MoveOrigin(int delta) noexcept;
  /** Stores the pixel offset and repaints on change. */
  void SetPixelPan(int pan) noexcept;

  [[gnu::pure]] bool CanActivateItem() const noexcept;
  void ActivateItem() noexcept;
  void ActivateItemAt(int x) noexcept;

  /** The item area's width: up to the scroll bar when it is shown. */
  [[gnu::pure]] int GetItemAreaRight() const noexcept {
    return scroll_bar.GetLeft(GetWidth());
  }

  /** Rows [first, last) painted for the dirty rectangle @p rc. */
  [[gnu::pure]] std::pair<unsigned, unsigned>
  GetPaintRange(const PixelRect &rc) const noexcept;

  /** The rows that OnPaint() paints. */
  [[gnu::pure]] std::pair<unsigned, unsigned> GetPaintRange() const noexcept;

  bool IsScrollable() const noexcept { return scroll_bar.IsDefined(); }

  /* window overrides */
  void OnDestroy() noexcept override;
  void OnResize(PixelSize new_size) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseUp(PixelPoint p) override;
  bool OnMouseWheel(PixelPoint p, int delta) override;
  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;
  void OnCancelMode() noexcept override;
  void OnSetFocus() noexcept override;
  void OnKillFocus() noexcept override;
  void OnPaint(Canvas &canvas) override;
  void OnPaintRegion(Canvas &canvas, const PixelRect &rc) override;

private:
  void UpdateScrollBar() noexcept;
  void SetOriginAndPan(unsigned new_origin, int new_pan) noexcept;
  void EndDrag() noexcept;
  void StopKinetic() noexcept;
  void OnKineticTimer() noexcept;
  void PaintRows(Canvas &canvas, unsigned first, unsigned last) noexcept;
  [[gnu::pure]] unsigned ComputeItemsVisible() const noexcept;
};
