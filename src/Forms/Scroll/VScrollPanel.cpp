#include "VScrollPanel.hpp"
#include "SwipeRecognizer.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/RoundLines.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

/**
 * Clips drawing to a rectangle of the canvas, within the clip already in
 * force, and restores that clip afterwards.
 */
class ScopedClip {
  bool was_enabled;
  GLint old_box[4];

public:
  explicit ScopedClip(const PixelRect &rc) noexcept
    :was_enabled(glIsEnabled(GL_SCISSOR_TEST))
  {
    glGetIntegerv(GL_SCISSOR_BOX, old_box);

    PixelRect s = OpenGL::ToScissorRect(rc);
    if (was_enabled) {
      s.left = std::max(s.left, int(old_box[0]));
      s.top = std::max(s.top, int(old_box[1]));
      s.right = std::min(s.right, int(old_box[0] + old_box[2]));
      s.bottom = std::min(s.bottom, int(old_box[1] + old_box[3]));
    }
    glScissor(s.left, s.top, std::max(s.right - s.left, 0),
              std::max(s.bottom - s.top, 0));
    glEnable(GL_SCISSOR_TEST);
  }

  ~ScopedClip() noexcept {
    glScissor(old_box[0], old_box[1], old_box[2], old_box[3]);
    if (!was_enabled)
      glDisable(GL_SCISSOR_TEST);
  }

  ScopedClip(const ScopedClip &) = delete;
  ScopedClip &operator=(const ScopedClip &) = delete;
};

} // namespace

VScrollPanel::VScrollPanel(ContainerWindow &parent, const DialogLook &look,
                           const PixelRect &rc, WindowStyle style,
                           VScrollPanelListener &_listener)
  :listener(_listener), scroll_bar(look.button),
   smooth(ListControl::HasSmoothScrolling()),
   recognizer(make_swipe_recognizer())
{
  gesture_look.Initialise();
  Create(&parent, rc, style);
}

VScrollPanel::~VScrollPanel() noexcept
{
  Destroy();
}

int
VScrollPanel::MaxOrigin() const noexcept
{
  return std::max(0, int(virtual_height) - int(GetHeight()));
}

int
VScrollPanel::ClampOrigin(int y) const noexcept
{
  return std::clamp(y, 0, MaxOrigin());
}

int
VScrollPanel::GetPageHeight() const noexcept
{
  return std::max(1, int(GetHeight()) - int(GetLineHeight()));
}

void
VScrollPanel::UpdateScrollBar() noexcept
{
  if (GetHeight() >= virtual_height) {
    scroll_bar.Reset();
    origin = 0;
  } else {
    scroll_bar.SetSize(GetSize());
    origin = ClampOrigin(origin);
  }
}

void
VScrollPanel::SetVirtualHeight(unsigned h) noexcept
{
  virtual_height = h;
  UpdateScrollBar();
}

void
VScrollPanel::SetOrigin(int y) noexcept
{
  y = ClampOrigin(y);
  if (y == origin)
    return;

  origin = y;
  listener.OnVScrollPanelChange();
  Invalidate();
}

void
VScrollPanel::StopSmoothScroll() noexcept
{
  smooth_scroll_timer.Cancel();
  smooth_scroll_target = -1;
}

void
VScrollPanel::ScrollTo(int target) noexcept
{
  target = ClampOrigin(target);

  if (smooth) {
    smooth_scroll_target = target;
    if (!smooth_scroll_timer.IsActive())
      smooth_scroll_timer.Schedule(16ms);
  } else {
    StopSmoothScroll();
    SetOrigin(target);
  }
}

void
VScrollPanel::ScrollBy(int delta) noexcept
{
  if (!scroll_bar.IsDefined() || GetHeight() >= virtual_height)
    return;

  /* a second key adds to the pending target */
  const int from = smooth_scroll_target >= 0 ? smooth_scroll_target : origin;
  const int target = ClampOrigin(from + delta);
  if (target != from)
    ScrollTo(target);
}

PixelRect
VScrollPanel::GetVirtualRect() const noexcept
{
  return {0, -origin, scroll_bar.GetLeft(GetWidth()),
          int(virtual_height) - origin};
}

PixelRect
VScrollPanel::GetContentRect() const noexcept
{
  return {0, 0, scroll_bar.GetLeft(GetWidth()), int(GetHeight())};
}

bool
VScrollPanel::CanScrollDown() const noexcept
{
  return GetHeight() < virtual_height &&
    int(GetHeight()) + origin < int(virtual_height);
}

