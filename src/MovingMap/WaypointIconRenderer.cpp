#include "WaypointIconRenderer.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Geodata/Types/Waypoint.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/WaypointLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cmath>

LandableFills
ChooseLandableFills(std::uint8_t landable_style, bool airport,
                    WaypointReachability state) noexcept
{
  using enum LandableFill;
  const LandableFill plain = airport ? AIRPORT : FIELD;
  switch (landable_style) {
  case 1: /* B/W */
    switch (state) {
    case WaypointReachability::REACHABLE: return {A, A, false};
    case WaypointReachability::STRAIGHT: return {B, B, false};
    case WaypointReachability::MARGINAL: return {C, C, false};
    default: return {plain, plain, false};
    }

  case 2: /* traffic lights */
    switch (state) {
    case WaypointReachability::REACHABLE: return {A, A, false};
    case WaypointReachability::STRAIGHT: return {C, C, false};
    case WaypointReachability::MARGINAL: return {B, B, false};
    default: return {D, D, false};
    }

  default: /* purple circle */
    switch (state) {
    case WaypointReachability::REACHABLE: return {A, PURPLE, true};
    case WaypointReachability::STRAIGHT: return {B, PURPLE, true};
    case WaypointReachability::MARGINAL: return {C, PURPLE, true};
    default: return {PURPLE, PURPLE, false};
    }
  }
}

unsigned
ScaledIconSize(unsigned nominal, unsigned percent) noexcept
{
  const unsigned long v = (unsigned long)nominal * percent + 50;
  return v >= 200 ? unsigned(v / 100) : 1u;
}

double
LandableSizeUnit(const WaypointRendererSettings &settings,
                 unsigned text_scale_1024, unsigned fixed_size) noexcept
{
  if (fixed_size > 0)
    return fixed_size / 30.;
  const double landable =
    std::max(110., settings.landable_rendering_scale * double(text_scale_1024)
             / 1024.);
  return landable * settings.waypoint_icon_scale / 17700.;
}

namespace {

/** Rounded to an even number: the quadrilateral's halves stay equal. */
int
RoundEven(double v) noexcept
{
  return int(std::lround(v / 2)) * 2;
}

} // namespace

bool
RunwayShape(PixelPoint p, double e, double g, Angle direction,
            std::array<PixelPoint, 4> &out) noexcept
{
  const double t = 2 * e + g;
  if (t <= 0)
    return false;

  /* half length along the runway, half width across */
  const int l = RoundEven(2 * t) / 2;
  const int w = std::max(RoundEven(5 * e) / 2, 1);
  const auto [s, c] = direction.SinCos();
  /* screen y points down; the runway direction is a bearing */
  const double ax = s * l, ay = -c * l;
  const double bx = c * w, by = s * w;
  auto at = [&](double x, double y) {
    return PixelPoint{p.x + int(std::lround(x)), p.y + int(std::lround(y))};
  };
  out = {at(ax + bx, ay + by), at(ax - bx, ay - by),
         at(-ax - bx, -ay - by), at(-ax + bx, -ay + by)};
  return true;
}

const Brush &
WaypointIconRenderer::GetBrush(LandableFill fill) const noexcept
{
  switch (fill) {
  case LandableFill::A: return look.reachable_brush;
  case LandableFill::B: return look.orange_brush;
  case LandableFill::C: return look.terrain_unreachable_brush;
  case LandableFill::D: return look.unreachable_brush;
  case LandableFill::AIRPORT: return look.white_brush;
  case LandableFill::FIELD: return look.light_gray_brush;
  case LandableFill::PURPLE: break;
  }
  return look.magenta_brush;
}

namespace {

void
DrawLandableSymbol(Canvas &canvas, PixelPoint p, bool airport, double radius)
{
  if (airport) {
    canvas.DrawCircle(p, unsigned(std::max(std::lround(radius), 1l)));
  } else {
    const int r = std::max(int(std::lround(radius)), 1);
    const PixelPoint diamond[] = {
      {p.x, p.y - r}, {p.x + r, p.y}, {p.x, p.y + r}, {p.x - r, p.y},
    };
    canvas.DrawPolygon(diamond, 4);
  }
}

} // namespace

