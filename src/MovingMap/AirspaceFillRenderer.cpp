#include "MovingMap/AirspaceFillRenderer.hpp"
#include "MovingMap/GeoClip.hpp"
#include "MovingMap/Projection/WindowProjection.hpp"
#include "MovingMap/VertexClip.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/AirspaceWarningCopy.hpp"
#include "FlightData/Settings/AirspaceWarningConfig.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/AirspaceLook.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t MAX_BAND_VERTICES = 768000;

/** Passes where the bits @p set are set and @p clear are clear. */
void
StencilTest(unsigned set, unsigned clear) noexcept
{
  glStencilFunc(GL_EQUAL, GLint(set), set | clear);
  glStencilMask(0);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

/** Colour writes off; the drawing sets @p bits. */
void
StencilSet(unsigned bits) noexcept
{
  glStencilFunc(GL_ALWAYS, GLint(bits), 0xff);
  glStencilMask(bits);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

void
ColourWrites(bool on) noexcept
{
  const GLboolean b = on ? GL_TRUE : GL_FALSE;
  glColorMask(b, b, b, b);
}

PixelRect
GetBounds(const BulkPixelPoint *p, std::size_t n) noexcept
{
  PixelRect r{p[0].x, p[0].y, p[0].x, p[0].y};
  for (std::size_t i = 1; i < n; ++i) {
    r.left = std::min<int>(r.left, p[i].x);
    r.right = std::max<int>(r.right, p[i].x);
    r.top = std::min<int>(r.top, p[i].y);
    r.bottom = std::max<int>(r.bottom, p[i].y);
  }
  return r;
}

} // namespace

unsigned
GetAirspaceEntryIndex(const AbstractAirspace &airspace,
                      const AirspaceRendererSettings &settings) noexcept
{
  const unsigned type = unsigned(airspace.GetType());
  if (airspace.GetType() != AirspaceClass::OTHER &&
      type < AIRSPACECLASSCOUNT && settings.classes[type].display)
    return type;
  return std::min(unsigned(airspace.GetClass()), AIRSPACECLASSCOUNT - 1);
}

void
BuildPaddingBand(const BulkPixelPoint *points, std::size_t n, double width,
                 std::vector<FloatPoint2D> &band)
{
  band.clear();
  if (n > AirspaceFillRenderer::MAX_STENCIL_POINTS)
    return;

  struct P { double x, y; };
  thread_local std::vector<P> v;
  v.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const P p{double(points[i].x), double(points[i].y)};
    if (!v.empty() && v.back().x == p.x && v.back().y == p.y)
      continue;
    v.push_back(p);
  }
  if (v.size() > 1 && v.back().x == v.front().x && v.back().y == v.front().y)
    v.pop_back();
  const std::size_t m = v.size();
  if (m < 3)
    return;

  const double h = width / 2;
  thread_local std::vector<P> offsets;
  offsets.resize(m);
  for (std::size_t i = 0; i < m; ++i) {
    const P &a = v[i], &b = v[(i + 1) % m];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l = std::hypot(dx, dy);
    if (l <= 0) {
      band.clear();
      return;
    }
    offsets[i] = {-dy * h / l, dx * h / l};
  }

  band.reserve(std::min(m * 12, MAX_BAND_VERTICES));
  auto f = [](double x, double y) { return FloatPoint2D{float(x), float(y)}; };

  for (std::size_t i = 0; i < m && band.size() + 12 <= MAX_BAND_VERTICES;
       ++i) {
    const P &a = v[i], &b = v[(i + 1) % m];
    const P &o = offsets[i];
    band.insert(band.end(), {f(a.x + o.x, a.y + o.y), f(a.x - o.x, a.y - o.y),
                             f(b.x + o.x, b.y + o.y), f(b.x + o.x, b.y + o.y),
                             f(a.x - o.x, a.y - o.y), f(b.x - o.x, b.y - o.y)});

    /* the join at point b between edge i and edge i+1 */
    const P &pa = o, &pb = offsets[(i + 1) % m];
    const double c = pa.x * pb.y - pa.y * pb.x;
    if (c == 0)
      continue;
    const double s = c > 0 ? -1 : 1;
    const P A{b.x + s * pa.x, b.y + s * pa.y};
    const P B{b.x + s * pb.x, b.y + s * pb.y};
    /* the two offset edges: A along edge i, B along edge i+1 */
    const P &next = v[(i + 2) % m];
    const P da{b.x - a.x, b.y - a.y}, db{next.x - b.x, next.y - b.y};
    const double det = da.x * db.y - da.y * db.x;
    bool joined = false;
    if (std::fabs(det) > 1e-6) {
      const double t = ((B.x - A.x) * db.y - (B.y - A.y) * db.x) / det;
      const P M{A.x + t * da.x, A.y + t * da.y};
      if (std::hypot(M.x - b.x, M.y - b.y) <= 4 * h) {
        band.insert(band.end(), {f(b.x, b.y), f(A.x, A.y), f(M.x, M.y),
                                 f(b.x, b.y), f(M.x, M.y), f(B.x, B.y)});
        joined = true;
      }
    }
    if (!joined)
      band.insert(band.end(), {f(b.x, b.y), f(A.x, A.y), f(B.x, B.y)});
  }
}