void
VScrollPanel::OnSmoothScrollTimer() noexcept
{
  if (smooth_scroll_target < 0) {
    smooth_scroll_timer.Cancel();
    return;
  }

  const int d = smooth_scroll_target - origin;
  if (std::abs(d) > 1) {
    int step = d / 3;
    if (step == 0)
      step = d > 0 ? 1 : -1;
    SetOrigin(origin + step);
  } else {
    const int target = smooth_scroll_target;
    StopSmoothScroll();
    SetOrigin(target);
  }
}

void
VScrollPanel::OnKineticTimer() noexcept
{
  SetOrigin(kinetic.GetPosition());
  if (kinetic.IsSteady())
    kinetic_timer.Cancel();
}

void
VScrollPanel::OnDeferredSwipe() noexcept
{
  defer_swipe_timer.Cancel();
  if (deferred_swipes.empty())
    return;

  const bool right = deferred_swipes.front();
  deferred_swipes.pop_front();
  listener.OnVScrollPanelGesture(right ? "R" : "L");

  if (!deferred_swipes.empty())
    defer_swipe_timer.Schedule(UI::Duration::zero());
}

void
VScrollPanel::ScrollTo(const PixelRect &rc) noexcept
{
  if (scroll_bar.IsDefined() && virtual_height > GetHeight()) {
    int new_origin = origin;
    const int below = rc.bottom - int(GetHeight());
    if (below > 0)
      new_origin = std::min(origin + below, MaxOrigin());
    /* a rectangle starting above the window shows its top */
    if (rc.top - (new_origin - origin) < 0)
      new_origin = std::max(0, origin + rc.top);
    /* measured from where the content is now, but compared with where
       a pending smooth scroll takes it: a rectangle already in view
       must also stop a scroll that would take it out again */
    const int heading_to = smooth_scroll_target >= 0 ? smooth_scroll_target
                                                     : origin;
    if (new_origin != heading_to)
      ScrollTo(new_origin);
  }

  PanelControl::ScrollTo(rc);
}

void
VScrollPanel::OnLayoutChanged() noexcept
{
  listener.OnVScrollPanelLayoutChange();
}

void
VScrollPanel::OnResize(PixelSize new_size)
{
  PanelControl::OnResize(new_size);
  UpdateScrollBar();
  listener.OnVScrollPanelChange();
}

void
VScrollPanel::OnDestroy() noexcept
{
  kinetic_timer.Cancel();
  smooth_scroll_timer.Cancel();
  defer_swipe_timer.Cancel();
  deferred_swipes.clear();
  PanelControl::OnDestroy();
}

void
VScrollPanel::StartGesture(PixelPoint p) noexcept
{
  if (recognizer == nullptr || !listener.WantsVScrollPanelGestures(p))
    return;

  recognizer->Start(p, 20 * Layout::scale_1024 / 1024);
  tracking_gesture = true;
}

bool
VScrollPanel::OnMouseDown(PixelPoint p)
{
  scroll_bar.Cancel();
  kinetic_timer.Cancel();
  StopSmoothScroll();

  if (scroll_bar.IsInSlider(p)) {
    scroll_bar.DragBegin(p.y);
    SetCapture();
    return true;
  }

  if (scroll_bar.IsInside(p)) {
    if (scroll_bar.IsInUpArrow(p.y))
      scroll_bar.PressButton(1);
    else if (scroll_bar.IsInDownArrow(p.y))
      scroll_bar.PressButton(2);
    else if (p.y < scroll_bar.GetSliderRect().top)
      ScrollBy(-GetPageHeight());
    else
      ScrollBy(GetPageHeight());
    SetCapture();
    return true;
  }

  if (PanelControl::OnMouseDown(p)) {
    const Window *child = GetCaptureChild();
    if (const auto *list = dynamic_cast<const ListControl *>(child);
        list != nullptr && list->IsScrollable())
      /* it scrolls itself */
      return true;

    swipe_pending = true;
    press_point = p;
    StartGesture(p);
    /* the child holds the pointer; the moves come here through it */
    return true;
  }

  StartGesture(p);
  dragging = true;
  press_point = p;
  drag_y = p.y + origin;
  if (smooth)
    kinetic.Reset(origin);
  SetCapture();
  return true;
}

bool
VScrollPanel::OnMouseMove(PixelPoint p, unsigned keys)
{
  if (scroll_bar.GetPressedButton() != 0) {
    if (scroll_bar.MoveButton(p))
      Invalidate();
    return true;
  }

  if (tracking_gesture) {
    recognizer->Add(p);
    Invalidate();
  }

  if (scroll_bar.IsDragging()) {
    SetOrigin(int(scroll_bar.DragMove(virtual_height, GetHeight(), p.y)));
    return true;
  }

  if (swipe_pending) {
    const unsigned distance = std::abs(p.x - press_point.x) +
      std::abs(p.y - press_point.y);
    const unsigned limit = (UIGlobals::IsTouchInputMode() ? 50 : 10) *
      Layout::scale_1024 / 1024;
    if (distance > limit) {
      /* take the drag over from the child */
      swipe_pending = false;
      if (Window *child = GetCaptureChild())
        child->OnCancelMode();
      SetCapture();
      dragging = true;
      drag_y = press_point.y + origin;
      kinetic.Reset(origin);
    } else
      return PanelControl::OnMouseMove(p, keys);
  }

  if (dragging) {
    SetOrigin(drag_y - p.y);
    kinetic.MouseMove(origin);
    return true;
  }

  return PanelControl::OnMouseMove(p, keys);
}

