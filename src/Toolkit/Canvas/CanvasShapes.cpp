#include "Canvas.hpp"
#include "ArcGeometry.hpp"
#include "Clip.hpp"
#include "GLState.hpp"
#include "Shaders.hpp"
#include "Triangulate.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

using namespace OpenGL;

namespace {

/* Scratch buffers shared by all canvases; they grow and never shrink
   (UI thread only, thread_local keeps CPU-only users apart). */
thread_local std::vector<GLushort> index_buffer;
thread_local std::vector<BulkPixelPoint> strip_buffer;
thread_local std::vector<BulkPixelPoint> narrow_buffer;
thread_local std::vector<PixelPoint> clip_buffer;
thread_local std::vector<unsigned> piece_lengths;
thread_local std::vector<GLfixed> fixed_buffer;
thread_local std::vector<PixelPoint> polar_buffer;

/** A radius as arc code takes it (absurd ones clamped). */
constexpr int
ToRadius(unsigned radius) noexcept
{
  return int(std::min(radius, unsigned(INT32_MAX)));
}

/** Points of up to two arcs. */
using ArcBuffer = std::array<PixelPoint, 2 * ArcGeometry::kMaxArcPoints>;

/** How far a pen of @p width can reach beyond the points it outlines. */
constexpr int32_t
PenReach(unsigned width) noexcept
{
  /* mitres reach up to 2.5 widths */
  return int32_t(3 * width + 2);
}

/** Narrows points that lie inside a clip box into narrow_buffer. */
const BulkPixelPoint *
NarrowAll(const PixelPoint *points, std::size_t n) noexcept
{
  narrow_buffer.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    narrow_buffer[i] = CanvasClip::Narrow(points[i]);
  return narrow_buffer.data();
}

} // namespace

void
Canvas::FillPolygon(const BulkPixelPoint *points, std::size_t n,
                    const Color &color) noexcept
{
  if (n < 3 || n > 65536)
    return;

  const unsigned capacity = PolygonIndexCapacity(unsigned(n));
  if (index_buffer.size() < capacity)
    index_buffer.resize(capacity);

  const unsigned count =
    PolygonToTriangles(points, unsigned(n), index_buffer.data(), 1);
  if (count == 0)
    return;

  SetColor(color);
  const ScopeVertexPointer vp(points);
  glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_SHORT,
                 index_buffer.data());
}

void
Canvas::DrawThickStrip(const BulkPixelPoint *points, std::size_t n,
                       unsigned width, bool loop, bool square_caps) noexcept
{
  const unsigned capacity = LineStripCapacity(unsigned(n));
  if (strip_buffer.size() < capacity)
    strip_buffer.resize(capacity);

  const unsigned count = LineToTriangles(points, unsigned(n),
                                         strip_buffer.data(), width,
                                         loop, square_caps);
  if (count == 0)
    return;

  SetColor(pen.color);
  const ScopeVertexPointer vp(strip_buffer.data());
  glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(count));
}

void
Canvas::DrawOutline(const BulkPixelPoint *points, std::size_t n) noexcept
{
  if (pen.width == 0 || n < 2)
    return;

  if (pen.width >= 3) {
    DrawThickStrip(points, n, pen.width, true, false);
    return;
  }

  ApplyPen(pen);
  const ScopeVertexPointer vp(points);
  glDrawArrays(GL_LINE_LOOP, 0, GLsizei(n));
}

void
Canvas::DrawShape(const BulkPixelPoint *points, std::size_t n,
                  bool fan) noexcept
{
  if (brush.IsHollow() && pen.width == 0)
    return;

  if (!brush.IsHollow() && n > 2) {
    if (fan) {
      SetColor(brush.color);
      const ScopeVertexPointer vp(points);
      glDrawArrays(GL_TRIANGLE_FAN, 0, GLsizei(n));
    } else
      FillPolygon(points, n, brush.color);
  }

  if (NeedsOutline())
    DrawOutline(points, n);
}

