#include "MenuBar.hpp"
#include "InputEvents.hpp"
#include "LabelMacros.hpp"
#include "WindowAccess.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include "Shell/Components.hpp"
#include "Toolkit/Controls/ProgressWindow.hpp"
#include "MovingMap/MapOverlayButton.hpp"
#include "Toolkit/Controls/SymbolButtonRenderer.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>

PixelRect
GetMenuButtonRect(unsigned i, PixelRect area, unsigned max_row_height) noexcept
{
  const int w = area.right - area.left, h = area.bottom - area.top;
  const bool portrait = w < h;

  const int c = std::max(portrait ? w / 4 : w / 5, 1);
  int r = std::max(portrait ? h / 6 : h / 5, 1);
  if (portrait && max_row_height > 0)
    r = std::min(r, int(max_row_height));

  if (i == 0)
    return {area.right, area.bottom, area.right + c, area.bottom + r};

  int x, y, width;
  if (i <= 4) {
    width = c;
    if (portrait) {
      x = area.left + c * int(i - 1);
      y = area.bottom - r;
    } else {
      x = area.left;
      y = area.top + r * int(i - 1);
    }
  } else {
    width = portrait ? (w <= 5 ? 1 : w / 3) : c;
    x = area.right - width;
    y = area.top + r * int(i - 5);
  }
  return {x, y, x + width, y + r};
}

unsigned
GetMenuButtonMaxRowHeight() noexcept
{
  return 56u * Layout::pt_scale / 1024;
}

bool
MenuBar::MenuButton::OnClicked() noexcept
{
  if (event != 0)
    InputEvents::ProcessEvent(event);
  return true;
}

MenuBar::MenuBar(ContainerWindow &parent, const ButtonLook &_look, PixelRect area)
  :look(_look)
{
  WindowStyle style;
  style.Hide();
  const unsigned cap = GetMenuButtonMaxRowHeight();
  for (unsigned i = 0; i < MAX_BUTTONS; ++i)
    buttons[i].Create(parent, look, {}, GetMenuButtonRect(i, area, cap), style);
}

void
MenuBar::OnResize(PixelRect area)
{
  const unsigned cap = GetMenuButtonMaxRowHeight();
  for (unsigned i = 0; i < MAX_BUTTONS; ++i)
    buttons[i].Move(GetMenuButtonRect(i, area, cap));
}

void
MenuBar::ShowButton(unsigned i, const char *caption, bool enabled,
                    unsigned event)
{
  MenuButton &b = buttons[i];
  b.SetCaption(look, caption != nullptr ? caption : "");
  b.SetEnabled(enabled);
  b.event = event;
  b.BringToTop();
  b.Show();
}

void
MenuBar::HideButton(unsigned i) noexcept
{
  buttons[i].Hide();
}

bool
MenuBar::IsButtonEnabled(unsigned i) const noexcept
{
  return i < MAX_BUTTONS && buttons[i].IsEnabled();
}

void
MenuBar::ShowMenu(const Menu &menu, const Menu *overlay, bool full)
{
  for (unsigned i = 0; i < MAX_BUTTONS; ++i) {
    const MenuItem &item = overlay != nullptr && (*overlay)[i].IsDefined()
      ? (*overlay)[i] : menu[i];

    if (!full && item.label.find("$(") == item.label.npos)
      continue;

    const auto l = ExpandButtonLabel(item.label.empty() ? nullptr
                                     : item.label.c_str());
    if (l.visible)
      ShowButton(i, l.text.c_str(), item.IsDefined() && l.enabled, item.event);
    else
      HideButton(i);
  }
}

MapButtonRects
GetMapButtonRects(PixelRect q, unsigned _e, unsigned _p, bool show_menu,
                  bool show_quick_menu) noexcept
{
  const int e = std::max(int(_e), 1), p = int(_p);
  const bool empty = q.right <= q.left || q.bottom <= q.top;

  auto square = [&](int y) -> PixelRect {
    if (empty)
      return {q.left, q.top, q.left + e, q.top + e};
    y = std::max(std::min(y, q.bottom - e), q.top);
    int x = q.right - p - e, right;
    if (x < q.left) {
      x = q.left;
      right = x + e;
    } else
      right = std::min(q.right - p, q.right);
    return {x, y, right, y + e};
  };

  MapButtonRects r;
  r.menu = square(q.top + p);
  r.quick_menu = square(p + (show_menu ? r.menu.bottom : q.top));
  r.zoom_in = square(p + (show_quick_menu ? r.quick_menu.bottom
                          : show_menu ? r.menu.bottom : q.top));
  r.zoom_out = square(p + r.zoom_in.bottom);
  return r;
}

MapButton::MapButton(ContainerWindow &parent, const ButtonLook &look,
                     const char *symbol, PixelRect rc, Callback action)
  :Button(parent, rc, WindowStyle{},
          MakeShowMapOverlayButtonRenderer(look, symbol),
          std::move(action))
{
}

static ProgressWindow *global_popup = nullptr;

void
ShowProgressText(const char *text)
{
  UI::SingleWindow *main = InputWindow::GetTopWindow();
  if (main == nullptr)
    return;

  const bool running = program_started;
  if (global_popup == nullptr && running)
    global_popup = new ProgressWindow(*main);

  if (global_popup != nullptr) {
    global_popup->SetMessage(text);
    if (running)
      global_popup->SetValue(0);
    main->Invalidate();
    main->RefreshIfInvalidated();
  }
}

void
DeleteGlobalPopupWindow() noexcept
{
  delete global_popup;
  global_popup = nullptr;
}

void
MoveGlobalPopupWindow(PixelRect rc) noexcept
{
  if (global_popup != nullptr) {
    global_popup->Move(rc);
    global_popup->SetValue(0);
  }
}

ProgressWindow *
GetGlobalPopupWindow() noexcept
{
  return global_popup;
}
