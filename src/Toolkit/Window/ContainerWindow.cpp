#include "ContainerWindow.hpp"
#include "Toolkit/Canvas/Canvas.hpp"

/** Whether @p outer contains all of @p inner. */
static constexpr bool
Covers(const PixelRect &outer, const PixelRect &inner) noexcept
{
  return outer.left <= inner.left && outer.top <= inner.top &&
    outer.right >= inner.right && outer.bottom >= inner.bottom;
}

ContainerWindow::~ContainerWindow() noexcept
{
  /* here, while this is still a container, so that the children are
     unlinked before the list goes away */
  Destroy();
}

void
ContainerWindow::AddChild(Window &child) noexcept
{
  children.push_back(child);
  InvalidateChild(child);
}

void
ContainerWindow::RemoveChild(Window &child) noexcept
{
  InvalidateChild(child);
  children.erase(children.iterator_to(child));

  if (active_child == &child)
    active_child = nullptr;

  if (capture_child == &child)
    ClearChildCapture(&child);
}

void
ContainerWindow::BringChildToTop(Window &child) noexcept
{
  children.erase(children.iterator_to(child));
  children.push_front(child);
  InvalidateChild(child);
}

void
ContainerWindow::BringChildToBottom(Window &child) noexcept
{
  children.erase(children.iterator_to(child));
  children.push_back(child);
  Invalidate();
}

void
ContainerWindow::InvalidateChild(const Window &child) noexcept
{
  const PixelRect rc = child.GetPosition();

  for (const Window &sibling : children) {
    if (&sibling == &child)
      break;

    if (sibling.visible && !sibling.transparent &&
        Covers(sibling.GetPosition(), rc))
      /* nothing of it can be seen */
      return;
  }

  Invalidate();
}

Window *
ContainerWindow::ChildAt(PixelPoint p) noexcept
{
  for (Window &child : children)
    if (child.visible && child.GetPosition().Contains(p))
      return &child;

  return nullptr;
}

Window *
ContainerWindow::EventChildAt(PixelPoint p) noexcept
{
  if (HasCapture())
    return nullptr;

  if (capture_child != nullptr)
    return capture_child;

  return ChildAt(p);
}

void
ContainerWindow::SetActiveChild(Window &child) noexcept
{
  ContainerWindow *level = this;
  Window *branch = &child;

  while (level != nullptr) {
    if (level->active_child != branch) {
      level->ClearFocus();
      level->active_child = branch;
    }

    branch = level;
    level = level->parent;
  }
}

void
ContainerWindow::SetChildCapture(Window *child) noexcept
{
  ContainerWindow *level = this;
  Window *branch = child;

  while (level != nullptr) {
    if (level->capture_child != branch) {
      if (level->capture_child != nullptr)
        level->ClearCapture();
      level->capture_child = branch;
    }

    branch = level;
    level = level->parent;
  }
}

void
ContainerWindow::ClearChildCapture(const Window *child) noexcept
{
  ContainerWindow *level = this;
  const Window *branch = child;

  while (level != nullptr && level->capture_child == branch) {
    level->capture_child = nullptr;
    branch = level;
    level = level->parent;
  }
}

Window *
ContainerWindow::GetFocusedWindow() noexcept
{
  if (HasFocus())
    return this;

  if (active_child != nullptr)
    return active_child->GetFocusedWindow();

  return nullptr;
}

void
ContainerWindow::SetFocus() noexcept
{
  if (!IsEnabled())
    return;

  ClearFocus();
  PaintWindow::SetFocus();
}

void
ContainerWindow::ClearFocus() noexcept
{
  if (active_child != nullptr) {
    active_child->ClearFocus();
    active_child = nullptr;
  }

  PaintWindow::ClearFocus();
}

bool
ContainerWindow::IsDragging() const noexcept
{
  return capture_child != nullptr && capture_child->IsDragging();
}

void
ContainerWindow::ClearCapture() noexcept
{
  PaintWindow::ClearCapture();

  if (capture_child != nullptr) {
    capture_child->ClearCapture();
    capture_child = nullptr;
  }
}

void
ContainerWindow::OnDestroy() noexcept
{
  while (!children.empty()) {
    Window &child = children.front();
    child.Destroy();

    /* a child whose teardown did not unlink it (never created, or an
       OnDestroy() that skipped ours) is unlinked here: the list must
       shrink on every pass */
    if (child.siblings.is_linked()) {
      RemoveChild(child);
      child.parent = nullptr;
    }
  }

  PaintWindow::OnDestroy();
}

bool
ContainerWindow::OnMouseMove(PixelPoint p, unsigned keys)
{
  if (Window *child = EventChildAt(p)) {
    if (!child->IsEnabled())
      return true;
    return child->OnMouseMove(p - child->GetTopLeft(), keys);
  }

  return PaintWindow::OnMouseMove(p, keys);
}

bool
ContainerWindow::OnMouseDown(PixelPoint p)
{
  if (Window *child = EventChildAt(p)) {
    if (!child->IsEnabled())
      return true;
    return child->OnMouseDown(p - child->GetTopLeft());
  }

  return PaintWindow::OnMouseDown(p);
}

bool
ContainerWindow::OnMouseUp(PixelPoint p)
{
  if (Window *child = EventChildAt(p)) {
    if (!child->IsEnabled())
      return true;
    return child->OnMouseUp(p - child->GetTopLeft());
  }

  return PaintWindow::OnMouseUp(p);
}

