#include "Gauges/FinalGlideBarRenderer.hpp"
#include "Gauges/TextInBox.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "TaskGlide/GlideResult.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/FinalGlideBarLook.hpp"
#include "Look/TaskLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <GLES2/gl2.h>

#include <algorithm>

static int
S(int n) noexcept
{
  return (n * int(Layout::scale_1024)) >> 10;
}

double
BarAltitudeDifference(const GlideResult &result,
                      const GlideSettings &settings) noexcept
{
  return settings.predict_wind_drift ? result.altitude_difference
                                     : result.pure_glide_altitude_difference;
}

static bool
HasSolution(const DerivedInfo &calculated) noexcept
{
  const auto &total = calculated.task_stats.total;
  return calculated.task_stats.task_valid &&
         total.solution_remaining.IsOk() &&
         total.solution_mc0.validity != GlideResult::Validity::NotSolved;
}

bool
IsFinalGlideBarVisible(std::uint8_t mode, const DerivedInfo &calculated,
                       const GlideSettings &settings) noexcept
{
  if (mode == 0 || !HasSolution(calculated))
    return false;
  if (mode == 1)
    return true;

  const auto &total = calculated.task_stats.total;
  const double B = BarAltitudeDifference(total.solution_remaining, settings);
  const double C = BarAltitudeDifference(total.solution_mc0, settings);
  return !(C < -1000 && B < -1000);
}

std::optional<FinalGlideBarShape>
ComputeFinalGlideBar(const PixelRect &rc, double B, double C,
                     unsigned text_height, bool mc0_enabled) noexcept
{
  const int height = rc.bottom - rc.top;
  /* no room: the scale would divide by zero */
  if (height <= 0)
    return std::nullopt;

  const int R = rc.right;
  const int M = (rc.top + rc.bottom) / 2;
  const int a = std::max(int((unsigned(3000 / height) * Layout::scale_1024)
                             >> 10), 4);
  const int h = text_height;

  FinalGlideBarShape s;
  s.b = std::clamp(int(B), -468, 468);
  s.c = std::clamp(int(C), -468, 468);
  s.db = S(s.b / a);
  s.dc = S(s.c / a);

  /* truncated: only whole metres count as above the glide path */
  const int ib = int(B), ic = int(C);
  const bool bp = ib > 0, cp = ic > 0;

  const int oB = bp ? -1 : h + 2, tB = bp ? -S(9) : S(9),
            eB = bp ? -S(4) : S(4);
  const int oC = cp ? -1 : h + 2, tC = cp ? -S(9) : S(9),
            eC = cp ? -S(4) : S(4);

  s.bar = {{{R, M + oB - s.db}, {R - S(9), M + oB + tB - s.db},
            {R - S(18), M + oB - s.db}, {R - S(18), M + oB},
            {R - S(9), M + oB}, {R, M + oB}}};

  s.mc0_bar = {{{R, M + oC - s.dc}, {R - S(9), M + oC + tC - s.dc},
                {R - S(9), M + oC}, {R, M + oC}}};
  if (s.b <= s.c && bp) {
    /* stacked on top of the bar */
    s.mc0_bar[2].y = s.bar[1].y;
    s.mc0_bar[3].y = s.bar[0].y;
  }

  static constexpr PixelPoint chevron[6] = {{0, 0}, {9, 9}, {18, 0},
                                            {18, 6}, {9, 15}, {0, 6}};
  static constexpr PixelPoint half_chevron[4] = {{0, 0}, {9, 9}, {9, 15},
                                                 {0, 6}};
  const int yb = M - s.db + oB + eB, yc = M - s.dc + oC + eC;
  for (unsigned i = 0; i < 6; ++i)
    s.chevron[i] = {R - S(chevron[i].x),
                    yb + (bp ? -S(chevron[i].y) : S(chevron[i].y))};
  for (unsigned i = 0; i < 4; ++i)
    s.half_chevron[i] = {R - S(half_chevron[i].x),
                         yc + (cp ? -S(half_chevron[i].y)
                                  : S(half_chevron[i].y))};

  s.show_chevron = s.b == -468 || s.b == 468;
  s.show_mc0_bar = mc0_enabled && (s.b != s.c || ic < 0);
  s.show_half_chevron = s.show_mc0_bar && (s.c == -468 || s.c == 468);
  return s;
}

void
FinalGlideBarRenderer::Draw(Canvas &canvas, const PixelRect &rc,
                            const DerivedInfo &calculated,
                            const GlideSettings &glide_settings,
                            bool final_glide_bar_mc0) const noexcept
{
  if (!HasSolution(calculated))
    return;

  const auto &total = calculated.task_stats.total;
  const double B = BarAltitudeDifference(total.solution_remaining,
                                         glide_settings);
  const double C = BarAltitudeDifference(total.solution_mc0, glide_settings);

  char text[32];
  FormatUserAltitude(B, text, false);
  if (look.font != nullptr)
    canvas.Select(*look.font);
  const PixelSize text_size = canvas.CalcTextSize(text);

  const auto shape = ComputeFinalGlideBar(rc, B, C, text_size.height,
                                          final_glide_bar_mc0);
  if (!shape)
    return;

  const bool ib = int(B) > 0, ic = int(C) > 0;

  OpenGL::EnableAlphaBlend();

  if (ib) {
    canvas.Select(look.pen_above);
    canvas.Select(look.brush_above);
  } else if (calculated.landable_reachable) {
    canvas.Select(look.pen_mc0);
    canvas.Select(look.brush_mc0);
  } else {
    canvas.Select(look.pen_below);
    canvas.Select(look.brush_below);
  }
  canvas.DrawPolygon(shape->bar.data(), shape->bar.size());
  if (shape->show_chevron)
    canvas.DrawPolygon(shape->chevron.data(), shape->chevron.size());

  if (ic) {
    canvas.Select(look.pen_above);
    canvas.Select(look.brush_above_light);
  } else if (calculated.landable_reachable) {
    canvas.Select(look.pen_mc0);
    canvas.Select(look.brush_mc0_light);
  } else {
    canvas.Select(look.pen_below);
    canvas.Select(look.brush_below_light);
  }
  if (shape->show_mc0_bar) {
    canvas.DrawPolygon(shape->mc0_bar.data(), shape->mc0_bar.size());
    if (shape->show_half_chevron)
      canvas.DrawPolygon(shape->half_chevron.data(),
                         shape->half_chevron.size());
  }

  const int R = rc.right, M = (rc.top + rc.bottom) / 2;
  if (calculated.terrain_warning_location.IsValid() && ib) {
    canvas.Select(task_look.bearing_pen);
    canvas.DrawLine({R - S(14), M - S(4)}, {R - S(4), M - S(14)});
    canvas.DrawLine({R - S(14), M - S(14)}, {R - S(4), M - S(4)});
  }

  TextInBoxMode mode;
  mode.shape = TextInBoxMode::ROUNDED_BLACK;
  mode.vertical = TextInBoxMode::BELOW;
  mode.move_in_view = 1;
  if (int(text_size.width) < S(18)) {
    mode.align = TextInBoxMode::RIGHT;
    TextInBox(canvas, text, {R, M}, mode, rc, nullptr);
  } else {
    mode.align = TextInBoxMode::LEFT;
    TextInBox(canvas, text, {R - S(18), M}, mode, rc, nullptr);
  }

  glDisable(GL_BLEND);
}