void
Canvas::DrawShape(const PixelPoint *points, std::size_t n, bool fan) noexcept
{
  if (n == 0 || (brush.IsHollow() && pen.width == 0))
    return;

  const CanvasClip::Box bounds = CanvasClip::GetBounds(points, n);
  const int32_t reach = PenReach(pen.width);
  const CanvasClip::Box visible{-reach, -reach,
                                int32_t(size.width) + reach,
                                int32_t(size.height) + reach};
  if (!visible.Overlaps(bounds))
    /* wholly outside */
    return;

  const CanvasClip::Box box = CanvasClip::GetClipBox(size);
  if (box.Contains(bounds)) {
    DrawShape(NarrowAll(points, n), n, fan);
    return;
  }

  /* cut what lies beyond the 16-bit range; the cuts run far outside the
     canvas, so the visible part stays exact */
  CanvasClip::ClipPolygon(points, n, box, clip_buffer);
  if (clip_buffer.size() < 3)
    return;

  DrawShape(NarrowAll(clip_buffer.data(), clip_buffer.size()),
            clip_buffer.size(), fan);
}

void
Canvas::DrawPolygon(const PixelPoint *points, std::size_t n) noexcept
{
  DrawShape(points, n, false);
}

void
Canvas::DrawPolygon(const BulkPixelPoint *points, std::size_t n) noexcept
{
  DrawShape(points, n, false);
}

void
Canvas::DrawTriangleFan(const PixelPoint *points, std::size_t n) noexcept
{
  DrawShape(points, n, true);
}

void
Canvas::DrawTriangleFan(const BulkPixelPoint *points, std::size_t n) noexcept
{
  DrawShape(points, n, true);
}

void
Canvas::DrawFilledTriangles(const FloatPoint2D *points, std::size_t n) noexcept
{
  if (points == nullptr || brush.IsHollow() || n < 3)
    return;

  SetColor(brush.color);
  const ScopeVertexPointer vp(points);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(n));
}

void
Canvas::DrawFilledTriangleFan(const FloatPoint2D *points,
                              std::size_t n) noexcept
{
  if (points == nullptr || brush.IsHollow() || n < 3)
    return;

  SetColor(brush.color);
  const ScopeVertexPointer vp(points);
  glDrawArrays(GL_TRIANGLE_FAN, 0, GLsizei(n));
}

void
Canvas::DrawPolarPolygon(std::span<const PolarShapePoint> shape, PixelPoint center,
                         unsigned scale, Angle rotation) noexcept
{
  polar_buffer.resize(shape.size());
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const double radius = shape[i].radius * scale;
    const unsigned index = ArcGeometry::ToIndex(rotation + shape[i].angle);
    polar_buffer[i] = {
      int32_t(center.x + std::lround(radius * ArcGeometry::Sin(index) / 1024)),
      int32_t(center.y - std::lround(radius * ArcGeometry::Cos(index) / 1024)),
    };
  }

  DrawPolygon(polar_buffer.data(), polar_buffer.size());
}

/* lines */

void
Canvas::DrawLineStrip(const BulkPixelPoint *points, std::size_t n) noexcept
{
  ApplyPen(pen);
  const ScopeVertexPointer vp(points);
  glDrawArrays(GL_LINE_STRIP, 0, GLsizei(n));
}

void
Canvas::DrawLine(PixelPoint a, PixelPoint b) noexcept
{
  if (pen.width == 0)
    return;

  PixelPoint ca = a, cb = b;
  if (!CanvasClip::ClipSegment(ca, cb, CanvasClip::GetClipBox(size)))
    return;

  const BulkPixelPoint vertices[2] = {
    CanvasClip::Narrow(ca), CanvasClip::Narrow(cb),
  };

  if (pen.style == Pen::SOLID) {
    DrawLineStrip(vertices, 2);
    return;
  }

  const bool dashed = pen.style <= Pen::DASH3;
  dashed_shader.Use();
  glUniform1f(dashed_shader.period, dashed ? 32.f : 1.f);
  glUniform1f(dashed_shader.ratio, dashed ? 0.6f : 1.f);
  /* the unclipped start keeps the dash phase of the whole line */
  const auto start = ToNormalisedDeviceCoordinates(a);
  glUniform2f(dashed_shader.start, start[0], start[1]);

  DrawLineStrip(vertices, 2);
  solid_shader.Use();
}

