#include "ListControl.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdlib>

using namespace std::chrono_literals;

ListControl::ListControl(const DialogLook &_look) noexcept
  :look(_look), scroll_bar(_look.button),
   item_height(1), font_height(int(_look.text_font.GetHeight()))
{
}

ListControl::ListControl(ContainerWindow &parent, const DialogLook &_look,
                         const PixelRect &rc, const WindowStyle style,
                         unsigned _item_height)
  :ListControl(_look)
{
  Create(parent, rc, style, _item_height);
}

ListControl::~ListControl() noexcept
{
  Destroy();
}

void
ListControl::Create(ContainerWindow &parent, const PixelRect &rc,
                    const WindowStyle style, unsigned _item_height)
{
  item_height = std::max(_item_height, 1u);
  font_height = int(look.text_font.GetHeight());
  PaintWindow::Create(&parent, rc, style);
}

bool
ListControl::HasSmoothScrolling() noexcept
{
  return EnableAnimations();
}

unsigned
ListControl::ComputeItemsVisible() const noexcept
{
  return GetHeight() / item_height;
}

void
ListControl::UpdateScrollBar() noexcept
{
  if (length > items_visible && IsDefined())
    scroll_bar.SetSize(GetSize());
  else
    scroll_bar.Reset();
}

void
ListControl::SetItemHeight(unsigned h) noexcept
{
  item_height = std::max(h, 1u);
  font_height = int(look.text_font.GetHeight());
  items_visible = ComputeItemsVisible();
  UpdateScrollBar();
  Invalidate();
}

void
ListControl::UpdateItemHeight() noexcept
{
  unsigned h = 0;
  if (item_renderer != nullptr)
    h = item_renderer->GetRowHeight();

  if (h != 0) {
    font_height = int(look.text_font.GetHeight());
  } else if (int(look.text_font.GetHeight()) != font_height) {
    font_height = int(look.text_font.GetHeight());
    h = unsigned(font_height) + 2 * Layout::GetTextPadding();
  }

  if (h == 0 || h == item_height)
    return;

  item_height = h;
  items_visible = ComputeItemsVisible();
  UpdateScrollBar();
  Invalidate();
}

void
ListControl::SetLength(unsigned n) noexcept
{
  if (n == length)
    return;

  unsigned c = cursor;
  if (n == 0)
    c = cursor = 0;
  else if (c >= n)
    c = n - 1;

  length = n;
  items_visible = ComputeItemsVisible();

  if (n > items_visible) {
    if (n < items_visible + origin)
      origin = n - items_visible;
    else if (c < origin)
      origin = c;
  } else {
    origin = 0;
    pixel_pan = 0;
  }

  UpdateScrollBar();
  Invalidate();
  SetCursorIndex(c);
}

bool
ListControl::SetCursorIndex(unsigned i) noexcept
{
  if (i >= length)
    return false;
  if (i == cursor)
    return true;

  EnsureVisible(i);
  Invalidate();
  cursor = i;
  Invalidate();

  if (cursor_handler != nullptr)
    cursor_handler->OnCursorMoved(i);
  return true;
}

bool
ListControl::MoveCursor(int delta) noexcept
{
  if (length == 0)
    return false;

  const long long i = std::clamp<long long>((long long)cursor + delta, 0,
                                            (long long)length - 1);
  return SetCursorIndex(unsigned(i));
}

void
ListControl::SetOriginAndPan(unsigned new_origin, int new_pan) noexcept
{
  if (new_origin == origin && new_pan == pixel_pan)
    return;
  origin = new_origin;
  pixel_pan = new_pan;
  Invalidate();
}

void
ListControl::EnsureVisible(unsigned i) noexcept
{
  if (i < origin || (i == origin && pixel_pan != 0)) {
    SetOriginAndPan(i, 0);
    return;
  }

  if (i < origin + items_visible)
    return;

  if (!HasSmoothScrolling()) {
    SetOrigin(int(i - items_visible + 1));
    return;
  }

  const int p = int((i + 1) * item_height) - int(GetHeight());
  const unsigned max_origin = length > items_visible
    ? length - items_visible : 0;
  const unsigned o = std::min(unsigned(std::max(p, 0)) / item_height,
                              max_origin);
  SetOriginAndPan(o, std::max(p, 0) % int(item_height));
}

