#include "CheckBox.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"

std::optional<std::array<PixelPoint, 6>>
GetCheckMark(const PixelRect &rc) noexcept
{
  const int width = rc.GetWidth();
  if (width <= 4)
    return std::nullopt;

  static constexpr PixelPoint mark[] = {
    {-8, -2}, {-3, 6}, {7, -9}, {8, -5}, {-3, 9}, {-9, 2},
  };

  const PixelPoint center{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  std::array<PixelPoint, 6> points;
  for (std::size_t i = 0; i < points.size(); ++i)
    points[i] = {center.x + width * mark[i].x / 24,
                 center.y + width * mark[i].y / 24};
  return points;
}

void
DrawCheckBox(Canvas &canvas, const DialogLook &look, const PixelRect &rc,
             bool checked, bool focused, bool pressed, bool enabled) noexcept
{
  const auto &s = !enabled ? look.check_box.disabled
    : pressed ? look.check_box.pressed
    : focused ? look.check_box.focused
    : look.check_box.normal;

  if (!s.box_brush.IsHollow())
    canvas.DrawFilledRectangle(rc, s.box_brush.color);

  canvas.Select(s.box_pen);
  canvas.DrawOutlineRectangle(rc);

  if (!checked)
    return;

  if (const auto mark = GetCheckMark(rc)) {
    canvas.SelectNullPen();
    canvas.Select(s.check_brush);
    canvas.DrawPolygon(mark->data(), mark->size());
  }
}
