#include "WaypointIconRenderer.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/Clip.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/Shaders.hpp"
#include "Toolkit/Canvas/Triangulate.hpp"
#include "Look/WaypointLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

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

bool
WaypointIconBatch::BeginSymbol(Canvas &canvas, int x0, int y0, int x1,
                               int y1)
{
  constexpr int LIMIT = 30000;
  if (x0 < -LIMIT || y0 < -LIMIT || x1 > LIMIT || y1 > LIMIT || x1 <= x0 ||
      y1 <= y0)
    return false;
  if (merge_all) {
    if (levels.empty())
      levels.resize(1);
    current = 0;
    used = 1;
    return true;
  }

  const PixelSize size = canvas.GetSize();
  const int c = int((size.width + CELL - 1) / CELL);
  const int r = int((size.height + CELL - 1) / CELL);
  if (c != columns || r != rows) {
    Flush(canvas);
    columns = std::max(c, 1);
    rows = std::max(r, 1);
    cells.assign(std::size_t(columns) * rows, 0);
    marked.clear();
  }

  /* beyond the canvas, the edge cells stand for the rest */
  auto column = [&](int x) { return std::clamp(x / CELL, 0, columns - 1); };
  auto row = [&](int y) { return std::clamp(y / CELL, 0, rows - 1); };
  const int cx0 = column(std::max(x0, 0)), cx1 = column(std::max(x1 - 1, 0));
  const int cy0 = row(std::max(y0, 0)), cy1 = row(std::max(y1 - 1, 0));

  unsigned level = 0;
  for (int y = cy0; y <= cy1; ++y)
    for (int x = cx0; x <= cx1; ++x)
      level = std::max<unsigned>(level, cells[std::size_t(y) * columns + x]);
  if (level >= MAX_LEVELS) {
    Flush(canvas);
    level = 0;
  }

  for (int y = cy0; y <= cy1; ++y)
    for (int x = cx0; x <= cx1; ++x) {
      const unsigned i = unsigned(y * columns + x);
      if (cells[i] == 0)
        marked.push_back(i);
      cells[i] = std::uint8_t(level + 1);
    }
  current = level;
  if (levels.size() <= level)
    levels.resize(level + 1);
  used = std::max(used, level + 1);
  return true;
}

namespace {

void
PushColour(std::vector<float> &colours, const Color &c)
{
  colours.insert(colours.end(), {c.Red(), c.Green(), c.Blue(), c.Alpha()});
}

} // namespace

void
WaypointIconBatch::AddCircle(PixelPoint center, unsigned radius,
                             const Color &fill, const Color &outline,
                             unsigned pen_width)
{
  /* the quad of Canvas::DrawCircle() twice: the outline's disc, then the
     fill's disc inside it (the fill is opaque, so the pixels are those
     of the one-pass circle program) */
  const int r = int(radius);
  const BulkPixelPoint lt(std::int16_t(center.x - r), std::int16_t(center.y - r));
  const BulkPixelPoint rt(std::int16_t(center.x + r), std::int16_t(center.y - r));
  const BulkPixelPoint lb(std::int16_t(center.x - r), std::int16_t(center.y + r));
  const BulkPixelPoint rb(std::int16_t(center.x + r), std::int16_t(center.y + r));
  auto disc = [&](const Color &colour, float disc_radius) {
    Fills &fills = levels[current].symbol_fills;
    for (const BulkPixelPoint &p : {lt, rt, lb, lb, rt, rb}) {
      fills.points.push_back(p);
      PushColour(fills.colours, colour);
      fills.discs.insert(fills.discs.end(),
                                {float(center.x), float(center.y),
                                 disc_radius, 0.f});
    }
  };
  const float radius2 = float(radius);
  const float radius1 = radius2 - float(pen_width);
  disc(outline, radius2);
  if (radius1 >= 0)
    disc(fill, radius1);
}