void
ListControl::SetOrigin(int i) noexcept
{
  if (length <= items_visible)
    return;

  const int max_origin = int(length - items_visible);
  i = std::clamp(i, 0, max_origin);
  if (unsigned(i) == origin)
    return;

  origin = unsigned(i);
  Invalidate();
}

void
ListControl::SetPixelOrigin(int p) noexcept
{
  const int max = int(length * item_height) - int(GetHeight());
  p = std::max(std::min(p, max), 0);

  SetOrigin(p / int(item_height));
  SetPixelPan(HasSmoothScrolling() ? p % int(item_height) : 0);
}

void
ListControl::SetPixelPan(int pan) noexcept
{
  if (pan == pixel_pan)
    return;
  pixel_pan = pan;
  Invalidate();
}

void
ListControl::MoveOrigin(int delta) noexcept
{
  if (HasSmoothScrolling())
    SetPixelOrigin(pixel_pan + (int(origin) + delta) * int(item_height));
  else
    SetOrigin(int(origin) + delta);
}

bool
ListControl::CanActivateItem() const noexcept
{
  if (length == 0 || cursor_handler == nullptr)
    return false;
  return cursor_handler->CanActivateItem(cursor);
}

void
ListControl::ActivateItem() noexcept
{
  if (cursor_handler != nullptr && length > 0)
    cursor_handler->OnActivateItem(cursor);
}

void
ListControl::ActivateItemAt(int x) noexcept
{
  if (cursor_handler != nullptr && length > 0)
    cursor_handler->OnActivateItemAt(cursor, x);
}

void
ListControl::StopKinetic() noexcept
{
  kinetic_timer.Cancel();
}

void
ListControl::OnKineticTimer() noexcept
{
  if (kinetic.IsSteady()) {
    kinetic_timer.Cancel();
    return;
  }
  SetPixelOrigin(kinetic.GetPosition());
}

void
ListControl::EndDrag() noexcept
{
  pending_cursor = -1;
  movement_detected = false;
  if (drag_mode == DragMode::CURSOR)
    Invalidate();
  drag_mode = DragMode::NONE;
  ReleaseCapture();
}

void
ListControl::OnDestroy() noexcept
{
  kinetic_timer.Cancel();
  PaintWindow::OnDestroy();
}

void
ListControl::OnResize(PixelSize new_size)
{
  PaintWindow::OnResize(new_size);
  UpdateItemHeight();
  items_visible = new_size.height / item_height;

  if (length * item_height <= new_size.height) {
    origin = 0;
    pixel_pan = 0;
  }

  if (length > 0)
    EnsureVisible(cursor);

  UpdateScrollBar();
}

bool
ListControl::OnMouseDown(PixelPoint p)
{
  scroll_bar.Cancel();
  EndDrag();
  StopKinetic();

  const bool had_focus = HasFocus();
  if (!had_focus)
    SetFocus();

  if (scroll_bar.IsInSlider(p)) {
    scroll_bar.DragBegin(p.y);
    SetCapture();
    return true;
  }

  if (scroll_bar.IsInside(p)) {
    if (scroll_bar.IsInUpArrow(p.y)) {
      scroll_bar.PressButton(1);
      SetCapture();
    } else if (scroll_bar.IsInDownArrow(p.y)) {
      scroll_bar.PressButton(2);
      SetCapture();
    } else {
      scroll_bar.DragBeginMiddle();
      SetCapture();
      const bool smooth = HasSmoothScrolling();
      if (smooth)
        SetPixelOrigin(int(scroll_bar.DragMove(length * item_height,
                                               GetHeight(), p.y)));
      else
        SetOrigin(int(scroll_bar.DragMove(length, items_visible, p.y)));
    }
    Invalidate();
    return true;
  }

  const int y = p.y + pixel_pan;
  if (y < 0)
    return false;
  const unsigned i = origin + unsigned(y) / item_height;
  if (i >= length)
    return false;

  drag_y_window = p.y;
  drag_y = GetPixelOrigin() + p.y;

  if (activate_on_first_click) {
    SetCursorIndex(i);
    if (CanActivateItem()) {
      drag_mode = DragMode::CURSOR;
      Invalidate();
    } else
      drag_mode = DragMode::SCROLL;
  } else if (had_focus && i == cursor && CanActivateItem()) {
    drag_mode = DragMode::CURSOR;
    Invalidate();
  } else {
    if (touch_mode)
      pending_cursor = int(i);
    else
      SetCursorIndex(i);
    drag_mode = DragMode::SCROLL;
  }

  if (HasSmoothScrolling())
    kinetic.Reset(GetPixelOrigin());

  SetCapture();
  return true;
}

