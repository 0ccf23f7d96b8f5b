#include "FlarmTrafficWindow.hpp"
#include "GaugeHooks.hpp"
#include "Device/FLARM/FlarmColors.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Toolkit/Canvas/ArcGeometry.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/FlarmTrafficLook.hpp"
#include "Toolkit/Text/Font.hpp"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double kTwoDegrees = 0.03490658503988659;

} // namespace

FlarmTrafficWindow::FlarmTrafficWindow(const FlarmTrafficLook &_look,
                                       unsigned _h_margin, unsigned _v_margin,
                                       bool _small) noexcept
  :look(_look), h_margin(_h_margin), v_margin(_v_margin), small(_small)
{
  data.Clear();
}

void
FlarmTrafficWindow::OnResize(PixelSize new_size)
{
  PaintWindow::OnResize(new_size);
  circle = FitGaugeCircle(PixelRect{new_size}, h_margin, v_margin);
}

int
FlarmTrafficWindow::FindMostUrgent(const TrafficList &list) noexcept
{
  int best = -1;
  for (unsigned i = 0; i < list.count; ++i) {
    const FlarmTraffic &t = list.list[i];
    if (t.alarm_level == 0)
      continue;
    if (best < 0)
      best = int(i);
    else {
      const FlarmTraffic &b = list.list[best];
      if (t.alarm_level > b.alarm_level ||
          (t.alarm_level == b.alarm_level && t.distance < b.distance))
        best = int(i);
    }
  }
  return best;
}

void
FlarmTrafficWindow::Update(double track, const TrafficList &traffic)
{
  if (traffic.modified == data.modified &&
      std::fabs(track - heading) < kTwoDegrees)
    return;

  FlarmId selected_id = FlarmId::Undefined();
  PixelPoint selected_point{-100, -100};
  if (!small && selection >= 0 && unsigned(selection) < data.count) {
    selected_id = data.list[selection].id;
    selected_point = screen[selection];
  }

  heading = track;
  rotation_cos = FastCosine(-track);
  rotation_sin = FastSine(-track);
  const unsigned i = ArcGeometry::ToIndex(Angle::Radians(track));
  own_cos = ArcGeometry::Cos(i);
  own_sin = ArcGeometry::Sin(i);
  data = traffic;
  data.count = std::min<unsigned>(data.count, TrafficList::MAX_COUNT);

  warning = FindMostUrgent(data);

  selection = -1;
  if (selected_id.IsDefined()) {
    if (const FlarmTraffic *t = data.FindTraffic(selected_id))
      selection = int(t - data.list);
  }
  if (selection < 0) {
    if (selected_point.x < 0 || selected_point.y < 0 ||
        !SelectTargetNearPoint(selected_point, circle.radius * 2))
      SelectFollowingTarget();
  }

  Invalidate();
}

void
FlarmTrafficWindow::SelectTargetIndex(int i) noexcept
{
  if (i != selection) {
    selection = i;
    Invalidate();
  }
}

void
FlarmTrafficWindow::SelectFollowingTarget() noexcept
{
  if (warning >= 0)
    return;
  if (data.count == 0) {
    SelectTargetIndex(-1);
    return;
  }
  if (selection < 0 || unsigned(selection) + 1 >= data.count)
    SelectTargetIndex(0);
  else
    SelectTargetIndex(selection + 1);
}

void
FlarmTrafficWindow::SelectPrecedingTarget() noexcept
{
  if (warning >= 0)
    return;
  if (data.count == 0) {
    SelectTargetIndex(-1);
    return;
  }
  if (selection <= 0)
    SelectTargetIndex(int(data.count) - 1);
  else
    SelectTargetIndex(selection - 1);
}

bool
FlarmTrafficWindow::SelectTargetNearPoint(PixelPoint p,
                                          unsigned max_distance) noexcept
{
  int best = -1;
  std::int64_t best_d = std::int64_t(max_distance) * max_distance;
  for (unsigned i = 0; i < data.count; ++i) {
    if (!data.list[i].valid)
      continue;
    const std::int64_t dx = screen[i].x - p.x, dy = screen[i].y - p.y;
    const std::int64_t d = dx * dx + dy * dy;
    if (d <= best_d) {
      best_d = d;
      best = int(i);
    }
  }
  if (best < 0)
    return false;
  SelectTargetIndex(best);
  return true;
}

double
FlarmTrafficWindow::DistanceToPixels(double distance) const noexcept
{
  return circle.radius * std::min(1., distance / zoom_distance);
}

