#include "TabWidget.hpp"
#include "Toolkit/Image/MaskedIcon.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

std::vector<PixelRect>
CalculateTabRects(PixelSize size, unsigned n, bool vertical,
                  unsigned margin) noexcept
{
  std::vector<PixelRect> result;
  if (n == 0)
    return result;

  const int W = size.width, E = size.height, m = margin;

  if (vertical) {
    const int s = (E - 1) / int(n);
    for (unsigned i = 0; i < n; ++i)
      result.push_back({0, int(i) * s + 1, W - m, int(i + 1) * s});
    return result;
  }

  const auto row = [&](unsigned first, unsigned k, int top, int h) {
    const int s = (W - 1) / int(k);
    for (unsigned j = 0; j < k; ++j)
      result.push_back({int(j) * s + 1, top, int(j + 1) * s, top + h - 1});
    (void)first;
  };

  if (n < 5) {
    row(0, n, 0, E - m);
  } else {
    const int h = (E - m) / 2;
    const unsigned first = n / 2;
    row(0, first, 0, h);
    row(first, n - first, h, h);
  }

  return result;
}

PixelRect
CalculateTabJoinRect(const std::vector<PixelRect> &tabs, unsigned current,
                     PixelSize size, bool vertical) noexcept
{
  PixelRect rc = tabs[current];
  if (vertical) {
    for (const PixelRect &t : tabs)
      rc.left = std::max(rc.left, t.right);
    rc.right = int(size.width);
  } else {
    for (const PixelRect &t : tabs)
      rc.top = std::max(rc.top, t.bottom);
    rc.bottom = int(size.height);
  }
  return rc;
}

static PixelRect
FitIcon(const PixelRect &area, PixelSize icon) noexcept
{
  const int w = area.GetWidth(), h = area.GetHeight();
  if (w <= 0 || h <= 0 || icon.width == 0 || icon.height == 0)
    return {area.left, area.top, area.left, area.top};

  int height = h;
  int width = int(std::int64_t(height) * icon.width / icon.height);
  if (width > w) {
    width = w;
    height = int(std::int64_t(width) * icon.height / icon.width);
  }
  const int left = (area.left + area.right - width) / 2;
  const int top = (area.top + area.bottom - height) / 2;
  return {left, top, left + width, top + height};
}

TabContentLayout
LayoutTabContent(const PixelRect &rc, PixelSize icon, unsigned padding,
                 unsigned font_height, unsigned caption_width) noexcept
{
  const int p = int(padding), f = int(font_height);
  const PixelRect inner{rc.left + p, rc.top + p, rc.right - p, rc.bottom - p};

  TabContentLayout result;
  result.caption = {inner.left, inner.bottom, inner.left, inner.bottom};

  /* the caption below when it is whole and the icon keeps at least a
     line's height */
  if (caption_width > 0 && f > 0 && int(caption_width) <= inner.GetWidth() &&
      inner.GetHeight() >= 2 * f + p) {
    result.caption = {inner.left, inner.bottom - f, inner.right, inner.bottom};
    result.icon = FitIcon({inner.left, inner.top, inner.right,
                           inner.bottom - f - p}, icon);
  } else
    result.icon = FitIcon(inner, icon);

  return result;
}

static unsigned
TabMargin() noexcept
{
  return 5 * Layout::font_scale / 1024;
}

TabDisplay::TabDisplay(TabHandler &_handler, const DialogLook &_look,
                       bool _vertical) noexcept
  :handler(_handler), look(_look), tab_margin(TabMargin()),
   vertical(_vertical)
{
}

void
TabDisplay::SetCurrentIndex(unsigned i) noexcept
{
  if (i == current)
    return;

  current = i;
  Invalidate();
}

void
TabDisplay::Add(std::string_view caption, const MaskedIcon *icon)
{
  if (tabs.size() >= MAX_TABS) {
    /* callers know the limit: stop with a message also in release builds */
    std::fputs("TabDisplay::Add(): too many tabs\n", stderr);
    std::abort();
  }

  /* cut at a character boundary */
  std::size_t length = std::min<std::size_t>(caption.size(), 31);
  while (length > 0 && length < caption.size() &&
         (static_cast<unsigned char>(caption[length]) & 0xc0) == 0x80)
    --length;

  tabs.push_back({std::string{caption.substr(0, length)}, icon, {}});
  LayoutTabs();
}

void
TabDisplay::UpdateLayout(const PixelRect &rc, bool _vertical)
{
  vertical = _vertical;
  const PixelSize old_size = Window::GetSize();
  Move(rc);
  if (Window::GetSize() == old_size)
    LayoutTabs();
}

