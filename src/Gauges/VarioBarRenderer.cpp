#include "Gauges/VarioBarRenderer.hpp"
#include "Gauges/TextInBox.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/VarioBarLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <GLES2/gl2.h>

#include <algorithm>

static int
S(int n) noexcept
{
  return (n * int(Layout::scale_1024)) >> 10;
}

double
VarioBarValue(const MoreData &basic) noexcept
{
  return basic.filtered_brutto_vario_available
    ? basic.filtered_brutto_vario
    : basic.brutto_vario;
}

std::optional<VarioBarShape>
ComputeVarioBar(const PixelRect &rc, double V, double A, double m,
                unsigned text_height) noexcept
{
  const int height = rc.bottom - rc.top;
  /* no room: the scale would divide by zero */
  if (height <= 0)
    return std::nullopt;

  const int L = rc.left;
  const int M = (rc.top + rc.bottom) / 2;
  const unsigned coarse = (unsigned(70 / height) * Layout::scale_1024) >> 10;
  const double k = coarse == 0 ? 0.15 : double(coarse);
  const int h = text_height;

  VarioBarShape s;
  s.vc = std::clamp(V, -5., 5.);
  s.ac = std::clamp(A, -5., 5.);
  s.mc = std::min(m, 5.);
  s.dv = S(int(s.vc / k));
  s.da = S(int(s.ac / k));
  s.dm = S(int(s.mc / k));

  const bool vp = s.vc > 0, ap = s.ac > 0;
  const int oV = vp ? -1 : h + 2, tV = vp ? -S(9) : S(9),
            eV = vp ? -S(4) : S(4);
  const int oA = ap ? -1 : h + 2, tA = ap ? -S(9) : S(9),
            eA = ap ? -S(4) : S(4);
  const int oM = s.mc > 0 ? -1 : h + 2;

  s.bar = {{{L, M + oV - s.dv}, {L + S(9), M + oV + tV - s.dv},
            {L + S(18), M + oV - s.dv}, {L + S(18), M + oV},
            {L + S(9), M + oV}, {L, M + oV}}};
  s.average_bar = {{{L, M + oA - s.da}, {L + S(9), M + oA + tA - s.da},
                    {L + S(9), M + oA}, {L, M + oA}}};

  static constexpr PixelPoint marker[6] = {{0, 0}, {9, -9}, {18, 0},
                                           {18, -2}, {9, -11}, {0, -2}};
  static constexpr PixelPoint chevron[6] = {{0, 0}, {9, 9}, {18, 0},
                                            {18, 6}, {9, 15}, {0, 6}};
  static constexpr PixelPoint half_chevron[4] = {{0, 0}, {9, 9}, {9, 15},
                                                 {0, 6}};
  const int ym = M + oM - s.dm;
  const int yv = M - s.dv + oV + eV, ya = M - s.da + oA + eA;
  for (unsigned i = 0; i < 6; ++i) {
    s.mc_marker[i] = {L + S(marker[i].x), ym + S(marker[i].y)};
    s.chevron[i] = {L + S(chevron[i].x),
                    yv + (vp ? -S(chevron[i].y) : S(chevron[i].y))};
  }
  for (unsigned i = 0; i < 4; ++i)
    s.half_chevron[i] = {L + S(half_chevron[i].x),
                         ya + (ap ? -S(half_chevron[i].y)
                                  : S(half_chevron[i].y))};

  s.show_chevron = s.vc <= -5 || s.vc >= 5;
  s.show_half_chevron = s.ac <= -5 || s.ac >= 5;
  return s;
}

void
VarioBarRenderer::Draw(Canvas &canvas, const PixelRect &rc,
                       const MoreData &basic, const DerivedInfo &calculated,
                       const GlidePolar &glide_polar) const noexcept
{
  const double V = VarioBarValue(basic);

  char text[32];
  FormatUserVerticalSpeed(V, text, false, true);
  if (look.font != nullptr)
    canvas.Select(*look.font);
  const PixelSize text_size = canvas.CalcTextSize(text);

  const auto shape = ComputeVarioBar(rc, V, calculated.average,
                                     glide_polar.GetMC(), text_size.height);
  if (!shape)
    return;

  OpenGL::EnableAlphaBlend();

  const bool vp = shape->vc > 0, ap = shape->ac > 0;
  canvas.Select(vp ? look.pen_positive : look.pen_negative);
  canvas.Select(vp ? look.brush_positive : look.brush_negative);
  canvas.DrawPolygon(shape->bar.data(), shape->bar.size());
  if (shape->show_chevron)
    canvas.DrawPolygon(shape->chevron.data(), shape->chevron.size());

  canvas.Select(ap ? look.pen_positive : look.pen_negative);
  canvas.Select(ap ? look.brush_positive_light : look.brush_negative_light);
  canvas.DrawPolygon(shape->average_bar.data(), shape->average_bar.size());
  if (shape->show_half_chevron)
    canvas.DrawPolygon(shape->half_chevron.data(),
                       shape->half_chevron.size());

  canvas.Select(look.pen_mc);
  canvas.Select(look.brush_mc);
  canvas.DrawPolygon(shape->mc_marker.data(), shape->mc_marker.size());

  const int L = rc.left, M = (rc.top + rc.bottom) / 2;
  TextInBoxMode mode;
  mode.shape = TextInBoxMode::ROUNDED_BLACK;
  mode.vertical = TextInBoxMode::BELOW;
  mode.move_in_view = 1;
  if (int(text_size.width) >= S(18)) {
    mode.align = TextInBoxMode::LEFT;
    TextInBox(canvas, text, {L, M}, mode, rc, nullptr);
  } else {
    mode.align = TextInBoxMode::RIGHT;
    TextInBox(canvas, text, {L + S(18), M}, mode, rc, nullptr);
  }

  glDisable(GL_BLEND);
}
