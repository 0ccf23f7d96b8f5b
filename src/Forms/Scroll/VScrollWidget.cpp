#include "VScrollWidget.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>

VScrollWidget::VScrollWidget(const DialogLook &_look,
                             std::unique_ptr<Widget> _widget,
                             bool _scroll_keys, int _mode,
                             unsigned _max_height) noexcept
  :look(_look), widget(std::move(_widget)), scroll_keys(_scroll_keys),
   mode(_mode), max_height(_max_height)
{
}

VScrollWidget::~VScrollWidget() noexcept
{
  swipe = {};
  widget.reset();
  DeleteWindow();
}

unsigned
VScrollWidget::CalculateVirtualHeight(unsigned view) const noexcept
{
  const unsigned n = widget->GetMinimumSize().height;
  unsigned x = widget->GetMaximumSize().height;

  if (scroll_keys) {
    if (x < 2)
      x = 1;
    return std::max(view, x);
  }

  if (x <= view)
    return std::max(x, 1u);
  return std::max({n, view, 1u});
}

PixelRect
VScrollWidget::Narrow(PixelRect rc) const noexcept
{
  /* room for the scroll bar */
  if (scroll_keys && int(Layout::control_height) < rc.right - rc.left)
    rc.right -= int(Layout::control_height);
  return rc;
}

PixelRect
VScrollWidget::GetFollowedRect() const noexcept
{
  const VScrollPanel &panel = GetPanel();
  return scroll_keys && mode == 1
    ? panel.GetContentRect()
    : panel.GetVirtualRect();
}

void
VScrollWidget::UpdateVirtualHeight() noexcept
{
  VScrollPanel &panel = GetPanel();
  panel.SetVirtualHeight(CalculateVirtualHeight(panel.GetHeight()));
}

PixelSize
VScrollWidget::GetMinimumSize() const noexcept
{
  return widget->GetMinimumSize();
}

PixelSize
VScrollWidget::GetMaximumSize() const noexcept
{
  PixelSize s = widget->GetMaximumSize();
  if (max_height > 0 && s.height > 0) {
    const unsigned n = widget->GetMinimumSize().height;
    s.height = std::clamp(s.height, n, std::max(n, max_height));
  }
  return s;
}

void
VScrollWidget::Initialise(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle style;
  style.Hide();
  style.ControlParent();
  VScrollPanelListener &listener = *this;
  SetWindow(std::make_unique<VScrollPanel>(parent, look, rc, style, listener));
  widget->Initialise(GetPanel(), Narrow(rc));
}

void
VScrollWidget::Prepare(ContainerWindow &, const PixelRect &rc)
{
  GetPanel().Move(rc);
  widget->Prepare(GetPanel(), Narrow(rc));
}

void
VScrollWidget::Unprepare() noexcept
{
  widget->Unprepare();
}

bool
VScrollWidget::Save(bool &changed) noexcept
{
  return widget->Save(changed);
}

bool
VScrollWidget::Activate() noexcept
{
  return widget->Activate();
}

void
VScrollWidget::Reactivate() noexcept
{
  widget->Reactivate();
}

void
VScrollWidget::Show(const PixelRect &rc)
{
  GetPanel().MoveAndShow(rc);
  UpdateVirtualHeight();
  visible = true;
  widget->Show(GetFollowedRect());

  /* the first Show() may change the inner widget's size */
  UpdateVirtualHeight();
  widget->Move(GetFollowedRect());
}

bool
VScrollWidget::CanLeave() noexcept
{
  return widget->CanLeave();
}

void
VScrollWidget::Hide() noexcept
{
  GetPanel().Hide();
  visible = false;
  widget->Hide();
}

void
VScrollWidget::Move(const PixelRect &rc)
{
  GetPanel().Move(rc);
  if (visible) {
    UpdateVirtualHeight();
    widget->Move(GetFollowedRect());
  }
}

bool
VScrollWidget::SetFocus() noexcept
{
  if (!scroll_keys)
    return widget->SetFocus();

  if (!widget->SetFocus())
    GetPanel().SetFocus();
  return true;
}

bool
VScrollWidget::HasFocus() const noexcept
{
  /* a text page without controls holds the focus in the panel */
  return widget->HasFocus() || (IsDefined() && GetPanel().HasFocus());
}

bool
VScrollWidget::KeyPress(unsigned key_code) noexcept
{
  if (scroll_keys && mode == 1 && widget->KeyPress(key_code))
    return true;

  if (!scroll_keys)
    return widget->KeyPress(key_code);

  VScrollPanel &panel = GetPanel();
  const int height = int(panel.GetHeight());
  const int line = int(panel.GetLineHeight());
  const int page = std::max(1, height - line);
  const bool scrolled = panel.GetOrigin() > 0;
  const bool can_down = panel.CanScrollDown();

  switch (key_code) {
  case SDLK_HOME:
    if (!scrolled)
      return false;
    panel.ScrollBy(-100 * height);
    return true;
  case SDLK_PAGEUP:
    if (!scrolled)
      return false;
    panel.ScrollBy(-page);
    return true;
  case SDLK_END:
    if (!can_down)
      return false;
    panel.ScrollBy(100 * height);
    return true;
  case SDLK_PAGEDOWN:
    if (!can_down)
      return false;
    panel.ScrollBy(page);
    return true;
  case SDLK_DOWN:
    if (!can_down)
      return false;
    panel.ScrollBy(line);
    return true;
  case SDLK_UP:
    if (!scrolled)
      return false;
    panel.ScrollBy(-line);
    return true;
  default:
    return false;
  }
}

void
VScrollWidget::OnVScrollPanelChange() noexcept
{
  if (visible && !(scroll_keys && mode == 1)) {
    UpdateVirtualHeight();
    widget->Move(GetPanel().GetVirtualRect());
  }
}

void
VScrollWidget::OnVScrollPanelLayoutChange() noexcept
{
  if (visible) {
    UpdateVirtualHeight();
    widget->Move(GetFollowedRect());
  }
}

bool
VScrollWidget::OnVScrollPanelGesture(std::string_view gesture) noexcept
{
  if (!swipe)
    return false;

  if (gesture == "R")
    swipe(true);
  else if (gesture == "L")
    swipe(false);
  else
    return false;
  return true;
}

bool
VScrollWidget::WantsVScrollPanelGestures(PixelPoint) const noexcept
{
  return scroll_keys && swipe;
}
