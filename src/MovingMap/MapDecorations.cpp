#include "MovingMap/MapDecorations.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Units/Units.hpp"
#include "Gauges/TextInBox.hpp"
#include "Toolkit/Canvas/ArcGeometry.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/MapLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Look/TrafficLook.hpp"
#include "Look/WindArrowLook.hpp"
#include "Gauges/WindArrowRenderer.hpp"
#include "MovingMap/GeoClip.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/FLARM/FlarmTraffic.hpp"
#include "FlightData/FLARM/TrafficList.hpp"
#include "Device/FLARM/FlarmColors.hpp"
#include "Foundation/Geo/Geodesy.hpp"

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

std::vector<GeoPoint>
TrendArcPoints(const GeoPoint &aircraft, Angle heading, double tas,
               double turn_rate, const SpeedVector *wind)
{
  constexpr double one_degree = 0.017453292519943295;
  std::vector<GeoPoint> points;
  if (std::fabs(turn_rate) < one_degree)
    return points;

  /* 13.5 degrees of turn per step */
  const double t = 0.23561944901923448 /
    std::max(std::fabs(turn_rate), one_degree);

  /* the drift of one second: downwind, the way the wind carries us */
  GeoPoint drift{Angle::Zero(), Angle::Zero()};
  if (wind != nullptr && wind->norm > 0)
    drift = aircraft - FindLatitudeLongitude(aircraft, wind->bearing,
                                             wind->norm);

  points.reserve(11);
  GeoPoint p = aircraft;
  Angle h = heading;
  points.push_back(p);
  for (unsigned i = 0; i < 10; ++i) {
    p = FindLatitudeLongitude(p, h, tas * t);
    p = p + drift * t;
    h = (h + Angle::Radians(turn_rate * t)).AsBearing();
    points.push_back(p);
  }
  return points;
}

void
DrawTrackBearingAndTrend(const MapLook &look, Canvas &canvas,
                         const WindowProjection &projection,
                         PixelPoint aircraft, const MoreData &basic,
                         const DerivedInfo &calculated, unsigned track_mode,
                         bool circling, bool drift)
{
  if (!basic.track_available || !basic.attitude.heading_available)
    return;

  canvas.Select(look.track_line_pen);

  if (basic.airspeed_available && basic.location_available) {
    const SpeedVector *wind =
      calculated.wind_available && !drift ? &calculated.wind : nullptr;
    const auto arc = TrendArcPoints(basic.location, basic.attitude.heading,
                                    basic.true_airspeed,
                                    calculated.circling.turn_rate_smoothed,
                                    wind);
    if (!arc.empty()) {
      PixelPoint pixels[11];
      for (std::size_t i = 0; i < arc.size(); ++i)
        pixels[i] = projection.GeoToScreen(arc[i]);
      pixels[0] = aircraft;
      canvas.DrawPolyline(pixels, arc.size());
    }
  }

  if (!ShowsTrackLine(track_mode, circling, basic.track,
                      basic.attitude.heading))
    return;
  canvas.DrawLine(aircraft, TrackLineEnd(aircraft, basic.track -
                                         projection.GetScreenAngle()));
}

std::vector<DetourCost>
DetourCosts(const GeoPoint &aircraft, Angle track, const GeoPoint &target,
            double screen_distance)
{
  std::vector<DetourCost> result;
  const double d = aircraft.Distance(target);
  const Angle bearing = aircraft.Bearing(target);
  if ((track - bearing).AsDelta().AbsoluteRadians() <
      0.17453292519943295 || d <= 0)
    return result;

  const double span = std::min(0.7 * screen_distance, d);
  if (span < 5000)
    return result;

  int previous = 0;
  for (const double f : {0.25, 0.5, 0.75, 1.0}) {
    const GeoPoint p = FindLatitudeLongitude(aircraft, track, f * span);
    const int cost = int(std::lround(((aircraft.Distance(p) +
                                       p.Distance(target)) / d - 1) * 100));
    if (cost > 0 && cost < 1000 && cost != previous)
      result.push_back({p, cost});
    previous = cost;
  }
  return result;
}

std::optional<double>
TurnBackDistance(Angle track, Angle bearing, double c, double h,
                 double g) noexcept
{
  constexpr double eps = 0.000001;
  if (!(h > 0) || c < eps)
    return std::nullopt;
  if (h + g <= eps || g <= eps || c / g <= eps)
    return std::nullopt;

  const double theta = (track - bearing).AsDelta().Radians();
  const double e = (h + g) * c / g;
  const double q = 2 * (e - c * std::cos(theta));
  if (std::fabs(q) < eps)
    return std::nullopt;
  const double x = (e * e - c * c) / q;
  if (x < 0 || x > e + eps)
    return std::nullopt;
  return x;
}