void
WaypointIconRenderer::DrawVectorLandable(const Waypoint &waypoint,
                                         PixelPoint point,
                                         WaypointReachability state)
{
  const double e = LandableSizeUnit(settings, Layout::font_scale, fixed_size);
  double g = 10 * e;
  const bool airport = waypoint.IsAirport();

  canvas.Select(Pen(1, COLOR_BLACK));
  const LandableFills fills =
    ChooseLandableFills(settings.landable_style, airport, state);
  if (fills.ring) {
    canvas.Select(GetBrush(fills.first));
    DrawLandableSymbol(canvas, point, airport, 1.5 * g);
  }
  canvas.Select(GetBrush(fills.second));
  DrawLandableSymbol(canvas, point, airport, g);

  if (!waypoint.runway.IsDirectionDefined())
    return;

  if (settings.scale_runway_length && waypoint.runway.IsLengthDefined())
    g *= 0.5 + 0.25 * ((int(waypoint.runway.length) - 500) / 500);

  std::array<PixelPoint, 4> runway;
  if (!RunwayShape(point, e, g,
                   Angle::Degrees(waypoint.runway.direction) - screen_rotation,
                   runway))
    return;
  canvas.Select(look.white_brush);
  canvas.DrawPolygon(runway.data(), runway.size());
}

void
WaypointIconRenderer::DrawLandable(const Waypoint &waypoint, PixelPoint point,
                                   WaypointReachability state)
{
  if (settings.vector_landable_rendering) {
    DrawVectorLandable(waypoint, point, state);
    return;
  }

  const bool airport = waypoint.IsAirport();
  const MaskedIcon *icon;
  switch (state) {
  case WaypointReachability::REACHABLE:
    icon = airport ? &look.airport_reachable_icon : &look.field_reachable_icon;
    break;
  case WaypointReachability::STRAIGHT:
  case WaypointReachability::MARGINAL:
    icon = airport ? &look.airport_marginal_icon : &look.field_marginal_icon;
    break;
  default:
    icon = airport ? &look.airport_unreachable_icon
      : &look.field_unreachable_icon;
  }

  const unsigned size = fixed_size > 0 ? fixed_size
    : ScaledIconSize(icon->GetSize().height, settings.waypoint_icon_scale);
  icon->DrawScaled(canvas, point, size);
}

void
WaypointIconRenderer::Draw(const Waypoint &waypoint, PixelPoint point,
                           WaypointReachability state, bool in_task)
{
  if (waypoint.IsLandable()) {
    DrawLandable(waypoint, point, state);
    return;
  }

  const MaskedIcon *icon;
  if (small_icons && !in_task) {
    icon = &look.small_icon;
  } else {
    using enum Waypoint::Type;
    switch (waypoint.type) {
    case MountainTop: icon = &look.mountain_top_icon; break;
    case MountainPass: icon = &look.mountain_pass_icon; break;
    case Bridge: icon = &look.bridge_icon; break;
    case Tunnel: icon = &look.tunnel_icon; break;
    case Tower: icon = &look.tower_icon; break;
    case PowerPlant: icon = &look.power_plant_icon; break;
    case TransmitterMast: icon = &look.obstacle_icon; break;
    case ThermalHotspot: icon = &look.thermal_hotspot_icon; break;
    case Marker: icon = &look.marker_icon; break;
    case Vor: icon = &look.vor_icon; break;
    case Ndb: icon = &look.ndb_icon; break;
    case Dam: icon = &look.dam_icon; break;
    case Castle: icon = &look.castle_icon; break;
    case Intersection: icon = &look.intersection_icon; break;
    case ControlPoint: icon = &look.reporting_point_icon; break;
    case PgTakeOff: icon = &look.pg_take_off_icon; break;
    case PgLandingZone: icon = &look.pg_landing_icon; break;
    default:
      icon = in_task ? &look.task_turn_point_icon : &look.turn_point_icon;
    }
  }

  const unsigned nominal = icon->GetSize().height;
  const unsigned size = fixed_size > 0 ? fixed_size
    : nominal == 0 ? 0 : ScaledIconSize(nominal, settings.waypoint_icon_scale);
  icon->DrawScaled(canvas, point, size);
}