AirspaceFillRenderer::AirspaceFillRenderer(Canvas &_canvas,
                                           const WindowProjection &_projection,
                                           const GeoClip &_clip,
                                           AirspaceFillBuffers &_buffers,
                                           const AirspaceLook &_look,
                                           const AirspaceWarningCopy &_warnings,
                                           const AirspaceRendererSettings &_settings,
                                           const AirspaceWarningConfig *_warning_config,
                                           unsigned _band_width) noexcept
  :canvas(_canvas), projection(_projection), clip(_clip), buffers(_buffers),
   look(_look), warnings(_warnings), settings(_settings),
   warning_config(_warning_config), band_width(_band_width)
{
}

bool
AirspaceFillRenderer::IsAcknowledged(const AbstractAirspace &a) const noexcept
{
  return !a.IsActive() || warnings.acknowledged.contains(&a);
}

bool
AirspaceFillRenderer::IsCleared(const AbstractAirspace &a) const noexcept
{
  return a.IsActive() &&
    std::find(warnings.cleared.begin(), warnings.cleared.end(), &a) !=
    warnings.cleared.end();
}

bool
AirspaceFillRenderer::IsWarnedOrInside(const AbstractAirspace &a) const noexcept
{
  return warnings.HasWarning(a) || warnings.IsInside(a);
}

bool
AirspaceFillRenderer::WarnsForClass(const AbstractAirspace &a) const noexcept
{
  if (warning_config == nullptr)
    return false;
  return warning_config->IsClassEnabled(a.GetClass()) ||
    warning_config->IsClassEnabled(a.GetType());
}

bool
AirspaceFillRenderer::ProjectPolygon(const AbstractAirspace &airspace)
{
  const auto &border = airspace.GetPoints();
  buffers.points.clear();
  if (border.size() < 3)
    return false;

  buffers.geo.clear();
  for (const auto &p : border)
    buffers.geo.push_back(p.GetLocation());
  if (clip.ClipPolygon(buffers.clipped, buffers.geo.data(),
                       buffers.geo.size()) < 3)
    return false;

  buffers.screen.clear();
  for (const auto &g : buffers.clipped)
    buffers.screen.push_back(projection.GeoToScreen(g));
  MapVertexClip::ClipPolygonToShort(buffers.screen.data(),
                                    buffers.screen.size(),
                                    MapVertexClip::GetBox(canvas.GetSize()),
                                    buffers.points);
  return buffers.points.size() >= 3;
}

bool
AirspaceFillRenderer::ProjectCircle(const AbstractAirspace &airspace,
                                    PixelPoint &center,
                                    unsigned &radius) const noexcept
{
  const auto &circle = static_cast<const AirspaceCircle &>(airspace);
  center = projection.GeoToScreen(circle.GetCenter());
  const double r = std::round(circle.GetRadius() * projection.GetScale());
  radius = unsigned(std::min(r, 1e6));
  const int64_t reach = int64_t(radius) + 64;
  return center.x + reach >= 0 &&
    center.x - reach <= int64_t(canvas.GetWidth()) &&
    center.y + reach >= 0 &&
    center.y - reach <= int64_t(canvas.GetHeight());
}