unsigned
TabDisplay::GetRecommendedColumnWidth() const noexcept
{
  const unsigned p = Layout::text_padding;
  unsigned result = Layout::min_control_height;
  for (const auto &t : tabs) {
    /* a caption keeps a padding of its own inside the tab, as on a
       button, else it reads as squeezed */
    const unsigned content = t.icon != nullptr
      ? t.icon->GetSize().width
      : look.button.font != nullptr
      ? look.button.font->TextSize(t.caption).width + 2 * p
      : 0;
    result = std::max(result, tab_margin + 2 * p + content);
  }
  return result;
}

unsigned
TabDisplay::GetRecommendedRowHeight() const noexcept
{
  const unsigned p = Layout::text_padding;
  const unsigned font_height = look.button.font != nullptr
    ? look.button.font->GetHeight()
    : 0;
  unsigned result = Layout::min_control_height;
  for (const auto &t : tabs) {
    const unsigned content = t.icon != nullptr
      ? t.icon->GetSize().height
      : font_height;
    result = std::max(result, tab_margin + 2 * p + content);
  }
  if (tabs.size() >= 5)
    result *= 2;
  return result;
}

void
TabDisplay::LayoutTabs() noexcept
{
  const auto rects = CalculateTabRects(Window::GetSize(), tabs.size(), vertical,
                                       tab_margin);
  for (std::size_t i = 0; i < tabs.size(); ++i)
    tabs[i].rc = rects[i];
}

void
TabDisplay::OnResize(PixelSize new_size)
{
  PaintWindow::OnResize(new_size);
  LayoutTabs();
}

int
TabDisplay::FindTab(PixelPoint p) const noexcept
{
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].rc.Contains(p))
      return int(i);
  return -1;
}

void
TabDisplay::OnPaint(Canvas &canvas)
{
  canvas.Clear(look.dark_mode
               ? Color::FromFloats(0, 0, 0, 1)
               : COLOR_BLACK);
  if (look.dark_mode) {
    /* half the background's intensity */
    canvas.Clear(look.background_color.Shadow());
  }

  const unsigned p = Layout::text_padding;
  if (look.button.font != nullptr)
    canvas.Select(*look.button.font);
  canvas.SetBackgroundTransparent();

  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const Tab &t = tabs[i];
    Color background, text;
    if (pressed && !pressed_outside && i == pressed_index) {
      background = look.list.pressed.background_color;
      text = look.list.pressed.text_color;
    } else if (i != current) {
      background = look.list.background_color;
      text = look.list.text_color;
    } else if (HasFocus()) {
      background = look.list.focused.background_color;
      text = look.list.focused.text_color;
    } else {
      background = look.list.selected.background_color;
      text = look.list.selected.text_color;
    }

    canvas.DrawFilledRectangle(t.rc, background);
    canvas.SetTextColor(text);

    const int room = int(t.rc.right - t.rc.left) - 2 * int(p);
    if (t.icon != nullptr) {
      const unsigned font_height = look.button.font != nullptr
        ? look.button.font->GetHeight() : 0;
      const unsigned caption_width = look.button.font != nullptr
        ? canvas.CalcTextSize(t.caption).width : 0;
      const TabContentLayout l =
        LayoutTabContent(t.rc, t.icon->GetSize(), p, font_height,
                         caption_width);
      const unsigned height = unsigned(l.icon.GetHeight());
      if (height > 0) {
        /* DrawScaled() takes the hot spot, scaled */
        const PixelPoint origin = t.icon->GetOrigin();
        const std::int64_t own = t.icon->GetSize().height;
        const PixelPoint hot{int(origin.x * std::int64_t(height) / own),
                             int(origin.y * std::int64_t(height) / own)};
        t.icon->DrawScaled(canvas, PixelPoint{l.icon.left, l.icon.top} + hot,
                           height);
      }
      if (!(l.caption.right <= l.caption.left))
        canvas.DrawText({(l.caption.left + l.caption.right -
                          int(caption_width)) / 2, l.caption.top},
                        t.caption);
      continue;
    }

    const PixelSize size = canvas.CalcTextSize(t.caption);
    const int x = int(size.width) <= room
      ? (t.rc.left + t.rc.right - int(size.width)) / 2
      : t.rc.left + int(p);
    const int y = (t.rc.top + t.rc.bottom - int(size.height)) / 2;
    canvas.DrawClippedText({x, y},
                           {unsigned(std::max(room, 0)), size.height},
                           t.caption);
  }

  if (current < tabs.size()) {
    /* join the current tab to the pages */
    std::vector<PixelRect> rects;
    rects.reserve(tabs.size());
    for (const Tab &t : tabs)
      rects.push_back(t.rc);
    canvas.DrawFilledRectangle(CalculateTabJoinRect(rects, current,
                                                     Window::GetSize(),
                                                     vertical),
                               look.list.focused.background_color);
  }
}