bool
FlarmTrafficWindow::IsTargetDrawn(const FlarmTraffic &t) const noexcept
{
  if (t.location_given && t.distance == 0)
    return false;
  if (warning >= 0 && t.alarm_level == 0 &&
      DistanceToPixels(t.distance) >= double(circle.radius))
    /* pinned to the ring while another one alarms */
    return false;
  return true;
}

PixelPoint
FlarmTrafficWindow::TargetPosition(const FlarmTraffic &t) const noexcept
{
  const double ranged = DistanceToPixels(t.distance);
  const PixelPoint c = circle.centre;
  if (t.bearing_unknown)
    return {c.x, c.y - int(ranged)};

  double e = 0, n = 0;
  if (t.distance > 0) {
    e = t.relative_east / t.distance;
    n = -t.relative_north / t.distance;
  }
  if (!north_up) {
    const double x = e * rotation_cos - n * rotation_sin;
    const double y = e * rotation_sin + n * rotation_cos;
    e = x;
    n = y;
  }
  return {c.x + int(std::lround(e * ranged)), c.y + int(std::lround(n * ranged))};
}

int
FlarmTrafficWindow::AltitudeTag(const FlarmTraffic &t) noexcept
{
  return int(std::lround(Units::ToUserUnit(t.relative_altitude,
                                           Units::GetUserAltitudeUnit()) / 100));
}

void
FlarmTrafficWindow::OnPaint(Canvas &canvas)
{
  if (small) {
    OpenGL::EnableAlphaBlend();
    canvas.Select(Brush(look.background_color.WithAlpha(208)));
    canvas.Select(Pen(1, COLOR_BLACK));
    canvas.DrawCircle(circle.centre, circle.radius);
    glDisable(GL_BLEND);
  } else
    canvas.Clear(look.background_color);

  DrawRadar(canvas);
}

void
FlarmTrafficWindow::DrawRadar(Canvas &canvas)
{
  DrawRings(canvas);
  DrawTargets(canvas);
}

void
FlarmTrafficWindow::DrawRings(Canvas &canvas)
{
  const PixelPoint c = circle.centre;
  canvas.SelectHollowBrush();
  canvas.Select(look.radar_pen);
  canvas.DrawCircle(c, circle.radius);
  canvas.DrawCircle(c, circle.radius / 2);

  DrawOwnAircraft(canvas);

  if (small)
    return;

  canvas.Select(look.label_font);
  canvas.SetTextColor(look.radar_color);
  canvas.SetBackgroundColor(look.background_color);
  canvas.SetBackgroundOpaque();
  auto label = [&](double distance, int bottom) {
    char text[32];
    FormatUserDistanceSmart(distance, text, true, 1000, 100);
    const PixelSize size = canvas.CalcTextSize(text);
    canvas.DrawText({c.x - int(size.width) / 2,
                     bottom - int(size.height) * 3 / 4}, text);
  };
  label(zoom_distance, c.y + int(circle.radius));
  label(zoom_distance / 2, c.y + int(circle.radius) / 2);
  canvas.SetBackgroundTransparent();

  DrawNorthMarker(canvas);
}

void
FlarmTrafficWindow::DrawOwnAircraft(Canvas &canvas)
{
  const PixelPoint c = circle.centre;
  PixelPoint p[6] = {
    {K(85), -K(17)}, {-K(85), -K(17)},
    {0, -K(51)}, {0, K(51)},
    {K(34), K(34)}, {-K(34), K(34)},
  };
  for (PixelPoint &q : p) {
    if (north_up) {
      const int x = q.x, y = q.y;
      q.x = int(std::lround((x * own_cos - y * own_sin) / 1024.));
      q.y = int(std::lround((x * own_sin + y * own_cos) / 1024.));
    }
    q.x += c.x;
    q.y += c.y;
  }
  canvas.Select(look.radar_pen);
  canvas.DrawLine(p[0], p[1]);
  canvas.DrawLine(p[2], p[3]);
  canvas.DrawLine(p[4], p[5]);
}

void
FlarmTrafficWindow::DrawNorthMarker(Canvas &canvas)
{
  canvas.Select(look.label_font);
  canvas.SetTextColor(look.radar_color);
  canvas.SetBackgroundTransparent();
  const PixelSize size = canvas.CalcTextSize("N");
  const double d = circle.radius + int(size.height) * 2 / 3;
  const double a = north_up ? 0. : -heading;
  const PixelPoint p{circle.centre.x + int(std::lround(d * FastSine(a))),
                     circle.centre.y - int(std::lround(d * FastCosine(a)))};
  canvas.DrawText({p.x - int(size.width) / 2, p.y - int(size.height) / 2}, "N");
}

