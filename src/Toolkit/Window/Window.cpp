#include "Window.hpp"
#include "ContainerWindow.hpp"

Window::~Window() noexcept
{
  Destroy();
}

void
Window::Create(ContainerWindow *_parent, const PixelRect &rc,
               const WindowStyle style)
{
  /* linking a window twice would corrupt the parent's list */
  Destroy();

  parent = _parent;
  position = rc.GetTopLeft();
  size = rc.GetSize();
  created = true;

  tab_stop = style.tab_stop;
  control_parent = style.control_parent;
  visible = style.visible;
  enabled = style.enabled;
  border = style.border;

  if (parent != nullptr)
    parent->AddChild(*this);

  OnCreate();
  OnResize(size);
}

void
Window::Destroy() noexcept
{
  if (!created)
    return;

  OnDestroy();

  size = {0, 0};
  created = false;
}

Window &
Window::GetTopWindow() noexcept
{
  Window *w = this;
  while (w->parent != nullptr)
    w = w->parent;
  return *w;
}

/** Raises a top-level size to the smallest screen of its orientation. */
static constexpr PixelSize
ApplyTopLevelMinimum(PixelSize s) noexcept
{
  if (s.width >= s.height) {
    if (s.width < 320)
      s.width = 320;
    if (s.height < 240)
      s.height = 240;
  } else {
    if (s.width < 240)
      s.width = 240;
    if (s.height < 320)
      s.height = 320;
  }
  return s;
}

void
Window::Move(const PixelRect &rc)
{
  Move(rc.GetTopLeft(), rc.GetSize());
}

void
Window::Move(PixelPoint p)
{
  /* gauges are placed again on every timer tick: a repaint of the
     whole screen for nothing */
  if (p == position)
    return;

  position = p;
  Invalidate();
}

void
Window::Move(PixelPoint p, PixelSize new_size)
{
  Move(p);
  Resize(new_size);
}

void
Window::Resize(PixelSize new_size)
{
  if (parent == nullptr)
    new_size = ApplyTopLevelMinimum(new_size);

  if (new_size == size)
    return;

  size = new_size;
  Invalidate();
  OnResize(size);
}

void
Window::Show() noexcept
{
  if (visible)
    return;

  visible = true;
  if (parent != nullptr)
    parent->Invalidate();
}

void
Window::Hide() noexcept
{
  if (!visible)
    return;

  visible = false;
  if (parent != nullptr)
    parent->ClearChildCapture(this);
  ClearCapture();
  if (parent != nullptr)
    parent->Invalidate();
}

void
Window::SetEnabled(bool value) noexcept
{
  if (value == enabled)
    return;

  if (!value)
    OnCancelMode();

  enabled = value;
  Invalidate();
}

void
Window::SetCapture() noexcept
{
  if (parent != nullptr)
    parent->SetChildCapture(this);
  captured = true;
}

void
Window::ReleaseCapture() noexcept
{
  captured = false;
  if (parent != nullptr)
    parent->ClearChildCapture(this);
}

void
Window::BringToTop() noexcept
{
  if (parent != nullptr)
    parent->BringChildToTop(*this);
}

void
Window::BringToBottom() noexcept
{
  if (parent != nullptr)
    parent->BringChildToBottom(*this);
}

void
Window::ScrollParentTo() noexcept
{
  if (parent != nullptr)
    parent->ScrollTo(GetPosition());
}

Window *
Window::GetFocusedWindow() noexcept
{
  return focused ? this : nullptr;
}

void
Window::SetFocus() noexcept
{
  if (!enabled)
    return;

  if (parent != nullptr)
    parent->SetActiveChild(*this);

  if (!focused)
    OnSetFocus();
}

void
Window::ClearFocus() noexcept
{
  if (focused)
    OnKillFocus();
}

bool
Window::IsDragging() const noexcept
{
  return false;
}

void
Window::ClearCapture() noexcept
{
  captured = false;
}

PixelRect
Window::GetClientRect() const noexcept
{
  return PixelRect{size};
}

void
Window::Invalidate() noexcept
{
  if (!visible || parent == nullptr)
    return;

  parent->InvalidateChild(*this);
}

void
Window::OnCreate()
{
}

void
Window::OnDestroy() noexcept
{
  visible = false;

  if (captured)
    ReleaseCapture();

  if (parent != nullptr) {
    parent->RemoveChild(*this);
    parent = nullptr;
  }
}

void
Window::OnResize(PixelSize)
{
}

bool
Window::OnMouseMove(PixelPoint, unsigned)
{
  return false;
}

bool
Window::OnMouseDown(PixelPoint)
{
  return false;
}

bool
Window::OnMouseUp(PixelPoint)
{
  return false;
}

bool
Window::OnMouseDouble(PixelPoint p)
{
  return OnMouseDown(p);
}

bool
Window::OnMouseWheel(PixelPoint, int)
{
  return false;
}

bool
Window::OnMultiTouchDown()
{
  return false;
}

bool
Window::OnMultiTouchMove(PixelPoint, PixelPoint)
{
  return false;
}

bool
Window::OnMultiTouchUp()
{
  return false;
}

bool
Window::OnKeyCheck(unsigned) const
{
  return false;
}

bool
Window::OnKeyDown(unsigned)
{
  return false;
}

bool
Window::OnKeyUp(unsigned)
{
  return false;
}

bool
Window::OnCharacter(unsigned)
{
  return false;
}

void
Window::OnCancelMode() noexcept
{
  ReleaseCapture();
}

void
Window::OnSetFocus() noexcept
{
  focused = true;
}

void
Window::OnKillFocus() noexcept
{
  ReleaseCapture();
  focused = false;
}