void
AirspaceFillRenderer::StencilPolygonMark(unsigned parity)
{
  const BulkPixelPoint *p = buffers.points.data();
  const std::size_t n = buffers.points.size();
  const PixelRect r = GetBounds(p, n);
  auto &fan = buffers.fan;
  fan.clear();
  fan.push_back({float((r.left + r.right) / 2.0 + 0.25),
                 float((r.top + r.bottom) / 2.0 + 0.375)});
  for (std::size_t i = 0; i < n; ++i)
    fan.push_back({float(p[i].x), float(p[i].y)});
  fan.push_back({float(p[0].x), float(p[0].y)});

  ColourWrites(false);
  glStencilFunc(GL_ALWAYS, 0, 0xff);
  glStencilMask(parity);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
  canvas.Select(Brush(COLOR_BLACK));
  canvas.DrawFilledTriangleFan(fan.data(), fan.size());
  ColourWrites(true);
}

void
AirspaceFillRenderer::StencilPolygonFill(unsigned parity, unsigned set,
                                         unsigned clear, Color color)
{
  StencilPolygonMark(parity);

  PixelRect r = GetBounds(buffers.points.data(), buffers.points.size());
  r.Grow(1);
  r.right += 1;
  r.bottom += 1;
  glStencilFunc(GL_EQUAL, GLint(parity | set), parity | set | clear);
  glStencilMask(parity);
  glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
  canvas.DrawFilledRectangle(r, color);
}

void
AirspaceFillRenderer::DrawBorder(const AbstractAirspace &airspace,
                                 bool polygon, PixelPoint center,
                                 unsigned radius, bool thin, bool stencil)
{
  const unsigned i = GetAirspaceEntryIndex(airspace, settings);
  Pen pen;
  if (settings.black_outline)
    pen = Pen(1, COLOR_BLACK);
  else if (settings.classes[i].border_width == 0)
    return;
  else
    pen = thin ? look.classes[i].thin_border_pen : look.classes[i].border_pen;
  if (!pen.IsDefined())
    return;

  if (stencil)
    StencilSet(BORDER);

  canvas.Select(pen);
  canvas.SelectHollowBrush();
  if (polygon)
    canvas.DrawPolygon(buffers.points.data(), buffers.points.size());
  else
    canvas.DrawCircle(center, radius);
}

void
AirspaceFillRenderer::VisitSimple(const AbstractAirspace &airspace)
{
  const bool polygon = airspace.GetShape() != AirspaceShape::CIRCLE;
  PixelPoint center;
  unsigned radius = 0;
  if (polygon ? !ProjectPolygon(airspace)
              : !ProjectCircle(airspace, center, radius))
    return;

  const unsigned i = GetAirspaceEntryIndex(airspace, settings);
  const unsigned mode = settings.fill_mode;
  const bool fill = !IsAcknowledged(airspace) &&
    (mode == 1 || (mode == 5 && IsWarnedOrInside(airspace)));

  if (fill) {
    const Color color = look.classes[i].fill_color.WithAlpha(48);
    if (polygon && stencil3 &&
        buffers.points.size() <= MAX_STENCIL_POINTS) {
      StencilPolygonFill(BAND, 0, BORDER, color);
    } else {
      if (stencil2)
        StencilTest(0, BORDER);
      canvas.SelectNullPen();
      canvas.Select(Brush(color));
      if (polygon)
        canvas.DrawPolygon(buffers.points.data(), buffers.points.size());
      else
        canvas.DrawCircle(center, radius);
    }
  }

  DrawBorder(airspace, polygon, center, radius, mode == 4 || mode == 5,
             stencil2);
}

