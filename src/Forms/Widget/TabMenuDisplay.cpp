#include "TabMenuDisplay.hpp"
#include "PagerWidget.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

TabMenuDisplay::TabMenuDisplay(PagerWidget &_pager,
                               const DialogLook &_look) noexcept
  :pager(_pager), look(_look)
{
}

static void
Stop(const char *message) noexcept
{
  /* callers know the limits: stop with a message also in release builds */
  std::fputs(message, stderr);
  std::abort();
}

void
TabMenuDisplay::InitMenu(const TabMenuGroup *list, unsigned count)
{
  for (unsigned g = 0; g < count; ++g) {
    const unsigned first = pages.size();

    for (const TabMenuPage *p = list[g].pages; p->load != nullptr; ++p) {
      if (p->is_visible != nullptr && !p->is_visible())
        continue;

      if (pages.size() >= MAX_PAGES)
        Stop("TabMenuDisplay: too many pages\n");

      pages.push_back({unsigned(groups.size()),
                       TranslateText(p->menu_caption), {}});
      pager.Add(std::make_unique<VScrollWidget>(look, p->load(), false));
    }

    if (pages.size() > first) {
      if (groups.size() >= MAX_GROUPS)
        Stop("TabMenuDisplay: too many groups\n");
      groups.push_back({TranslateText(list[g].caption), {}, first,
                        unsigned(pages.size()) - 1});
      /* the pages were numbered before the group was known */
      for (unsigned i = first; i < pages.size(); ++i)
        pages[i].group = groups.size() - 1;
    }
  }

  LayoutItems();
}

void
TabMenuDisplay::SetCursor(unsigned i) noexcept
{
  if (pages.empty())
    return;

  i = std::min(i, unsigned(pages.size()) - 1);
  if (i != cursor) {
    cursor = i;
    Invalidate();
  }
}

std::optional<std::string>
TabMenuDisplay::GetCaption() const
{
  const unsigned n = pager.GetCurrentIndex();
  if (n == 0 || n > pages.size())
    return std::nullopt;

  const PageItem &page = pages[n - 1];
  return groups[page.group].caption + " > " + page.caption;
}

unsigned
TabMenuDisplay::CursorGroup() const noexcept
{
  return cursor < pages.size() ? pages[cursor].group : NONE;
}

void
TabMenuDisplay::LayoutItems() noexcept
{
  const int W = GetWidth(), E = GetHeight();
  const int u = std::max(1u, Layout::scale_1024 / 1024);
  const int c = 2 * u;

  int rows = std::max<int>(1, groups.size());
  for (const auto &g : groups)
    rows = std::max(rows, int(g.last_page - g.first_page + 1));

  int g_height = E - ((rows + 1) * u + 2 * c);
  if (g_height <= 0)
    g_height = E;
  const int e = std::min(int(Layout::min_control_height), g_height / rows);
  const int pitch = u + e;
  const int h = (W - 2 * u) / 2;

  for (unsigned j = 0; j < groups.size(); ++j) {
    GroupItem &group = groups[j];
    const int top = u + int(j) * pitch;
    group.rc = {0, top, h, top + e};

    const int n = group.last_page - group.first_page + 1;
    int y = c + u + int(j) * pitch;
    const int end = y + (n - 1) * pitch + e;
    if (end > E)
      y -= end - (E - c);

    for (unsigned k = group.first_page; k <= group.last_page; ++k) {
      pages[k].rc = {u + h, y, u + 2 * h, y + e};
      y += pitch;
    }
  }
}

void
TabMenuDisplay::OnResize(PixelSize new_size)
{
  PaintWindow::OnResize(new_size);
  LayoutItems();
}

std::pair<unsigned, unsigned>
TabMenuDisplay::HitTest(PixelPoint p) const noexcept
{
  for (unsigned j = 0; j < groups.size(); ++j)
    if (groups[j].rc.Contains(p))
      return {GROUP_ITEM, j};

  const unsigned g = CursorGroup();
  if (g != NONE)
    for (unsigned k = groups[g].first_page; k <= groups[g].last_page; ++k)
      if (pages[k].rc.Contains(p))
        return {k - groups[g].first_page, g};

  return {NONE, NONE};
}

const PixelRect &
TabMenuDisplay::ItemRect(unsigned page, unsigned group) const noexcept
{
  return page == GROUP_ITEM
    ? groups[group].rc
    : pages[groups[group].first_page + page].rc;
}

void
TabMenuDisplay::OpenPage(unsigned page)
{
  pager.SetCurrent(page + 1, true);
}