bool
ContainerWindow::OnMouseDouble(PixelPoint p)
{
  if (Window *child = EventChildAt(p)) {
    if (!child->IsEnabled())
      return true;
    return child->OnMouseDouble(p - child->GetTopLeft());
  }

  return PaintWindow::OnMouseDouble(p);
}

bool
ContainerWindow::OnMouseWheel(PixelPoint p, int delta)
{
  if (Window *child = EventChildAt(p)) {
    if (!child->IsEnabled())
      return true;
    return child->OnMouseWheel(p - child->GetTopLeft(), delta);
  }

  return PaintWindow::OnMouseWheel(p, delta);
}

bool
ContainerWindow::OnMultiTouchDown()
{
  if (!HasCapture() && capture_child != nullptr)
    return capture_child->OnMultiTouchDown();

  return false;
}

bool
ContainerWindow::OnMultiTouchMove(PixelPoint p1, PixelPoint p2)
{
  if (!HasCapture() && capture_child != nullptr) {
    const PixelPoint origin = capture_child->GetTopLeft();
    return capture_child->OnMultiTouchMove(p1 - origin, p2 - origin);
  }

  return false;
}

bool
ContainerWindow::OnMultiTouchUp()
{
  if (!HasCapture() && capture_child != nullptr)
    return capture_child->OnMultiTouchUp();

  return false;
}

void
ContainerWindow::OnCancelMode() noexcept
{
  PaintWindow::OnCancelMode();

  if (active_child != nullptr)
    active_child->OnCancelMode();

  /* read again: cancelling the active branch may have released it */
  if (capture_child != nullptr)
    capture_child->OnCancelMode();
}

void
ContainerWindow::ScrollTo(const PixelRect &rc) noexcept
{
  if (ContainerWindow *p = GetParent()) {
    PixelRect in_parent = rc;
    in_parent.Offset(GetTopLeft());
    p->ScrollTo(in_parent);
  }
}

void
ContainerWindow::OnLayoutChanged() noexcept
{
}

void
ContainerWindow::PaintChildren(Canvas &canvas)
{
  const PixelRect canvas_rect = canvas.GetRect();

  /* children behind an opaque one that fills the canvas cannot be seen */
  auto first = children.rbegin();
  for (auto i = children.rbegin(); i != children.rend(); ++i)
    if (i->visible && !i->transparent &&
        Covers(i->GetPosition(), canvas_rect))
      first = i;

  for (auto i = first; i != children.rend(); ++i) {
    Window &child = *i;
    if (!child.visible)
      continue;

    auto *paint = dynamic_cast<PaintWindow *>(&child);
    if (paint == nullptr)
      continue;

    SubCanvas sub(canvas, child.GetTopLeft(), child.GetSize());
    paint->OnPaint(sub);
  }
}

void
ContainerWindow::OnPaint(Canvas &canvas)
{
  PaintChildren(canvas);

  if (HasBorder())
    canvas.DrawOutlineRectangle(PixelRect{-1, -1, int(GetWidth()) - 1,
                                          int(GetHeight()) - 1},
                                COLOR_BLACK);
}

/* focus navigation */

/**
 * @p w itself when it takes the focus, else the first (or last) control
 * inside it when it is a visible, enabled control parent.
 */
Window *
ContainerWindow::FindControlIn(Window &w, bool forward) noexcept
{
  if (!w.visible || !w.enabled)
    return nullptr;

  if (w.tab_stop)
    return &w;

  if (w.control_parent)
    if (auto *c = dynamic_cast<ContainerWindow *>(&w))
      return forward ? FindFirstControl(*c) : FindLastControl(*c);

  return nullptr;
}

Window *
ContainerWindow::FindFirstControl(ContainerWindow &c) noexcept
{
  for (Window &child : c.children)
    if (Window *found = FindControlIn(child, true))
      return found;

  return nullptr;
}

Window *
ContainerWindow::FindLastControl(ContainerWindow &c) noexcept
{
  for (auto i = c.children.rbegin(); i != c.children.rend(); ++i)
    if (Window *found = FindControlIn(*i, false))
      return found;

  return nullptr;
}

bool
ContainerWindow::FocusFirstControl() noexcept
{
  Window *w = FindFirstControl(*this);
  if (w == nullptr)
    return false;

  w->SetFocus();
  return true;
}

bool
ContainerWindow::FocusLastControl() noexcept
{
  Window *w = FindLastControl(*this);
  if (w == nullptr)
    return false;

  w->SetFocus();
  return true;
}

bool
ContainerWindow::FocusNextControl() noexcept
{
  Window *current = GetFocusedWindow();
  if (current != nullptr) {
    while (current != this && current->parent != nullptr) {
      ContainerWindow &level = *current->parent;
      for (auto i = std::next(level.children.iterator_to(*current));
           i != level.children.end(); ++i) {
        if (Window *found = FindControlIn(*i, true)) {
          found->SetFocus();
          return true;
        }
      }

      current = &level;
    }
  }

  return FocusFirstControl();
}

bool
ContainerWindow::FocusPreviousControl() noexcept
{
  Window *current = GetFocusedWindow();
  if (current != nullptr) {
    while (current != this && current->parent != nullptr) {
      ContainerWindow &level = *current->parent;
      auto i = level.children.iterator_to(*current);
      while (i != level.children.begin()) {
        --i;
        if (Window *found = FindControlIn(*i, false)) {
          found->SetFocus();
          return true;
        }
      }

      current = &level;
    }
  }

  return FocusLastControl();
}