void
AirspaceFillRenderer::VisitStencil(const AbstractAirspace &airspace)
{
  const bool polygon = airspace.GetShape() != AirspaceShape::CIRCLE;
  PixelPoint center;
  unsigned radius = 0;
  if (polygon ? !ProjectPolygon(airspace)
              : !ProjectCircle(airspace, center, radius))
    return;

  const unsigned i = GetAirspaceEntryIndex(airspace, settings);
  const std::uint8_t entry_mode = settings.classes[i].fill_mode;
  const bool fill = !IsAcknowledged(airspace) && entry_mode != 2;
  const bool whole = IsWarnedOrInside(airspace) ||
    (settings.fill_mode == 0 && entry_mode == 0);
  const bool second = stencil5 && WarnsForClass(airspace) &&
    !IsCleared(airspace);
  const Color color = look.classes[i].fill_color.WithAlpha(90);

  if (fill && !polygon) {
    canvas.SelectNullPen();
    if (whole || band_width >= 2 * radius) {
      if (stencil2)
        StencilTest(0, BORDER | CLEARED);
      canvas.Select(Brush(color));
      canvas.DrawCircle(center, radius);
    } else {
      if (stencil2)
        StencilTest(0, BORDER | CLEARED);
      canvas.SelectHollowBrush();
      /* the canvas lays a circle's pen inwards from the radius: this is
         the inner half of the band */
      canvas.Select(Pen(std::uint8_t(std::min(band_width / 2, 255u)), color));
      canvas.DrawCircle(center, radius);
      if (second) {
        StencilTest(CLEARED_BAND, BAND | BORDER | CLEARED);
        canvas.SelectNullPen();
        canvas.Select(Brush(color));
        canvas.DrawCircle(center, radius);
      }
    }
  } else if (fill) {
    const bool stencil_fill = stencil3 &&
      buffers.points.size() <= MAX_STENCIL_POINTS;
    if (stencil_fill && !whole)
      BuildPaddingBand(buffers.points.data(), buffers.points.size(),
                       band_width, buffers.band);
    else
      buffers.band.clear();

    if (stencil_fill && !whole && !buffers.band.empty()) {
      /* the band in bit 0, the inner half of it filled */
      ColourWrites(false);
      StencilSet(BAND);
      canvas.Select(Brush(COLOR_BLACK));
      canvas.DrawFilledTriangles(buffers.band.data(), buffers.band.size());
      ColourWrites(true);

      StencilPolygonFill(PARITY, BAND, BORDER | CLEARED, color);
      if (second)
        StencilPolygonFill(PARITY, CLEARED_BAND, BAND | BORDER | CLEARED,
                           color);

      ColourWrites(false);
      glStencilFunc(GL_ALWAYS, 0, 0xff);
      glStencilMask(BAND);
      glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
      canvas.Select(Brush(COLOR_BLACK));
      canvas.DrawFilledTriangles(buffers.band.data(), buffers.band.size());
      ColourWrites(true);
    } else if (stencil_fill) {
      /* no band: the whole polygon */
      StencilPolygonFill(BAND, 0, BORDER | CLEARED, color);
    } else {
      if (stencil2)
        StencilTest(0, BORDER | CLEARED);
      canvas.SelectNullPen();
      canvas.Select(Brush(color));
      canvas.DrawPolygon(buffers.points.data(), buffers.points.size());
    }
  }

  DrawBorder(airspace, polygon, center, radius, false, stencil2);
}

void
AirspaceFillRenderer::VisitCleared(const AbstractAirspace &airspace)
{
  if (!IsCleared(airspace))
    return;

  const bool polygon = airspace.GetShape() != AirspaceShape::CIRCLE;
  PixelPoint center;
  unsigned radius = 0;
  if (polygon ? !ProjectPolygon(airspace)
              : !ProjectCircle(airspace, center, radius))
    return;

  ColourWrites(false);
  canvas.Select(Brush(COLOR_BLACK));
  canvas.SelectNullPen();
  if (!polygon) {
    StencilSet(CLEARED);
    canvas.DrawCircle(center, radius);
  } else if (stencil3 && buffers.points.size() <= MAX_STENCIL_POINTS) {
    StencilPolygonMark(PARITY);
    ColourWrites(false);
    PixelRect r = GetBounds(buffers.points.data(), buffers.points.size());
    r.Grow(1);
    r.right += 1;
    r.bottom += 1;
    /* bit 3 where the parity is set, then the parity cleared */
    glStencilFunc(GL_EQUAL, GLint(PARITY | CLEARED), PARITY);
    glStencilMask(CLEARED);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    canvas.DrawFilledRectangle(r, COLOR_BLACK);
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    glStencilMask(PARITY);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    canvas.DrawFilledRectangle(r, COLOR_BLACK);
  } else {
    StencilSet(CLEARED);
    canvas.DrawPolygon(buffers.points.data(), buffers.points.size());
  }

  if (stencil5 && look.thick_pen.IsDefined()) {
    StencilSet(CLEARED_BAND);
    canvas.SelectHollowBrush();
    canvas.Select(Pen(look.thick_pen.width, COLOR_BLACK));
    if (polygon)
      canvas.DrawPolygon(buffers.points.data(), buffers.points.size());
    else
      canvas.DrawCircle(center, radius);
  }
  ColourWrites(true);
}