void
Canvas::DrawExactPolyline(const PixelPoint *points, std::size_t n,
                          const Color &color, unsigned width) noexcept
{
  if (width == 0 || n < 2)
    return;

  CanvasClip::ClipPolyline(points, n, CanvasClip::GetClipBox(size),
                           strip_buffer, piece_lengths);

  SetColor(color);
  glLineWidth(GLfloat(width));

  std::size_t first = 0;
  for (const unsigned length : piece_lengths) {
    fixed_buffer.resize(2 * length);
    for (unsigned i = 0; i < length; ++i) {
      /* pixel centres in 16.16 fixed point */
      fixed_buffer[2 * i] = GLfixed(strip_buffer[first + i].x) * 65536 + 32768;
      fixed_buffer[2 * i + 1] =
        GLfixed(strip_buffer[first + i].y) * 65536 + 32768;
    }

    const ScopeVertexPointer vp(fixed_buffer.data());
    glDrawArrays(GL_LINE_STRIP, 0, GLsizei(length));
    first += length;
  }
}

void
Canvas::DrawExactLine(PixelPoint a, PixelPoint b) noexcept
{
  const PixelPoint points[2] = {a, b};
  DrawExactPolyline(points, 2, pen.color, pen.width);
}

void
Canvas::DrawExactLine(PixelPoint a, PixelPoint b, PixelPoint c) noexcept
{
  const PixelPoint points[3] = {a, b, c};
  DrawExactPolyline(points, 3, pen.color, pen.width);
}

void
Canvas::DrawTwoLines(PixelPoint a, PixelPoint b, PixelPoint c) noexcept
{
  const PixelPoint points[3] = {a, b, c};
  DrawPolyline(points, 3);
}

void
Canvas::DrawPolyline(const PixelPoint *points, std::size_t n) noexcept
{
  if (pen.width == 0 || n < 2)
    return;

  CanvasClip::ClipPolyline(points, n, CanvasClip::GetClipBox(size),
                           narrow_buffer, piece_lengths);

  std::size_t first = 0;
  for (const unsigned length : piece_lengths) {
    DrawLineStrip(narrow_buffer.data() + first, length);
    first += length;
  }
}

void
Canvas::DrawPolyline(const BulkPixelPoint *points, std::size_t n) noexcept
{
  if (pen.width == 0 || n < 2)
    return;

  DrawLineStrip(points, n);
}

void
Canvas::DrawThickLine(PixelPoint a, PixelPoint b) noexcept
{
  if (pen.width < 3) {
    const PixelPoint points[2] = {a, b};
    DrawPolyline(points, 2);
    return;
  }

  if (!CanvasClip::ClipSegment(a, b, CanvasClip::GetClipBox(size)))
    return;

  const BulkPixelPoint points[2] = {
    CanvasClip::Narrow(a), CanvasClip::Narrow(b),
  };
  DrawThickStrip(points, 2, pen.width, false, true);
}

void
Canvas::DrawHLine(int x1, int x2, int y, const Color &color) noexcept
{
  DrawFilledRectangle({x1, y, x2, y + 1}, color);
}

/* circles and arcs */

void
Canvas::DrawCircle(PixelPoint center, unsigned radius) noexcept
{
  if (brush.IsHollow() && pen.width == 0)
    return;
  if (!IsCircleVisible(center, radius))
    return;

  const CanvasClip::Box box = CanvasClip::GetClipBox(size);
  const int64_t r = radius;
  const PixelRect quad{
    int32_t(std::max<int64_t>(center.x - r, box.min_x)),
    int32_t(std::max<int64_t>(center.y - r, box.min_y)),
    int32_t(std::min<int64_t>(center.x + r, box.max_x)),
    int32_t(std::min<int64_t>(center.y + r, box.max_y)),
  };
  if (quad.IsEmpty())
    return;

  const GLfloat radius2 = GLfloat(radius);
  const GLfloat radius1 = radius2 - GLfloat(pen.width);

  if (brush.IsHollow()) {
    circle_shader.Use();
    glUniform2f(circle_shader.center, GLfloat(center.x), GLfloat(center.y));
    glUniform1f(circle_shader.radius1, radius1);
    glUniform1f(circle_shader.radius2, radius2);
    glUniform4f(circle_shader.color, pen.color.Red(), pen.color.Green(),
                pen.color.Blue(), pen.color.Alpha());
  } else {
    const FilledCircleProgram &p = filled_circle_shader;
    p.Use();
    glUniform2f(p.center, GLfloat(center.x), GLfloat(center.y));
    glUniform1f(p.radius1, radius1);
    glUniform1f(p.radius2, radius2);
    glUniform4f(p.color1, brush.color.Red(), brush.color.Green(),
                brush.color.Blue(), brush.color.Alpha());
    glUniform4f(p.color2, pen.color.Red(), pen.color.Green(),
                pen.color.Blue(), pen.color.Alpha());
  }

  using CanvasClip::Narrow;
  const BulkPixelPoint vertices[4] = {
    Narrow({quad.left, quad.top}), Narrow({quad.right, quad.top}),
    Narrow({quad.left, quad.bottom}), Narrow({quad.right, quad.bottom}),
  };
  const ScopeVertexPointer vp(vertices);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

  solid_shader.Use();
}