bool
ListControl::OnMouseMove(PixelPoint p, unsigned)
{
  if (scroll_bar.GetPressedButton() != 0) {
    if (scroll_bar.MoveButton(p))
      Invalidate();
    return true;
  }

  if (scroll_bar.IsDragging()) {
    if (HasSmoothScrolling())
      SetPixelOrigin(int(scroll_bar.DragMove(length * item_height,
                                             GetHeight(), p.y)));
    else
      SetOrigin(int(scroll_bar.DragMove(length, items_visible, p.y)));
    return true;
  }

  const int threshold = int(item_height / 5);
  switch (drag_mode) {
  case DragMode::NONE:
    return false;

  case DragMode::CURSOR:
    if (std::abs(p.y - drag_y_window) <= threshold)
      return true;
    drag_mode = DragMode::SCROLL;
    Invalidate();
    [[fallthrough]];

  case DragMode::SCROLL:
    if (std::abs(p.y - drag_y_window) > threshold)
      movement_detected = true;
    SetPixelOrigin(drag_y - p.y);
    if (HasSmoothScrolling())
      kinetic.MouseMove(GetPixelOrigin());
    return true;
  }

  return false;
}

bool
ListControl::OnMouseUp(PixelPoint p)
{
  if (scroll_bar.GetPressedButton() != 0) {
    const unsigned button = scroll_bar.GetPressedButton();
    const bool inside = scroll_bar.IsButtonInside();
    scroll_bar.ReleaseButton();
    ReleaseCapture();
    Invalidate();
    if (inside)
      MoveOrigin(button == 1 ? -1 : 1);
    return true;
  }

  if (scroll_bar.IsDragging()) {
    scroll_bar.DragEnd();
    ReleaseCapture();
    Invalidate();
    return true;
  }

  if (drag_mode == DragMode::NONE)
    return false;

  if (drag_mode == DragMode::CURSOR && p.x >= 0 &&
      p.x <= int(GetWidth()) - int(scroll_bar.GetWidth())) {
    EndDrag();
    ActivateItemAt(p.x);
    return true;
  }

  const bool was_scroll = drag_mode == DragMode::SCROLL;
  const int target = movement_detected ? -1 : pending_cursor;
  const int press_origin = drag_y - drag_y_window;
  EndDrag();

  if (target >= 0) {
    SetPixelOrigin(press_origin);
    SetCursorIndex(unsigned(target));
  } else if (was_scroll && HasSmoothScrolling()) {
    kinetic.MouseUp(GetPixelOrigin());
    kinetic_timer.Schedule(30ms);
  }

  return true;
}

bool
ListControl::OnMouseWheel(PixelPoint, int delta)
{
  scroll_bar.Cancel();
  EndDrag();
  StopKinetic();

  if (delta > 0)
    MoveOrigin(-1);
  else if (delta < 0)
    MoveOrigin(1);
  return true;
}

bool
ListControl::OnKeyCheck(unsigned key_code) const
{
  switch (key_code) {
  case SDLK_RETURN:
    return CanActivateItem();
  case SDLK_DOWN:
    return cursor + 1 < length;
  case SDLK_UP:
    return cursor > 0;
  default:
    return false;
  }
}

