#pragma once

#include "Forms/Controls/Frame.hpp"
#include "Toolkit/Controls/KineticScroll.hpp"
#include "Toolkit/Controls/ScrollBar.hpp"
#include "Toolkit/Look/GestureLook.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <deque>
#include <memory>
#include <string_view>

struct DialogLook;
class SwipeRecognizer;

class VScrollPanelListener {
public:
  /** The origin or the window size changed: move the content. */
  virtual void OnVScrollPanelChange() noexcept = 0;
  /** A child's content changed: lay out again. */
  virtual void OnVScrollPanelLayoutChange() noexcept = 0;
  /** A horizontal swipe, "L" or "R"; true if used. */
  virtual bool OnVScrollPanelGesture(std::string_view gesture) noexcept = 0;
  /** Should a press at @p p be tracked as a possible swipe? */
  virtual bool WantsVScrollPanelGestures(PixelPoint p) const noexcept = 0;

protected:
  ~VScrollPanelListener() noexcept = default;
};

/**
 * A container whose content is taller than the window: scrolls by keys,
 * wheel, scroll bar and by dragging anywhere, also from a child control
 * (whose press is then cancelled), keeps a focused child in view and
 * hands horizontal swipes to its listener after the pointer event.
 */
class VScrollPanel : public PanelControl {
  VScrollPanelListener &listener;
  ScrollBar scroll_bar;

  unsigned virtual_height = 0;
  int origin = 0;

  bool smooth;

  bool dragging = false;
  bool swipe_pending = false;
  PixelPoint press_point{};
  int drag_y = 0;

  KineticScroll kinetic{1.0};
  UI::PeriodicTimer kinetic_timer{[this]{ OnKineticTimer(); }};

  std::unique_ptr<SwipeRecognizer> recognizer;
  bool tracking_gesture = false;
  GestureLook gesture_look;

  int smooth_scroll_target = -1;
  UI::PeriodicTimer smooth_scroll_timer{[this]{ OnSmoothScrollTimer(); }};

  /** true = towards the right */
  std::deque<bool> deferred_swipes;
  UI::Timer defer_swipe_timer{[this]{ OnDeferredSwipe(); }};

public:
  VScrollPanel(ContainerWindow &parent, const DialogLook &look,
               const PixelRect &rc, WindowStyle style,
               VScrollPanelListener &_listener);
  ~VScrollPanel() noexcept override;

  /** Smooth scrolling and flings; on by default where the display
      and the processor allow it. */
  void SetSmoothScrolling(bool value) noexcept {
    smooth = value;
  }

  unsigned GetVirtualHeight() const noexcept {
    return virtual_height;
  }

  int GetOrigin() const noexcept {
    return origin;
  }

  bool IsScrollBarShown() const noexcept {
    return scroll_bar.IsDefined();
  }

  void SetVirtualHeight(unsigned h) noexcept;
  void SetOrigin(int y) noexcept;
  void ScrollTo(int target) noexcept;
  void ScrollBy(int delta) noexcept;

  [[gnu::pure]] PixelRect GetVirtualRect() const noexcept;
  [[gnu::pure]] PixelRect GetContentRect() const noexcept;
  [[gnu::pure]] bool CanScrollDown() const noexcept;

  unsigned GetLineHeight() const noexcept {
    return std::max(scroll_bar.GetWidth(), 1u);
  }

  /** A child asks for @p rc (panel coordinates) to be visible. */
  void ScrollTo(const PixelRect &rc) noexcept override;
  void OnLayoutChanged() noexcept override;

protected:
  void OnResize(PixelSize new_size) override;
  void OnDestroy() noexcept override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  bool OnMouseWheel(PixelPoint p, int delta) override;
  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;
  void OnCancelMode() noexcept override;
  void OnPaint(Canvas &canvas) override;

private:
  [[gnu::pure]] int MaxOrigin() const noexcept;
  [[gnu::pure]] int ClampOrigin(int y) const noexcept;
  [[gnu::pure]] int GetPageHeight() const noexcept;
  void UpdateScrollBar() noexcept;
  void StopSmoothScroll() noexcept;
  void StartGesture(PixelPoint p) noexcept;
  void EndDrag() noexcept;
  void OnKineticTimer() noexcept;
  void OnSmoothScrollTimer() noexcept;
  void OnDeferredSwipe() noexcept;
};