bool
TabMenuDisplay::OnMouseDown(PixelPoint p)
{
  const auto [page, group] = HitTest(p);
  if (group == NONE)
    return false;

  pressed_page = page;
  pressed_group = group;
  pressed = true;
  pressed_outside = false;
  SetCapture();
  Invalidate();
  return true;
}

bool
TabMenuDisplay::OnMouseMove(PixelPoint p, unsigned)
{
  if (!pressed)
    return false;

  const bool outside = !ItemRect(pressed_page, pressed_group).Contains(p);
  if (outside != pressed_outside) {
    pressed_outside = outside;
    Invalidate();
  }
  return true;
}

bool
TabMenuDisplay::OnMouseUp(PixelPoint p)
{
  if (!pressed)
    return false;

  const unsigned page = pressed_page, group = pressed_group;
  pressed = false;
  pressed_page = pressed_group = NONE;
  ReleaseCapture();
  Invalidate();

  if (!ItemRect(page, group).Contains(p))
    return true;

  if (page == GROUP_ITEM)
    SetCursor(groups[group].first_page);
  else
    OpenPage(groups[group].first_page + page);
  return true;
}

void
TabMenuDisplay::OnCancelMode() noexcept
{
  PaintWindow::OnCancelMode();
  if (pressed) {
    pressed = false;
    pressed_page = pressed_group = NONE;
    Invalidate();
  }
}

bool
TabMenuDisplay::OnKeyCheck(unsigned key_code) const
{
  switch (key_code) {
  case SDLK_RETURN:
  case SDLK_LEFT:
  case SDLK_RIGHT:
    return true;
  case SDLK_DOWN:
    return cursor + 1 < pages.size();
  case SDLK_UP:
    return cursor > 0;
  default:
    return false;
  }
}

bool
TabMenuDisplay::OnKeyDown(unsigned key_code)
{
  switch (key_code) {
  case SDLK_RETURN:
    if (!pages.empty())
      OpenPage(cursor);
    return true;
  case SDLK_RIGHT:
  case SDLK_DOWN:
    if (cursor + 1 < pages.size())
      SetCursor(cursor + 1);
    return true;
  case SDLK_LEFT:
  case SDLK_UP:
    if (cursor > 0)
      SetCursor(cursor - 1);
    return true;
  default:
    return false;
  }
}

void
TabMenuDisplay::OnPaint(Canvas &canvas)
{
  canvas.Clear(look.background_color);
  if (groups.empty())
    return;

  const int u = std::max(1u, Layout::scale_1024 / 1024);
  PixelRect frame = groups.front().rc;
  frame.bottom = groups.back().rc.bottom;
  frame.left -= u;
  frame.top -= u;
  frame.right += u;
  frame.bottom += u;
  canvas.DrawFilledRectangle(frame, look.dark_mode
                             ? look.background_color.Shadow()
                             : COLOR_BLACK);

  if (look.text_font.IsDefined())
    canvas.Select(look.text_font);
  canvas.SetBackgroundTransparent();

  const auto draw = [&](const PixelRect &rc, const std::string &caption,
                        bool is_pressed, bool is_current) {
    Color background = look.list.background_color;
    Color text = look.list.text_color;
    if (is_pressed) {
      background = look.list.pressed.background_color;
      text = look.list.pressed.text_color;
    } else if (is_current) {
      background = look.list.selected.background_color;
      text = look.list.selected.text_color;
    }
    canvas.DrawFilledRectangle(rc, background);
    canvas.SetTextColor(text);
    const int p = Layout::text_padding;
    canvas.DrawClippedText({rc.left + p,
                            (rc.top + rc.bottom -
                             int(canvas.CalcTextSize(caption).height)) / 2},
                           {unsigned(std::max(0, rc.right - rc.left - 2 * p)),
                            unsigned(rc.bottom - rc.top)},
                           caption);
  };

  const unsigned current_group = CursorGroup();
  for (unsigned j = 0; j < groups.size(); ++j)
    draw(groups[j].rc, groups[j].caption,
         pressed && !pressed_outside && pressed_page == GROUP_ITEM &&
         pressed_group == j,
         j == current_group);

  if (current_group != NONE) {
    const GroupItem &g = groups[current_group];
    for (unsigned k = g.first_page; k <= g.last_page; ++k)
      draw(pages[k].rc, pages[k].caption,
           pressed && !pressed_outside && pressed_group == current_group &&
           pressed_page == k - g.first_page,
           k == cursor);
  }
}