void
WaypointIconBatch::AddPolygon(bool runway, const PixelPoint *points,
                              std::size_t n, const Color &fill,
                              const Color &outline)
{
  if (n < 2 || n > 16)
    return;

  BulkPixelPoint bulk[16];
  for (std::size_t i = 0; i < n; ++i)
    bulk[i] = CanvasClip::Narrow(points[i]);

  Level &level = levels[current];
  Fills &fills = runway ? level.runway_fills : level.symbol_fills;
  if (n > 2) {
    GLushort indices[PolygonIndexCapacity(16)];
    const unsigned count = PolygonToTriangles(bulk, unsigned(n), indices, 1);
    for (unsigned i = 0; i < count; ++i) {
      fills.points.push_back(bulk[indices[i]]);
      PushColour(fills.colours, fill);
      fills.discs.insert(fills.discs.end(), {0.f, 0.f, -1.f, 0.f});
    }
  }

  Outlines &lines = runway ? level.runway_outlines : level.symbol_outlines;
  for (std::size_t i = 0; i < n; ++i) {
    for (const BulkPixelPoint &p : {bulk[i], bulk[(i + 1) % n]}) {
      lines.points.push_back(p);
      PushColour(lines.colours, outline);
      lines.discs.insert(lines.discs.end(), {0.f, 0.f, -1.f, 0.f});
    }
  }
}

namespace {

/* with the disc program in use and its attributes enabled */
void
DrawNow(GLenum mode, const std::vector<BulkPixelPoint> &points,
        const std::vector<float> &colours, const std::vector<float> &discs)
{
  if (points.empty())
    return;
  glVertexAttribPointer(OpenGL::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0,
                        colours.data());
  glVertexAttribPointer(OpenGL::ATTRIB_TEXCOORD, 4, GL_FLOAT, GL_FALSE, 0,
                        discs.data());
  const OpenGL::ScopeVertexPointer vp(points.data());
  glDrawArrays(mode, 0, GLsizei(points.size()));
}

template<typename T>
void
Append(std::vector<T> &to, const std::vector<T> &from)
{
  to.insert(to.end(), from.begin(), from.end());
}

} // namespace

void
WaypointIconBatch::Flush(Canvas &canvas)
{
  (void)canvas;
  if (used == 0)
    return;

  OpenGL::disc_shader.Use();
  glEnableVertexAttribArray(OpenGL::ATTRIB_COLOR);
  glEnableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  glLineWidth(1);
  for (unsigned i = 0; i < used; ++i) {
    Level &l = levels[i];
    if (merge_all) {
      Append(l.symbol_fills.points, l.runway_fills.points);
      Append(l.symbol_fills.colours, l.runway_fills.colours);
      Append(l.symbol_fills.discs, l.runway_fills.discs);
      Append(l.symbol_outlines.points, l.runway_outlines.points);
      Append(l.symbol_outlines.colours, l.runway_outlines.colours);
      Append(l.symbol_outlines.discs, l.runway_outlines.discs);
      l.runway_fills = {};
      l.runway_outlines = {};
    }

    const std::pair<GLenum, Fills *> steps[] = {
      {GL_TRIANGLES, &l.symbol_fills}, {GL_LINES, &l.symbol_outlines},
      {GL_TRIANGLES, &l.runway_fills}, {GL_LINES, &l.runway_outlines},
    };
    for (const auto &[mode, f] : steps) {
      DrawNow(mode, f->points, f->colours, f->discs);
      f->points.clear();
      f->colours.clear();
      f->discs.clear();
    }
  }
  glDisableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  glDisableVertexAttribArray(OpenGL::ATTRIB_COLOR);
  OpenGL::solid_shader.Use();
  used = 0;
  current = 0;
  for (unsigned i : marked)
    cells[i] = 0;
  marked.clear();
}

namespace {

/** The drawn radius of a symbol of @p radius. */
int
SymbolRadius(double radius) noexcept
{
  return std::max(int(std::lround(radius)), 1);
}

void
DrawLandableSymbol(Canvas &canvas, PixelPoint p, bool airport, double radius)
{
  if (airport) {
    canvas.DrawCircle(p, unsigned(std::max(std::lround(radius), 1l)));
  } else {
    const int r = SymbolRadius(radius);
    const PixelPoint diamond[] = {
      {p.x, p.y - r}, {p.x + r, p.y}, {p.x, p.y + r}, {p.x - r, p.y},
    };
    canvas.DrawPolygon(diamond, 4);
  }
}

} // namespace