void
DrawTurnBackMarker(Canvas &canvas, const MapLook &look, PixelPoint p,
                   Angle angle) noexcept
{
  PixelPoint triangle[3] = {{0, -5}, {-4, 3}, {4, 3}};
  const int scale = int(Layout::scale_1024 * 100 / 1024);
  ArcGeometry::RotateScaleShiftPoints(triangle, 3, p, angle, scale);
  canvas.Select(look.black_pen);
  /* green: the target can still be reached from there */
  canvas.Select(Brush(look.contest_brush.color));
  canvas.DrawPolygon(triangle, 3);
}

void
DrawWaves(Canvas &canvas, const MapLook &look,
          const WindowProjection &projection, const DerivedInfo &calculated)
{
  const GeoClip clip(projection.GetScreenBounds().Scale(1.1));
  canvas.Select(look.blue_pen);
  const unsigned n = std::min(calculated.wave.count,
                              unsigned(calculated.wave.waves.size()));
  for (unsigned i = 0; i < n; ++i) {
    GeoPoint a = calculated.wave.waves[i].a, b = calculated.wave.waves[i].b;
    if (!a.IsValid() || !b.IsValid() || !clip.ClipLine(a, b))
      continue;
    canvas.DrawLine(projection.GeoToScreen(a), projection.GeoToScreen(b));
  }
}

static void
DrawWindArrowWithSpeed(Canvas &canvas, const WindArrowLook &look,
                       const Brush &brush, Angle screen_angle, PixelPoint aircraft,
                       const SpeedVector &wind, WindArrowStyle style)
{
  const Angle a = wind.bearing - screen_angle;
  const int n = int(4 * wind.norm + 0.5);
  const int scale = int(Layout::scale_1024 * 100 / 1024);

  WindArrowLook arrow = look;
  arrow.arrow_brush = brush;
  DrawWindArrow(canvas, arrow, aircraft, a, 6, n, 3, style, 23, scale);

  char text[16];
  std::snprintf(text, sizeof(text), "%i",
                int(std::lround(Units::ToUserUnit(
                  wind.norm, Units::GetUserUnitByGroup(UnitGroup::WIND_SPEED)))));
  PixelPoint label[1] = {{0, -n - 26}};
  ArcGeometry::RotateScaleShiftPoints(label, 1, aircraft, a, scale);
  TextInBox(canvas, text, label[0],
            {TextInBoxMode::OUTLINED, TextInBoxMode::CENTER,
             TextInBoxMode::MIDDLE},
            canvas.GetRect(), nullptr);
}

void
DrawWind(Canvas &canvas, const WindArrowLook &look, Angle screen_angle,
         PixelPoint aircraft, const DerivedInfo &calculated,
         const MoreData &basic, unsigned style)
{
  if (style == unsigned(WindArrowStyle::NO_ARROW))
    return;

  if (look.font != nullptr)
    canvas.Select(*look.font);
  if (calculated.wind_available && calculated.wind.norm >= 1)
    DrawWindArrowWithSpeed(canvas, look,
                           calculated.wind_source ==
                           DerivedInfo::WindSource::EXTERNAL
                           ? look.blue_brush : look.arrow_brush,
                           screen_angle, aircraft, calculated.wind,
                           WindArrowStyle(style));

  if (basic.external_wind_available && basic.external_wind.norm >= 1)
    DrawWindArrowWithSpeed(canvas, look, look.green_brush, screen_angle,
                           aircraft, basic.external_wind,
                           WindArrowStyle(style));
}

TrafficSymbolSize
ComputeIconPenWidths(unsigned a) noexcept
{
  TrafficSymbolSize s;
  s.scale = a * 50 <= 13 ? 1 : int(a * 50 / 14);
  s.ring_radius = std::max(a / 3, Layout::dpi_scale_80 >> 10);
  return s;
}