void
FlarmTrafficWindow::DrawTargets(Canvas &canvas)
{
  if (data.count == 0) {
    if (!small) {
      const char *text = TranslateText("No Traffic");
      canvas.Select(look.no_traffic_font);
      canvas.SetTextColor(look.default_color);
      canvas.SetBackgroundTransparent();
      const unsigned w = canvas.CalcTextWidth(text);
      canvas.DrawText({circle.centre.x - int(w) / 2,
                       circle.centre.y - int(circle.radius) * 3 / 4}, text);
    }
    return;
  }

  for (unsigned i = 0; i < data.count; ++i)
    if (data.list[i].alarm_level == 0 && int(i) != selection)
      DrawTarget(canvas, i);

  if (selection >= 0 && unsigned(selection) < data.count &&
      data.list[selection].alarm_level == 0)
    DrawTarget(canvas, unsigned(selection));

  if (warning >= 0)
    for (unsigned i = 0; i < data.count; ++i)
      if (data.list[i].alarm_level > 0)
        DrawTarget(canvas, i);
}

void
FlarmTrafficWindow::DrawTarget(Canvas &canvas, unsigned i)
{
  const FlarmTraffic &t = data.list[i];
  if (!IsTargetDrawn(t))
    return;

  const PixelPoint p = TargetPosition(t);
  screen[i] = p;

  const Pen *pen;
  const Brush *brush;
  const Pen *ring_pen = nullptr;
  Color text_color = look.default_color;
  unsigned rings = 0;
  switch (t.alarm_level) {
  case 1:
  case 4:
    pen = &look.warning_pen;
    brush = &look.warning_brush;
    ring_pen = pen;
    rings = 1;
    break;
  case 2:
  case 3:
    pen = &look.alarm_pen;
    brush = &look.alarm_brush;
    ring_pen = pen;
    rings = 2;
    break;
  default:
    if (warning < 0) {
      const unsigned colour = unsigned(LookupFlarmColor(t.id));
      if (colour >= 1 && colour <= 4) {
        ring_pen = &look.team_pens[colour - 1];
        rings = 1;
      }
      brush = t.relative_altitude > 50 ? &look.safe_above_brush
        : t.relative_altitude < -49 ? &look.safe_below_brush
        : &look.default_brush;
      pen = !small && int(i) == selection ? &look.default_pen : &look.radar_pen;
    } else {
      pen = &look.radar_pen;
      brush = &look.passive_brush;
      text_color = look.passive_color;
    }
    break;
  }
  Pen passive_pen;
  if (t.alarm_level == 0 && warning >= 0) {
    passive_pen = Pen(look.radar_pen.width, look.passive_color);
    pen = &passive_pen;
  }

  if (rings > 0 && ring_pen != nullptr) {
    canvas.SelectHollowBrush();
    canvas.Select(*ring_pen);
    canvas.DrawCircle(p, unsigned(K(140)));
    if (rings > 1)
      canvas.DrawCircle(p, unsigned(K(170)));
  }

  canvas.Select(*pen);
  canvas.Select(*brush);

  if (t.bearing_unknown) {
    if (bearingless_ring) {
      canvas.Select(look.radar_pen);
      canvas.SelectHollowBrush();
      const unsigned r = std::max(1u, unsigned(DistanceToPixels(t.distance)));
      for (unsigned a = 0; a < 360; a += 20)
        canvas.DrawArc(circle.centre, r, Angle::Degrees(double(a)),
                       Angle::Degrees(double(a + 10)));
      canvas.Select(*pen);
      canvas.Select(*brush);
    }
    canvas.DrawCircle(p, unsigned(std::max(1, K(70))));
    if (!small) {
      canvas.Select(look.label_font);
      canvas.SetTextColor(text_color);
      canvas.SetBackgroundTransparent();
      const PixelSize size = canvas.CalcTextSize("!");
      canvas.DrawText({p.x - int(size.width) / 2, p.y - int(size.height) / 2},
                      "!");
    }
  } else {
    PixelPoint arrow[4];
    if (small) {
      arrow[0] = {-3, 4};
      arrow[1] = {0, -5};
      arrow[2] = {3, 4};
      arrow[3] = {0, 2};
    } else {
      arrow[0] = {-6, 8};
      arrow[1] = {0, -10};
      arrow[2] = {6, 8};
      arrow[3] = {0, 5};
    }
    const int scale = std::max(1, K(400) * 50 / (small ? 9 : 18));
    double angle = t.track / 4096.;
    if (!north_up)
      angle -= heading;
    ArcGeometry::RotateScaleShiftPoints(arrow, 4, p, Angle::Radians(angle),
                                        scale);
    canvas.DrawPolygon(arrow, 4);
  }

  /* labels */
  const int h = AltitudeTag(t);
  if (small) {
    if ((warning >= 0 && t.alarm_level == 0) || h == 0)
      return;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", std::abs(h));
    canvas.Select(look.side_info_font);
    canvas.SetTextColor(text_color);
    canvas.SetBackgroundTransparent();
    const PixelSize size = canvas.CalcTextSize(text);
    const int cx = t.alarm_level > 0 ? K(200) : K(135);
    canvas.DrawText({p.x + cx, p.y - int(size.height) / 2}, text);

    const int m = K(60);
    const PixelPoint base[3] = {{0, -4}, {3, 0}, {-3, 0}};
    PixelPoint triangle[3];
    for (unsigned j = 0; j < 3; ++j) {
      triangle[j].x = p.x + cx + int(size.width) / 2 + m * base[j].x / 3;
      const int dy = int(size.height) / 2 - m * base[j].y / 3;
      triangle[j].y = h > 0 ? p.y - dy : p.y + dy;
    }
    canvas.SelectNullPen();
    canvas.Select(look.default_brush);
    canvas.DrawPolygon(triangle, 3);
    return;
  }

  if (warning >= 0)
    return;

  canvas.Select(look.side_info_font);
  canvas.SetTextColor(text_color);
  canvas.SetBackgroundTransparent();
  if (!t.name.empty())
    canvas.DrawText({p.x + K(100), p.y - K(175)}, t.name.c_str());

  if (int(i) == selection)
    return;

  char text[32] = "";
  if (side_info == 1) {
    if (t.climb_rate_avg30s_available && t.climb_rate_avg30s > 0.5 &&
        (t.type == 1 || t.type == 6 || t.type == 7))
      FormatUserVerticalSpeed(t.climb_rate_avg30s, text, false, true);
  } else if (h != 0)
    std::snprintf(text, sizeof(text), "%+d", h);
  if (text[0] != 0)
    canvas.DrawText({p.x + K(100), p.y - K(75)}, text);
}