void
Canvas::DrawSegment(PixelPoint center, unsigned radius, Angle start,
                    Angle end, bool horizon) noexcept
{
  if (!IsCircleVisible(center, radius))
    return;

  ArcBuffer points;
  std::size_t n = 0;
  if (!horizon)
    points[n++] = center;
  ArcGeometry::AppendArc(points.data(), n, center, ToRadius(radius),
                         ArcGeometry::ToIndex(start),
                         ArcGeometry::ToIndex(end), true);
  DrawTriangleFan(points.data(), n);
}

void
Canvas::DrawArc(PixelPoint center, unsigned radius, Angle start,
                Angle end) noexcept
{
  if (!IsCircleVisible(center, radius))
    return;

  ArcBuffer points;
  std::size_t n = 0;
  ArcGeometry::AppendArc(points.data(), n, center, ToRadius(radius),
                         ArcGeometry::ToIndex(start),
                         ArcGeometry::ToIndex(end), true);
  DrawPolyline(points.data(), n);
}

void
Canvas::DrawAnnulus(PixelPoint center, unsigned small_radius,
                    unsigned big_radius, Angle start, Angle end) noexcept
{
  if (!IsCircleVisible(center, big_radius))
    return;

  const unsigned i_start = ArcGeometry::ToIndex(start);
  const unsigned i_end = ArcGeometry::ToIndex(end);

  ArcBuffer points;
  std::size_t n = 0;
  ArcGeometry::AppendArc(points.data(), n, center, ToRadius(big_radius),
                         i_start, i_end, true);
  ArcGeometry::AppendArc(points.data(), n, center, ToRadius(small_radius),
                         i_end, i_start, false);
  DrawPolygon(points.data(), n);
}

void
Canvas::DrawKeyhole(PixelPoint center, unsigned small_radius,
                    unsigned big_radius, Angle start, Angle end) noexcept
{
  if (!IsCircleVisible(center, big_radius))
    return;

  const unsigned i_start = ArcGeometry::ToIndex(start);
  const unsigned i_end = ArcGeometry::ToIndex(end);

  ArcBuffer points;
  std::size_t n = 0;
  ArcGeometry::AppendArc(points.data(), n, center, ToRadius(big_radius),
                         i_start, i_end, true);
  ArcGeometry::AppendArc(points.data(), n, center, ToRadius(small_radius),
                         i_end, i_start, true);
  DrawPolygon(points.data(), n);
}

void
Canvas::DrawRoundRectangle(const PixelRect &rc, PixelSize ellipse) noexcept
{
  const int32_t r = std::min({int32_t(std::min(ellipse.width, 0x7fffffffu)),
                              int32_t(std::min(ellipse.height, 0x7fffffffu)),
                              rc.GetHeight(), rc.GetWidth()}) / 2;

  ArcBuffer points;
  std::size_t n = 0;
  ArcGeometry::AppendArc(points.data(), n, {rc.left + r, rc.top + r}, r,
                         3072, 4095, true);
  ArcGeometry::AppendArc(points.data(), n, {rc.right - r, rc.top + r}, r,
                         0, 1023, true);
  ArcGeometry::AppendArc(points.data(), n, {rc.right - r, rc.bottom - r}, r,
                         1024, 2047, true);
  ArcGeometry::AppendArc(points.data(), n, {rc.left + r, rc.bottom - r}, r,
                         2048, 3071, true);
  DrawTriangleFan(points.data(), n);
}