void
DrawTrafficArrow(Canvas &canvas, const TrafficLook &look, bool fading,
                 const FlarmTraffic &traffic, Angle angle,
                 unsigned flarm_color, PixelPoint p,
                 TrafficSymbolSize size) noexcept
{
  PixelPoint arrow[4] = {{-4, 6}, {0, -8}, {4, 6}, {0, 3}};
  ArcGeometry::RotateScaleShiftPoints(arrow, 4, p, angle, size.scale);

  if (fading) {
    OpenGL::EnableAlphaBlend();
    canvas.Select(look.fading_pen);
    canvas.Select(Brush(look.fading_fill_color));
    canvas.DrawPolygon(arrow, 4);
    glDisable(GL_BLEND);
  } else {
    switch (traffic.alarm_level) {
    case 0:
      canvas.Select(Brush(traffic.relative_altitude > 50
                          ? look.safe_above_color
                          : traffic.relative_altitude < -49
                          ? look.safe_below_color : look.warning_color));
      break;
    case 1:
    case 4:
      canvas.Select(Brush(look.warning_color));
      break;
    case 2:
    case 3:
      canvas.Select(Brush(look.alarm_color));
      break;
    default:
      break;
    }
    canvas.SelectBlackPen();
    canvas.DrawPolygon(arrow, 4);
  }

  if (flarm_color >= 1 && flarm_color <= 4) {
    canvas.Select(look.team_pens[flarm_color - 1]);
    canvas.SelectHollowBrush();
    canvas.DrawCircle(p, size.ring_radius);
  }
}

bool
IsTrafficDrawn(const FlarmTraffic &traffic, unsigned online_mode) noexcept
{
  if (!traffic.valid.IsValid())
    return false;
  if (!traffic.location_available && traffic.relative_north == 0 &&
      traffic.relative_east == 0)
    return false;
  return !traffic.IsOnline() || online_mode != 0;
}

static int
Pt(int n) noexcept
{
  return int((unsigned(n) * Layout::pt_scale) >> 10);
}

static GeoPoint
TrafficLocation(const FlarmTraffic &traffic, const GeoPoint &own)
{
  if (traffic.location_available)
    return traffic.location;
  if (!own.IsValid())
    return GeoPoint::Invalid();
  const double d = std::hypot(traffic.relative_north, traffic.relative_east);
  return FindLatitudeLongitude(own, Angle::FromXY(traffic.relative_north,
                                                  traffic.relative_east),
                               d);
}

static void
DrawTrafficTarget(Canvas &canvas, const WindowProjection &projection,
                  const TrafficLook &look, bool fading, PixelPoint aircraft,
                  const GeoPoint &own, const FlarmTraffic &traffic,
                  unsigned online_mode)
{
  const GeoPoint location = TrafficLocation(traffic, own);
  if (!location.IsValid())
    return;
  const auto p = projection.GeoToScreenIfVisible(location);
  if (!p)
    return;

  const int icon = Pt(50);
  const int dx = p->x - aircraft.x, dy = p->y - aircraft.y;
  const int keep_clear = icon / 2 + Pt(30);
  if (dx * dx + dy * dy > keep_clear * keep_clear) {
    const PixelRect screen = projection.GetScreenRect();
    if (!traffic.name.empty() && (online_mode == 2 || !traffic.IsOnline()))
      TextInBox(canvas, traffic.name.c_str(),
                {p->x, p->y - (icon / 2 + Pt(3))},
                /* above the icon */
                {fading ? TextInBoxMode::PLAIN : TextInBoxMode::OUTLINED,
                 TextInBoxMode::LEFT, TextInBoxMode::ABOVE},
                screen, nullptr);
    if (!fading && traffic.climb_rate_avg30s_available &&
        traffic.climb_rate_avg30s >= 0.1) {
      char text[32];
      FormatUserVerticalSpeed(traffic.climb_rate_avg30s, text, false, true);
      TextInBox(canvas, text,
                {p->x, p->y + icon / 2 + Pt(1)},
                {TextInBoxMode::OUTLINED, TextInBoxMode::LEFT,
                 TextInBoxMode::BELOW},
                screen, nullptr);
    }
  }

  const Angle track = Angle::Radians(traffic.track / 4096.);
  DrawTrafficArrow(canvas, look, fading, traffic,
                   track - projection.GetScreenAngle(),
                   unsigned(LookupFlarmColor(traffic.id)), *p,
                   ComputeIconPenWidths(unsigned(icon)));
}

unsigned
DrawMapTraffic(Canvas &canvas, const WindowProjection &projection,
               const TrafficLook &look, PixelPoint aircraft,
               const GeoPoint &own, const TrafficList &traffic,
               const FadingTraffic &fading, unsigned online_mode)
{
  if (!IsTrafficScale(projection.GetMapScale()))
    return 0;

  if (look.font != nullptr)
    canvas.Select(*look.font);

  unsigned drawn = 0;
  for (const FlarmTraffic &t : traffic)
    if (IsTrafficDrawn(t, online_mode)) {
      DrawTrafficTarget(canvas, projection, look, false, aircraft, own, t,
                        online_mode);
      ++drawn;
    }
  for (const auto &[id, t] : fading)
    if (IsTrafficDrawn(t, online_mode)) {
      DrawTrafficTarget(canvas, projection, look, true, aircraft, own, t,
                        online_mode);
      ++drawn;
    }
  return drawn;
}