bool
TabDisplay::OnMouseDown(PixelPoint p)
{
  const int i = FindTab(p);
  if (i < 0)
    return false;

  SetFocus();
  pressed = true;
  pressed_outside = false;
  pressed_index = unsigned(i);
  SetCapture();
  Invalidate();
  return true;
}

bool
TabDisplay::OnMouseMove(PixelPoint p, unsigned)
{
  if (!pressed)
    return false;

  const bool outside = !tabs[pressed_index].rc.Contains(p);
  if (outside != pressed_outside) {
    pressed_outside = outside;
    Invalidate();
  }
  return true;
}

void
TabDisplay::EndPress() noexcept
{
  pressed = false;
  ReleaseCapture();
  Invalidate();
}

bool
TabDisplay::OnMouseUp(PixelPoint p)
{
  if (!pressed)
    return false;

  EndPress();
  if (tabs[pressed_index].rc.Contains(p))
    handler.ClickPage(pressed_index);
  return true;
}

void
TabDisplay::OnCancelMode() noexcept
{
  PaintWindow::OnCancelMode();
  if (pressed)
    EndPress();
}

bool
TabDisplay::OnKeyCheck(unsigned key_code) const
{
  switch (key_code) {
  case SDLK_LEFT:
    return current > 0;
  case SDLK_RIGHT:
    return current + 1 < tabs.size();
  case SDLK_RETURN:
  case SDLK_SELECT:
  case SDLK_STOP:
  case SDLK_AGAIN:
  case SDLK_UNDO:
    return true;
  default:
    return false;
  }
}

bool
TabDisplay::OnKeyDown(unsigned key_code)
{
  unsigned direct;
  switch (key_code) {
  case SDLK_RETURN:
    handler.ClickPage(current);
    return true;
  case SDLK_RIGHT:
    handler.NextPage();
    return true;
  case SDLK_LEFT:
    handler.PreviousPage();
    return true;
  case SDLK_SELECT: direct = 0; break;
  case SDLK_STOP: direct = 1; break;
  case SDLK_AGAIN: direct = 2; break;
  case SDLK_UNDO: direct = 3; break;
  default:
    return false;
  }

  if (direct < tabs.size())
    handler.ClickPage(direct);
  return true;
}

void
TabDisplay::OnSetFocus() noexcept
{
  PaintWindow::OnSetFocus();
  Invalidate();
}

void
TabDisplay::OnKillFocus() noexcept
{
  PaintWindow::OnKillFocus();
  Invalidate();
}

TabWidget::TabWidget(Orientation _orientation,
                     std::unique_ptr<Widget> _extra)
  :orientation(_orientation),
   /* tabs may be added before the window exists */
   display(std::make_unique<TabDisplay>(*this, UIGlobals::GetDialogLook(),
                                        _orientation == Orientation::VERTICAL)),
   extra(std::move(_extra))
{
}

TabWidget::~TabWidget() noexcept
{
  display.reset();
  extra.reset();
}

void
TabWidget::AddTab(std::unique_ptr<Widget> page, std::string_view caption,
                  const MaskedIcon *icon)
{
  display->Add(caption, icon);
  Add(std::move(page));
}

bool
TabWidget::ClickPage(unsigned i) noexcept
{
  const unsigned old = GetCurrentIndex();
  if (!SetCurrent(i, true))
    return false;
  if (GetCurrentIndex() != old)
    GetCurrentWidget().SetFocus();
  return true;
}

bool
TabWidget::NextPage() noexcept
{
  return Next(true);
}

bool
TabWidget::PreviousPage() noexcept
{
  return Previous(true);
}

bool
TabWidget::IsVertical(const PixelRect &rc) const noexcept
{
  return orientation == Orientation::VERTICAL ||
    (orientation == Orientation::AUTO &&
     rc.bottom - rc.top < rc.right - rc.left);
}