void
VScrollPanel::EndDrag() noexcept
{
  if (Window *child = GetCaptureChild())
    child->OnCancelMode();
  dragging = false;
  swipe_pending = false;
  ReleaseCapture();
}

bool
VScrollPanel::OnMouseUp(PixelPoint p)
{
  if (const unsigned button = scroll_bar.GetPressedButton(); button != 0) {
    const bool inside = scroll_bar.IsButtonInside();
    scroll_bar.ReleaseButton();
    ReleaseCapture();
    if (inside)
      ScrollBy(button == 1 ? -int(GetLineHeight()) : int(GetLineHeight()));
    Invalidate();
    return true;
  }

  if (tracking_gesture) {
    tracking_gesture = false;
    Invalidate();
    const std::string_view gesture = recognizer->Finish();
    if (gesture == "L" || gesture == "R") {
      EndDrag();
      /* delivered after this event, when the pointer is free */
      deferred_swipes.push_back(gesture == "R");
      defer_swipe_timer.Schedule(UI::Duration::zero());
      return true;
    }
  }

  if (scroll_bar.IsDragging()) {
    scroll_bar.DragEnd();
    ReleaseCapture();
    return true;
  }

  if (!dragging) {
    swipe_pending = false;
    return PanelControl::OnMouseUp(p);
  }

  EndDrag();
  if (smooth) {
    kinetic.MouseUp(origin);
    kinetic_timer.Schedule(30ms);
  }
  return true;
}

bool
VScrollPanel::OnMouseWheel(PixelPoint p, int delta)
{
  scroll_bar.Cancel();
  if (PanelControl::OnMouseWheel(p, delta))
    return true;

  ScrollBy(-3 * delta * int(GetLineHeight()));
  return true;
}

bool
VScrollPanel::OnKeyCheck(unsigned key_code) const
{
  switch (key_code) {
  case SDLK_HOME:
  case SDLK_END:
  case SDLK_PAGEUP:
  case SDLK_PAGEDOWN:
  case SDLK_UP:
  case SDLK_DOWN:
    return scroll_bar.IsDefined();
  default:
    return PanelControl::OnKeyCheck(key_code);
  }
}

bool
VScrollPanel::OnKeyDown(unsigned key_code)
{
  scroll_bar.Cancel();

  const int line = GetLineHeight(), page = GetPageHeight();
  switch (key_code) {
  case SDLK_HOME:
    SetOrigin(0);
    return true;
  case SDLK_END:
    SetOrigin(int(virtual_height));
    return true;
  case SDLK_PAGEUP:
    ScrollBy(-page);
    return true;
  case SDLK_PAGEDOWN:
    ScrollBy(page);
    return true;
  case SDLK_UP:
    ScrollBy(-line);
    return true;
  case SDLK_DOWN:
    ScrollBy(line);
    return true;
  default:
    return PanelControl::OnKeyDown(key_code);
  }
}

void
VScrollPanel::OnCancelMode() noexcept
{
  PanelControl::OnCancelMode();
  deferred_swipes.clear();
  defer_swipe_timer.Cancel();
  if (tracking_gesture) {
    tracking_gesture = false;
    recognizer->Finish();
  }
  scroll_bar.Cancel();
  dragging = false;
  swipe_pending = false;
  ReleaseCapture();
  kinetic_timer.Cancel();
  StopSmoothScroll();
}

void
VScrollPanel::OnPaint(Canvas &canvas)
{
  {
    /* what is scrolled off, and what lies under the bar, stays hidden */
    const ScopedClip clip(GetContentRect());
    PanelControl::OnPaint(canvas);
  }

  if (tracking_gesture) {
    const std::vector<PixelPoint> trail = recognizer->GetTrail();
    if (trail.size() >= 2) {
      const std::string_view gesture = recognizer->GetGesture();
      RoundLines::Draw(gesture_look.line, trail,
                       gesture.empty() || gesture == "L" || gesture == "R");
    }
  }

  if (scroll_bar.IsDefined()) {
    scroll_bar.SetSlider(virtual_height, GetHeight(), unsigned(origin));
    scroll_bar.Paint(canvas);
  }
}