/* the floating gauge */

SmallTrafficWindow::SmallTrafficWindow(const FlarmTrafficLook &look,
                                       ContainerWindow &parent,
                                       const PixelRect &rc,
                                       const WindowStyle style)
  :FlarmTrafficWindow(look, 1, 1, true)
{
  Create(&parent, rc, style);
}

bool
SmallTrafficWindow::OnMouseDown(PixelPoint)
{
  click.Down(*this);
  return true;
}

bool
SmallTrafficWindow::OnMouseMove(PixelPoint p, unsigned)
{
  return click.Move(*this, p);
}

bool
SmallTrafficWindow::OnMouseUp(PixelPoint p)
{
  if (!click.IsPressed())
    return false;
  if (click.Up(*this, p))
    GaugeHooks::show_traffic_page(4);
  return true;
}

void
SmallTrafficWindow::OnCancelMode() noexcept
{
  click.Cancel(*this);
  FlarmTrafficWindow::OnCancelMode();
}

void
SmallTrafficWindow::OnPaint(Canvas &canvas)
{
  FlarmTrafficWindow::OnPaint(canvas);
  if (click.IsHighlighted()) {
    OpenGL::EnableAlphaBlend();
    canvas.DrawFilledRectangle(canvas.GetRect(), Color(255, 255, 0, 80));
    glDisable(GL_BLEND);
  }
}

void
GaugeFLARM::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle style;
  style.Hide();
  SetWindow(std::make_unique<SmallTrafficWindow>(look, parent, rc, style));
}

void
GaugeFLARM::Update(const MoreData &basic)
{
  auto &w = static_cast<SmallTrafficWindow &>(GetWindow());
  w.Update(basic.track.Radians(), basic.flarm.traffic);
}

void
GaugeFLARM::Show(const PixelRect &rc)
{
  Update(blackboard.Basic());
  WindowWidget::Show(rc);
  blackboard.AddListener(*this);
}

void
GaugeFLARM::Hide() noexcept
{
  blackboard.RemoveListener(*this);
  WindowWidget::Hide();
}

void
GaugeFLARM::OnGPSUpdate(const MoreData &basic)
{
  Update(basic);
}