bool
ListControl::OnKeyDown(unsigned key_code)
{
  scroll_bar.Cancel();
  StopKinetic();

  switch (key_code) {
  case SDLK_RETURN:
    if (CanActivateItem())
      ActivateItem();
    return true;

  case SDLK_HOME:
    SetCursorIndex(0);
    return true;

  case SDLK_END:
    if (length > 0)
      SetCursorIndex(length - 1);
    return true;

  case SDLK_PAGEUP:
  case SDLK_LEFT:
    MoveCursor(-int(items_visible));
    return true;

  case SDLK_PAGEDOWN:
  case SDLK_RIGHT:
    MoveCursor(int(items_visible));
    return true;

  case SDLK_DOWN:
    if (cursor + 1 >= length)
      return false;
    MoveCursor(1);
    return true;

  case SDLK_UP:
    if (cursor == 0)
      return false;
    MoveCursor(-1);
    return true;

  default:
    return false;
  }
}

void
ListControl::OnCancelMode() noexcept
{
  scroll_bar.Cancel();
  EndDrag();
  StopKinetic();
  PaintWindow::OnCancelMode();
}

void
ListControl::OnSetFocus() noexcept
{
  PaintWindow::OnSetFocus();
  Invalidate();
}

void
ListControl::OnKillFocus() noexcept
{
  PaintWindow::OnKillFocus();
  Invalidate();
}

std::pair<unsigned, unsigned>
ListControl::GetPaintRange() const noexcept
{
  return {origin, std::min(length, origin + items_visible + 2)};
}

std::pair<unsigned, unsigned>
ListControl::GetPaintRange(const PixelRect &rc) const noexcept
{
  const unsigned first = origin +
    unsigned(std::max(pixel_pan + rc.top, 0)) / item_height;
  const unsigned last = origin +
    unsigned(std::max(rc.bottom + pixel_pan + int(item_height) - 1, 0)) /
    item_height;
  return {std::min(first, length), std::min(last, length)};
}

PixelRect
ListItemContentRect(const PixelRect &row, unsigned frame_width) noexcept
{
  const int inset = int(frame_width);
  if (row.GetWidth() <= 2 * inset)
    return row;
  return {row.left + inset, row.top, row.right - inset, row.bottom};
}

void
ListControl::PaintRows(Canvas &canvas, unsigned first, unsigned last) noexcept
{
  const int width = GetItemAreaRight();
  if (item_renderer != nullptr && first < last) {
    canvas.Select(look.text_font);
    ScopedScissor scissor({0, 0, width, int(GetHeight())});

    const bool focused = HasFocus();
    for (unsigned i = first; i < last; ++i) {
      const int top = int(item_height * (i - origin)) - pixel_pan;
      const PixelRect row{0, top, width, top + int(item_height)};

      Color background = look.list.background_color;
      Color text = look.list.text_color;
      if (i == cursor) {
        const auto &c = drag_mode == DragMode::CURSOR
          ? look.list.pressed
          : focused ? look.list.focused : look.list.selected;
        background = c.background_color;
        text = c.text_color;
      }

      canvas.DrawFilledRectangle(row, background);
      canvas.SetTextColor(text);
      canvas.SetBackgroundTransparent();
      item_renderer->OnPaintItem(
        canvas, ListItemContentRect(row, look.focused.border_pen.width), i);

      if (i == cursor && focused) {
        canvas.Select(look.focused.border_pen);
        canvas.SelectHollowBrush();
        canvas.DrawRectangle(row);
      }
    }
  }

  /* the rest below the last row */
  const int bottom = int(item_height * (length - std::min(length, origin))) -
    pixel_pan;
  if (bottom < int(GetHeight()))
    canvas.DrawFilledRectangle({0, std::max(bottom, 0), width,
                                int(GetHeight())},
                               look.list.background_color);

  scroll_bar.Paint(canvas);
}

void
ListControl::OnPaint(Canvas &canvas)
{
  if (scroll_bar.IsDefined()) {
    if (HasSmoothScrolling())
      scroll_bar.SetSlider(length * item_height, GetHeight(),
                           unsigned(GetPixelOrigin()));
    else
      scroll_bar.SetSlider(length, items_visible, origin);
  }

  const auto [first, last] = GetPaintRange();
  PaintRows(canvas, first, last);
}

void
ListControl::OnPaintRegion(Canvas &canvas, const PixelRect &rc)
{
  const auto [first, last] = GetPaintRange(rc);
  PaintRows(canvas, first, last);
}