bool
WaypointIconRenderer::BatchVectorLandable(PixelPoint point, bool airport,
                                          const LandableFills &fills,
                                          double g, const PixelPoint *runway)
{
  const Brush &first = GetBrush(fills.first), &second = GetBrush(fills.second);
  const Brush &white = look.white_brush;
  /* the outline's disc is covered by an opaque fill only */
  for (const Brush *b : {&first, &second, &white})
    if (b->color.Alpha() < 1)
      return false;

  const int symbol = SymbolRadius(g);
  const int ring = fills.ring ? SymbolRadius(1.5 * g) : symbol;
  /* a diamond ring's outline is drawn after the symbol's fill here: they
     must not touch */
  if (fills.ring && !airport && ring - symbol < 2)
    return false;

  /* a line's pixels reach one beyond its points */
  int x0 = point.x - ring - 2, x1 = point.x + ring + 3;
  int y0 = point.y - ring - 2, y1 = point.y + ring + 3;
  if (runway != nullptr)
    for (unsigned i = 0; i < 4; ++i) {
      x0 = std::min(x0, runway[i].x - 2);
      x1 = std::max(x1, runway[i].x + 3);
      y0 = std::min(y0, runway[i].y - 2);
      y1 = std::max(y1, runway[i].y + 3);
    }
  if (!batch->BeginSymbol(canvas, x0, y0, x1, y1))
    return false;

  auto add = [&](const Brush &brush, int radius) {
    canvas.Select(brush);
    if (airport) {
      batch->AddCircle(point, unsigned(radius), brush.color, COLOR_BLACK, 1);
    } else {
      const PixelPoint diamond[] = {
        {point.x, point.y - radius}, {point.x + radius, point.y},
        {point.x, point.y + radius}, {point.x - radius, point.y},
      };
      batch->AddPolygon(false, diamond, 4, brush.color, COLOR_BLACK);
    }
  };
  if (fills.ring)
    add(first, ring);
  add(second, symbol);

  if (runway != nullptr) {
    canvas.Select(white);
    batch->AddPolygon(true, runway, 4, white.color, COLOR_BLACK);
  }
  return true;
}

void
WaypointIconRenderer::DrawVectorLandable(const Waypoint &waypoint,
                                         PixelPoint point,
                                         WaypointReachability state)
{
  const double e = LandableSizeUnit(settings, Layout::font_scale, fixed_size);
  const double g = 10 * e;
  const bool airport = waypoint.IsAirport();

  canvas.Select(Pen(1, COLOR_BLACK));
  const LandableFills fills =
    ChooseLandableFills(settings.landable_style, airport, state);

  std::array<PixelPoint, 4> runway;
  bool has_runway = false;
  if (waypoint.runway.IsDirectionDefined()) {
    double gr = g;
    if (settings.scale_runway_length && waypoint.runway.IsLengthDefined())
      gr *= 0.5 + 0.25 * ((int(waypoint.runway.length) - 500) / 500);
    has_runway = RunwayShape(point, e, gr,
                             Angle::Degrees(waypoint.runway.direction) -
                             screen_rotation, runway);
  }

  if (batch != nullptr) {
    if (BatchVectorLandable(point, airport, fills, g,
                            has_runway ? runway.data() : nullptr))
      return;
    batch->Interrupt(canvas);
  }

  if (fills.ring) {
    canvas.Select(GetBrush(fills.first));
    DrawLandableSymbol(canvas, point, airport, 1.5 * g);
  }
  canvas.Select(GetBrush(fills.second));
  DrawLandableSymbol(canvas, point, airport, g);

  if (!has_runway)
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
  if (batch != nullptr)
    batch->Interrupt(canvas);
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
  if (batch != nullptr)
    batch->Interrupt(canvas);
  icon->DrawScaled(canvas, point, size);
}
