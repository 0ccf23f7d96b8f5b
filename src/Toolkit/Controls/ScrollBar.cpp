#include "ScrollBar.hpp"
#include "ButtonFrameRenderer.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>

void
ScrollBar::SetSize(PixelSize size) noexcept
{
  const int width = int(std::min(Layout::control_height, size.width));
  rc = {int(size.width) - width, 0, int(size.width), int(size.height)};
  rc_slider = {rc.left, rc.top + width, rc.right, rc.top + width};
}

int
ScrollBar::GetTrackHeight() const noexcept
{
  return std::max(0, (rc.bottom - rc.top) - 2 * int(GetWidth()) - 1);
}

void
ScrollBar::SetSlider(unsigned size, unsigned view, unsigned origin) noexcept
{
  const int width = int(GetWidth());
  const int track = GetTrackHeight();

  int height = size == 0 ? track : int((unsigned long long)view * track / size);
  height = std::min(std::max(height, width), track);

  int top = rc.top + width;
  if (size > view)
    top += int((long long)origin * (track - height) / (long long)(size - view));

  rc_slider = {rc.left, top, rc.right,
               std::min(top + height, rc.top + width + track)};
}

unsigned
ScrollBar::DragMove(unsigned size, unsigned view, int y) const noexcept
{
  if (size <= view)
    return 0;

  const int wanted = y - drag_offset - rc.top - int(GetWidth());
  const int range = std::max(1, GetTrackHeight() -
                             (rc_slider.bottom - rc_slider.top));
  const long long origin = (long long)wanted * (size - view) / range;
  return unsigned(std::clamp<long long>(origin, 0, size - view));
}

bool
ScrollBar::MoveButton(PixelPoint p) noexcept
{
  if (button == 0)
    return false;

  const bool inside = IsInside(p) &&
    (button == 1 ? IsInUpArrow(p.y) : IsInDownArrow(p.y));
  if (inside == button_inside)
    return false;
  button_inside = inside;
  return true;
}

static void
DrawArrow(Canvas &canvas, const PixelRect &r, bool up) noexcept
{
  const int w = r.right - r.left;
  const int inset = w < 16 ? 4 : w / 4;
  const int left = r.left + inset, right = r.right - inset;
  const int top = r.top + inset, bottom = r.bottom - inset;
  const int middle = (left + right) / 2;
  PixelPoint points[3];
  if (up) {
    points[0] = {middle, top};
    points[1] = {left, bottom};
    points[2] = {right, bottom};
  } else {
    points[0] = {left, top};
    points[1] = {right, top};
    points[2] = {middle, bottom};
  }
  canvas.DrawPolygon(points, 3);
}

void
ScrollBar::Paint(Canvas &canvas) const noexcept
{
  if (!IsDefined())
    return;

  const int width = int(GetWidth());
  const ButtonFrameRenderer frame(look);

  canvas.SelectBlackPen();
  canvas.SelectHollowBrush();
  canvas.DrawRectangle(rc);

  const PixelRect up{rc.left, rc.top, rc.right, rc.top + width};
  const PixelRect down{rc.left, rc.bottom - width, rc.right, rc.bottom};
  frame.DrawButton(canvas, up, button == 1 && button_inside
                   ? ButtonState::PRESSED : ButtonState::ENABLED);
  frame.DrawButton(canvas, down, button == 2 && button_inside
                   ? ButtonState::PRESSED : ButtonState::ENABLED);

  canvas.SelectNullPen();
  canvas.Select(Brush(COLOR_BLACK));
  DrawArrow(canvas, up, true);
  DrawArrow(canvas, down, false);

  const int track_top = rc.top + width;
  const int track_bottom = rc.bottom - width;
  const Color grey(128, 128, 128);
  if (rc_slider.top > track_top)
    canvas.DrawFilledRectangle({rc.left, track_top, rc.right, rc_slider.top},
                               grey);
  if (rc_slider.bottom < track_bottom)
    canvas.DrawFilledRectangle({rc.left, rc_slider.bottom, rc.right,
                                track_bottom}, grey);

  if (rc_slider.bottom - rc_slider.top > 4)
    frame.DrawButton(canvas, rc_slider,
                     dragging ? ButtonState::PRESSED : ButtonState::ENABLED);
}
