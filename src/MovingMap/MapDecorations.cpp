#include "MovingMap/MapDecorations.hpp"
#include "MovingMap/Projection/WindowProjection.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Units/Units.hpp"
#include "Gauges/TextInBox.hpp"
#include "Toolkit/Canvas/ArcGeometry.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Look/MapLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

static int
S(int n) noexcept
{
  return (n * int(Layout::scale_1024)) >> 10;
}

std::span<const double>
DistanceRingRadii(Unit unit, double m) noexcept
{
  static constexpr double mile[5][6] = {
    {1609.344, 3218.688, 4828.032, 8046.72},
    {3218.688, 6437.376, 9656.064, 12874.752, 16093.44, 24140.16},
    {8046.72, 16093.44, 24140.16, 32186.88, 40233.6, 48280.32},
    {16093.44, 32186.88, 48280.32, 64373.76, 80467.2, 120700.8},
    {80467.2, 160934.4},
  };
  static constexpr unsigned mile_n[5] = {4, 6, 6, 6, 2};
  static constexpr double nautical[5][6] = {
    {1852, 3704, 5556, 7408},
    {3704, 7408, 11112, 14816, 18520, 22224},
    {9260, 18520, 27780, 37040, 46300},
    {18520, 37040, 55560, 74080, 92600, 138900},
    {92600, 185200},
  };
  static constexpr unsigned nautical_n[5] = {4, 6, 5, 6, 2};
  static constexpr double metric[5][11] = {
    {1000, 2000, 3000, 4000, 5000, 7500, 10000},
    {2500, 5000, 7500, 10000, 15000, 20000, 25000, 30000, 40000, 50000,
     100000},
    {5000, 10000, 15000, 20000, 25000, 30000, 40000, 50000, 100000},
    {10000, 20000, 30000, 40000, 50000, 75000, 100000},
    {50000, 100000},
  };
  static constexpr unsigned metric_n[5] = {7, 11, 9, 7, 2};

  const unsigned row = m <= 1000 ? 0 : m <= 3125 ? 1 : m <= 6250 ? 2
    : m <= 18750 ? 3 : 4;
  switch (unit) {
  case Unit::STATUTE_MILES:
    return {mile[row], mile_n[row]};
  case Unit::NAUTICAL_MILES:
    return {nautical[row], nautical_n[row]};
  default:
    return {metric[row], metric_n[row]};
  }
}

int
DistanceRingPrecision(double value) noexcept
{
  return std::fabs(value - std::round(value)) <= 0.01 ? 0 : 1;
}

unsigned
DrawDistanceRings(Canvas &canvas, const WindowProjection &projection,
                  PixelPoint aircraft, const MapLook &look) noexcept
{
  const Unit unit = Units::GetUserDistanceUnit();
  const PixelRect screen = projection.GetScreenRect();

  canvas.Select(look.grey_pen);
  canvas.SelectHollowBrush();
  canvas.Select(look.overlay_font);

  unsigned drawn = 0;
  for (const double r : DistanceRingRadii(unit, projection.GetMapScale())) {
    const int radius = int(projection.GetScale() * r + 0.5);
    if (radius < S(20))
      continue;
    canvas.DrawCircle(aircraft, unsigned(radius));
    ++drawn;

    char label[32];
    FormatUserDistance(r, label, true,
                       DistanceRingPrecision(Units::ToUserDistance(r)));
    const PixelSize size = canvas.CalcTextSize(label);
    const PixelPoint p{aircraft.x - int(size.width) / 2,
                       aircraft.y - radius - int(size.height) / 2};
    if (p.x >= screen.left && p.y >= screen.top &&
        p.x + int(size.width) <= screen.right &&
        p.y + int(size.height) <= screen.bottom)
      DrawOutlinedText(canvas, label, p, false);
  }
  return drawn;
}

bool
ShowsTrackLine(unsigned mode, bool circling, Angle track,
               Angle heading) noexcept
{
  if (mode == 0 || circling)
    return false;
  if (mode == 2 &&
      (track - heading).AsDelta().AbsoluteRadians() < 0.08726646259971647)
    return false;
  return true;
}

PixelPoint
TrackLineEnd(PixelPoint aircraft, Angle direction) noexcept
{
  const double length = S(400);
  return {aircraft.x + int(std::lround(length * direction.sin())),
          aircraft.y - int(std::lround(length * direction.cos()))};
}

void
DrawCompass(Canvas &canvas, const MapLook &look, const PixelRect &map_rect,
            int right_inset, Angle screen_angle) noexcept
{
  PixelRect rc = map_rect;
  const int pad = Layout::text_padding;
  if (rc.right - rc.left > 2 * pad && rc.bottom - rc.top > 2 * pad)
    rc = {rc.left + pad, rc.top + pad, rc.right - pad, rc.bottom - pad};
  rc.right -= std::min(right_inset, rc.right - rc.left);
  const PixelPoint centre{rc.right - S(19), rc.top + S(19)};

  PixelPoint outline[4] = {{0, -13}, {-6, 10}, {0, 4}, {6, 10}};
  PixelPoint half[3] = {{0, -13}, {6, 10}, {0, 4}};
  const int scale = int(Layout::scale_1024 * 100 / 1024);
  ArcGeometry::RotateScaleShiftPoints(outline, 4, centre, -screen_angle, scale);
  ArcGeometry::RotateScaleShiftPoints(half, 3, centre, -screen_angle, scale);

  OpenGL::EnableAlphaBlend();
  canvas.Select(look.compass_pen);
  canvas.Select(look.compass_brush);
  canvas.DrawPolygon(outline, 4);
  canvas.Select(look.compass_triangle_pen);
  canvas.Select(look.compass_triangle_brush);
  canvas.DrawPolygon(half, 3);
  glDisable(GL_BLEND);
}
