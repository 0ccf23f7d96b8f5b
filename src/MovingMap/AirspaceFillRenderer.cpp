#include "MovingMap/AirspaceFillRenderer.hpp"
#include "MovingMap/GeoClip.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "MovingMap/VertexClip.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/AirspaceWarningCopy.hpp"
#include "FlightData/Settings/AirspaceWarningConfig.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/AirspaceLook.hpp"
#include "Toolkit/Canvas/Clip.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/Shaders.hpp"
#include "Toolkit/Canvas/Triangulate.hpp"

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

Pen
AirspaceFillRenderer::GetBorderPen(const AbstractAirspace &airspace,
                                   bool thin) const noexcept
{
  const unsigned i = GetAirspaceEntryIndex(airspace, settings);
  if (settings.black_outline)
    return Pen(1, COLOR_BLACK);
  if (settings.classes[i].border_width == 0)
    return Pen();
  return thin ? look.classes[i].thin_border_pen : look.classes[i].border_pen;
}

void
AirspaceFillRenderer::DrawBorder(const AbstractAirspace &airspace,
                                 bool polygon, PixelPoint center,
                                 unsigned radius, bool thin, bool stencil)
{
  const Pen pen = GetBorderPen(airspace, thin);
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

namespace {

/* the level grid's cell side in pixels */
constexpr int BATCH_CELL = 16;

void
PushColour(std::vector<float> &v, const Color &c, unsigned n)
{
  for (unsigned i = 0; i < n; ++i)
    v.insert(v.end(), {c.Red(), c.Green(), c.Blue(), c.Alpha()});
}

/** One call of independent triangles, with a colour per vertex if any. */
template<typename P>
void
DrawTriangleList(const std::vector<P> &vertices,
                 const std::vector<float> &colours, GLenum mode = GL_TRIANGLES)
{
  if (vertices.empty())
    return;
  const bool coloured = !colours.empty();
  if (coloured) {
    glEnableVertexAttribArray(OpenGL::ATTRIB_COLOR);
    glVertexAttribPointer(OpenGL::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0,
                          colours.data());
  }
  {
    const OpenGL::ScopeVertexPointer vp(vertices.data());
    glDrawArrays(mode, 0, GLsizei(vertices.size()));
  }
  if (coloured)
    glDisableVertexAttribArray(OpenGL::ATTRIB_COLOR);
}

} // namespace

void
AirspaceFillRenderer::VisitBatched(const std::vector<const AbstractAirspace *> &list)
{
  auto &b = buffers;
  b.items.clear();
  b.item_points.clear();
  b.item_bands.clear();

  const bool simple = settings.fill_mode == 1;
  const PixelSize size = canvas.GetSize();
  const int columns = (int(size.width) + BATCH_CELL - 1) / BATCH_CELL;
  const int rows = (int(size.height) + BATCH_CELL - 1) / BATCH_CELL;
  /* per cell: one more than the highest level that touches it */
  b.cells.assign(std::size_t(columns) * std::size_t(rows), 0);
  unsigned levels = 0;

  for (const AbstractAirspace *a : list) {
    AirspaceFillBuffers::Item item{};
    item.airspace = a;
    const bool polygon = a->GetShape() != AirspaceShape::CIRCLE;
    PixelRect bounds;
    if (polygon) {
      if (!ProjectPolygon(*a))
        continue;
      bounds = GetBounds(b.points.data(), b.points.size());
      item.alone = b.points.size() > MAX_STENCIL_POINTS;
    } else {
      PixelPoint center;
      unsigned radius;
      if (!ProjectCircle(*a, center, radius))
        continue;
      const int64_t r = radius;
      auto clamp = [](int64_t v) {
        return int(std::clamp<int64_t>(v, -(1 << 30), 1 << 30));
      };
      bounds = {clamp(center.x - r), clamp(center.y - r),
                clamp(center.x + r), clamp(center.y + r)};
      item.alone = true;
    }

    const unsigned i = GetAirspaceEntryIndex(*a, settings);
    if (simple) {
      item.fill = !IsAcknowledged(*a);
      item.color = look.classes[i].fill_color.WithAlpha(48);
    } else {
      const std::uint8_t entry_mode = settings.classes[i].fill_mode;
      item.fill = !IsAcknowledged(*a) && entry_mode != 2;
      const bool whole = IsWarnedOrInside(*a) ||
        (settings.fill_mode == 0 && entry_mode == 0);
      item.second = stencil5 && WarnsForClass(*a) && !IsCleared(*a);
      item.color = look.classes[i].fill_color.WithAlpha(90);
      if (!item.alone && item.fill && !whole) {
        BuildPaddingBand(b.points.data(), b.points.size(), band_width,
                         b.band);
        item.banded = !b.band.empty();
        item.band_first = b.item_bands.size();
        item.band_count = b.band.size();
        b.item_bands.insert(b.item_bands.end(), b.band.begin(),
                            b.band.end());
      }
    }
    item.pen = GetBorderPen(*a, false);
    if (!item.alone) {
      /* a far view rounds many points onto the one before: they add
         only empty triangles and segments */
      item.first = b.item_points.size();
      for (const BulkPixelPoint &p : b.points)
        if (b.item_points.size() == item.first || !(p == b.item_points.back()))
          b.item_points.push_back(p);
      if (b.item_points.size() - item.first > 1 &&
          b.item_points.back() == b.item_points[item.first])
        b.item_points.pop_back();
      item.count = b.item_points.size() - item.first;
    }

    /* how far the band's joins and the pen's mitres reach */
    const int reach = std::max<int>(3 * item.pen.width + 2,
                                    2 * int(band_width) + 2) + 2;
    const int left = std::max(0, (bounds.left - reach) / BATCH_CELL);
    const int top = std::max(0, (bounds.top - reach) / BATCH_CELL);
    const int right = std::min(columns - 1, (bounds.right + reach) / BATCH_CELL);
    const int bottom = std::min(rows - 1, (bounds.bottom + reach) / BATCH_CELL);
    unsigned level = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        level = std::max(level, b.cells[std::size_t(y * columns + x)]);
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        b.cells[std::size_t(y * columns + x)] = level + 1;
    item.level = level;
    levels = std::max(levels, level + 1);
    b.items.push_back(item);
  }

  /* the items by level, each level in the list's order */
  thread_local std::vector<std::size_t> starts, order;
  starts.assign(levels + 1, 0);
  for (const auto &item : b.items)
    ++starts[item.level + 1];
  for (unsigned l = 0; l < levels; ++l)
    starts[l + 1] += starts[l];
  order.resize(b.items.size());
  {
    thread_local std::vector<std::size_t> next;
    next.assign(starts.begin(), starts.end() - 1);
    for (std::size_t k = 0; k < b.items.size(); ++k)
      order[next[b.items[k].level]++] = k;
  }

  for (unsigned l = 0; l < levels; ++l)
    DrawBatchLevel(order.data() + starts[l], order.data() + starts[l + 1]);
}

void
AirspaceFillRenderer::DrawBatchLevel(const std::size_t *first,
                                     const std::size_t *last)
{
  auto &b = buffers;
  auto &v = b.vertices;
  auto &c = b.colours;
  static const std::vector<float> none;
  const bool simple = settings.fill_mode == 1;

  auto points = [&](const AirspaceFillBuffers::Item &item) {
    return b.item_points.data() + item.first;
  };
  auto bands = [&](auto &&pick) {
    v.clear();
    for (auto *k = first; k != last; ++k) {
      const auto &item = b.items[*k];
      if (pick(item))
        v.insert(v.end(), b.item_bands.begin() + item.band_first,
                 b.item_bands.begin() + item.band_first + item.band_count);
    }
    DrawTriangleList(v, none);
  };
  /* the fan StencilPolygonMark() draws, as triangles */
  auto mark = [&](unsigned parity, auto &&pick) {
    v.clear();
    for (auto *k = first; k != last; ++k) {
      const auto &item = b.items[*k];
      if (!pick(item))
        continue;
      const BulkPixelPoint *p = points(item);
      const std::size_t n = item.count;
      const PixelRect r = GetBounds(p, n);
      const FloatPoint2D centre{float((r.left + r.right) / 2.0 + 0.25),
                                float((r.top + r.bottom) / 2.0 + 0.375)};
      for (std::size_t i = 0; i < n; ++i) {
        const BulkPixelPoint &q = p[(i + 1) % n];
        v.insert(v.end(), {centre, {float(p[i].x), float(p[i].y)},
                           {float(q.x), float(q.y)}});
      }
    }
    if (v.empty())
      return false;
    ColourWrites(false);
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    glStencilMask(parity);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    DrawTriangleList(v, none);
    ColourWrites(true);
    return true;
  };
  /* The fill StencilPolygonFill() draws over the bounding rectangle:
     the parity is set only where the mark's fan went, and the first
     fragment that passes clears it, so the fan itself colours the same
     pixels once each.  Whichever of the two covers fewer pixels is
     drawn.  With @p clear_band, the rectangle grows over the band and
     clears its bit too, in place of drawing the band once more. */
  auto fill = [&](unsigned parity, unsigned set, unsigned clear,
                  bool clear_band, auto &&pick) {
    v.clear();
    c.clear();
    const auto box = CanvasClip::GetClipBox(canvas.GetSize());
    for (auto *k = first; k != last; ++k) {
      const auto &item = b.items[*k];
      if (!pick(item))
        continue;
      const BulkPixelPoint *p = points(item);
      const std::size_t n = item.count;
      const PixelRect bounds = GetBounds(p, n);
      PixelRect r = bounds;
      r.Grow(1);
      r.right += 1;
      r.bottom += 1;
      if (clear_band)
        for (auto i = b.item_bands.begin() + item.band_first,
               end = i + item.band_count; i != end; ++i) {
          r.left = std::min(r.left, int(std::floor(i->x)) - 1);
          r.top = std::min(r.top, int(std::floor(i->y)) - 1);
          r.right = std::max(r.right, int(std::ceil(i->x)) + 1);
          r.bottom = std::max(r.bottom, int(std::ceil(i->y)) + 1);
        }
      r = {std::max(r.left, box.min_x), std::max(r.top, box.min_y),
           std::min(r.right, box.max_x), std::min(r.bottom, box.max_y)};
      if (r.IsEmpty())
        continue;

      const FloatPoint2D centre{float((bounds.left + bounds.right) / 2.0 + 0.25),
                                float((bounds.top + bounds.bottom) / 2.0 + 0.375)};
      double fan_area = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const BulkPixelPoint &q = p[(i + 1) % n];
        fan_area += std::fabs((p[i].x - centre.x) * (q.y - centre.y) -
                              (p[i].y - centre.y) * (q.x - centre.x)) / 2;
      }
      if (!clear_band &&
          fan_area < double(r.GetWidth()) * double(r.GetHeight())) {
        for (std::size_t i = 0; i < n; ++i) {
          const BulkPixelPoint &q = p[(i + 1) % n];
          v.insert(v.end(), {centre, {float(p[i].x), float(p[i].y)},
                             {float(q.x), float(q.y)}});
        }
        PushColour(c, item.color, unsigned(3 * n));
        continue;
      }

      const FloatPoint2D lt{float(r.left), float(r.top)},
        rt{float(r.right), float(r.top)}, lb{float(r.left), float(r.bottom)},
        rb{float(r.right), float(r.bottom)};
      /* the strip's two triangles in its vertex order */
      v.insert(v.end(), {lt, rt, lb, lb, rt, rb});
      PushColour(c, item.color, 6);
    }
    glStencilFunc(GL_EQUAL, GLint(parity | set), parity | set | clear);
    glStencilMask(clear_band ? parity | BAND : parity);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    DrawTriangleList(v, c);
  };

  auto banded = [](const auto &item) {
    return !item.alone && item.fill && item.banded;
  };
  auto second = [](const auto &item) {
    return !item.alone && item.fill && item.banded && item.second;
  };
  auto whole = [](const auto &item) {
    return !item.alone && item.fill && !item.banded;
  };

  if (std::any_of(first, last, [&](std::size_t k) {
    return banded(b.items[k]);
  })) {
    /* the bands in bit 0, the inner half of each filled */
    ColourWrites(false);
    StencilSet(BAND);
    bands(banded);
    ColourWrites(true);

    /* the band's bit goes with the last fill of each: the second one
       needs it still */
    if (mark(PARITY, banded)) {
      fill(PARITY, BAND, BORDER | CLEARED, true, [&](const auto &item) {
        return banded(item) && !item.second;
      });
      fill(PARITY, BAND, BORDER | CLEARED, false, second);
    }
    if (mark(PARITY, second))
      fill(PARITY, CLEARED_BAND, BAND | BORDER | CLEARED, true, second);
  }

  if (mark(BAND, whole))
    fill(BAND, 0, simple ? BORDER : BORDER | CLEARED, false, whole);

  for (auto *k = first; k != last; ++k) {
    const auto &item = b.items[*k];
    if (!item.alone)
      continue;
    if (simple)
      VisitSimple(*item.airspace);
    else
      VisitStencil(*item.airspace);
  }

  /* the borders: lines one call per width, wider pens' strips together */
  auto width_key = [](const Pen &pen) { return std::min<unsigned>(pen.width, 3); };
  unsigned widths = 0;
  for (auto *k = first; k != last; ++k) {
    const auto &item = b.items[*k];
    if (!item.alone && item.pen.IsDefined() && item.count >= 2)
      widths |= 1u << width_key(item.pen);
  }
  if (widths == 0)
    return;

  StencilSet(BORDER);
  auto &lines = b.strip;
  thread_local std::vector<BulkPixelPoint> outline;
  for (unsigned w = 1; w <= 3; ++w) {
    if ((widths & (1u << w)) == 0)
      continue;
    outline.clear();
    c.clear();
    for (auto *k = first; k != last; ++k) {
      const auto &item = b.items[*k];
      if (item.alone || !item.pen.IsDefined() ||
          width_key(item.pen) != w || item.count < 2)
        continue;
      const BulkPixelPoint *p = points(item);
      const std::size_t n = item.count;
      if (item.pen.width < 3) {
        /* the segments of the outline's loop */
        for (std::size_t i = 0; i < n; ++i)
          outline.insert(outline.end(), {p[i], p[(i + 1) % n]});
        PushColour(c, item.pen.color, unsigned(2 * n));
        continue;
      }
      lines.resize(LineStripCapacity(unsigned(n)));
      const unsigned count = LineToTriangles(p, unsigned(n), lines.data(),
                                             item.pen.width, true, false);
      /* the strip's triangles in its vertex order */
      for (unsigned i = 0; i + 2 < count; ++i) {
        if (i % 2 == 0)
          outline.insert(outline.end(), {lines[i], lines[i + 1], lines[i + 2]});
        else
          outline.insert(outline.end(), {lines[i + 1], lines[i], lines[i + 2]});
      }
      PushColour(c, item.pen.color, 3 * (count >= 2 ? count - 2 : 0));
    }
    if (w < 3)
      glLineWidth(GLfloat(w));
    DrawTriangleList(outline, c, w < 3 ? GL_LINES : GL_TRIANGLES);
  }
}
