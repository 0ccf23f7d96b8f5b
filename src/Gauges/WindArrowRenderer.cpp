#include "WindArrowRenderer.hpp"
#include "Toolkit/Canvas/ArcGeometry.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/WindArrowLook.hpp"
#include "Foundation/Geo/Angle.hpp"

#include <algorithm>

void
DrawWindArrow(Canvas &canvas, const WindArrowLook &look, PixelPoint centre,
              Angle angle, int width, int length, int tail_length,
              WindArrowStyle style, int offset, int scale) noexcept
{
  if (style == WindArrowStyle::NO_ARROW)
    return;

  const int t = tail_length, f = offset;
  PixelPoint arrow[] = {
    {0, t - f},
    {-width, -f - t - length},
    {0, t - f - length},
    {width, -f - t - length},
  };
  ArcGeometry::RotateScaleShiftPoints(arrow, std::size(arrow), centre, angle, scale);

  /* the brushes are translucent */
  OpenGL::EnableAlphaBlend();
  canvas.Select(look.arrow_pen);
  canvas.Select(look.arrow_brush);
  canvas.DrawPolygon(arrow, std::size(arrow));
  glDisable(GL_BLEND);

  if (style == WindArrowStyle::FULL_ARROW) {
    PixelPoint tail[] = {
      {0, t - f},
      {0, -f - t - 3 * std::min(length, 20)},
    };
    ArcGeometry::RotateScaleShiftPoints(tail, std::size(tail), centre, angle, scale);
    canvas.Select(look.tail_pen);
    canvas.DrawLine(tail[0], tail[1]);
  }
}