TabWidget::Layout
TabWidget::CalculateLayout(const PixelRect &rc) const noexcept
{
  Layout l{};

  if (IsVertical(rc)) {
    unsigned w = display->GetRecommendedColumnWidth();
    if (extra != nullptr)
      w = std::max(w, extra->GetMinimumSize().width);
    const int right = rc.left + int(w);
    l.display = {rc.left, rc.top, right, rc.bottom};
    l.pager = {right, rc.top, std::max(right + 1, rc.right), rc.bottom};
    if (extra != nullptr) {
      const unsigned h = std::min(extra->GetMaximumSize().height,
                                  unsigned(rc.bottom - rc.top) / 2);
      l.extra = {rc.left, rc.top, right, rc.top + int(h)};
      l.display.top = l.extra.bottom;
      l.display.bottom = std::max(l.display.bottom, l.display.top + 1);
    }
  } else {
    unsigned h = display->GetRecommendedRowHeight();
    if (extra != nullptr)
      h = std::max(h, extra->GetMinimumSize().height);
    const int bottom = rc.top + int(h);
    l.display = {rc.left, rc.top, rc.right, bottom};
    l.pager = {rc.left, bottom, rc.right, std::max(bottom + 1, rc.bottom)};
    if (extra != nullptr) {
      const unsigned w = std::min(extra->GetMaximumSize().width,
                                  unsigned(rc.right - rc.left) / 3);
      l.extra = {rc.right - int(w), rc.top, rc.right, bottom};
      l.display.right = l.extra.left;
    }
  }

  return l;
}

PixelSize
TabWidget::GetMinimumSize() const noexcept
{
  PixelSize s = PagerWidget::GetMinimumSize();
  if (display->IsVertical())
    s.width += display->GetRecommendedColumnWidth();
  else
    s.height += display->GetRecommendedRowHeight();
  return s;
}

PixelSize
TabWidget::GetMaximumSize() const noexcept
{
  PixelSize s = PagerWidget::GetMaximumSize();
  if (display->IsVertical())
    s.width += display->GetRecommendedColumnWidth();
  else
    s.height += display->GetRecommendedRowHeight();
  return s;
}

void
TabWidget::Initialise(ContainerWindow &parent, const PixelRect &rc)
{
  display->Create(&parent, rc, [] {
    WindowStyle style;
    style.Hide();
    return style;
  }());
  display->UpdateLayout(rc, IsVertical(rc));

  if (extra != nullptr)
    extra->Initialise(parent, rc);
  PagerWidget::Initialise(parent, rc);
}

void
TabWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  const Layout l = CalculateLayout(rc);
  display->UpdateLayout(l.display, IsVertical(rc));
  PagerWidget::Prepare(parent, l.pager);
  extra_position = l.extra;
  if (extra != nullptr)
    extra->Prepare(parent, ExtraRect(l));
}

void
TabWidget::Unprepare() noexcept
{
  if (extra != nullptr)
    extra->Unprepare();
  PagerWidget::Unprepare();
}

void
TabWidget::Show(const PixelRect &rc)
{
  const Layout l = CalculateLayout(rc);
  display->UpdateLayout(l.display, IsVertical(rc));
  display->Show();
  PagerWidget::Show(l.pager);
  extra_position = l.extra;
  if (extra != nullptr)
    extra->Show(ExtraRect(l));
}

void
TabWidget::Hide() noexcept
{
  PagerWidget::Hide();
  if (extra != nullptr)
    extra->Hide();
  display->Hide();
}

void
TabWidget::Move(const PixelRect &rc)
{
  const Layout l = CalculateLayout(rc);
  display->UpdateLayout(l.display, IsVertical(rc));
  PagerWidget::Move(l.pager);
  extra_position = l.extra;
  if (extra != nullptr)
    extra->Move(ExtraRect(l));
}

void
TabWidget::ExpandExtra()
{
  if (extra_expanded)
    return;

  extra_expanded = true;
  if (extra != nullptr)
    extra->Move(GetPosition());
}

void
TabWidget::CollapseExtra()
{
  if (!extra_expanded)
    return;

  extra_expanded = false;
  if (extra != nullptr)
    extra->Move(extra_position);
}

bool
TabWidget::SetFocus() noexcept
{
  if (!PagerWidget::SetFocus())
    display->SetFocus();
  return true;
}

bool
TabWidget::HasFocus() const noexcept
{
  return PagerWidget::HasFocus() || display->HasFocus();
}

bool
TabWidget::KeyPress(unsigned key_code) noexcept
{
  return PagerWidget::KeyPress(key_code);
}

void
TabWidget::OnPageFlipped() noexcept
{
  display->SetCurrentIndex(GetCurrentIndex());
  PagerWidget::OnPageFlipped();
}
