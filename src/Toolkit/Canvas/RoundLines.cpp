#include "RoundLines.hpp"
#include "Clip.hpp"
#include "GLState.hpp"
#include "Shaders.hpp"
#include "Shadow.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

using namespace OpenGL;

void
RoundLines::AddSegment(FloatPoint2D a, FloatPoint2D b, float radius)
{
  const float e = softness / 2 + 1 + std::max(radius, 0.f);

  float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::hypot(dx, dy);
  if (length > 0) {
    dx = dx / length * e;
    dy = dy / length * e;
  } else {
    dx = e;
    dy = 0;
  }

  /* d turned by 90° */
  const float px = -dy, py = dx;

  auto vertex = [&](float x, float y) {
    return Vertex{x, y, a.x, a.y, b.x, b.y, radius};
  };

  const Vertex v0 = vertex(a.x - dx + px, a.y - dy + py);
  const Vertex v1 = vertex(a.x - dx - px, a.y - dy - py);
  const Vertex v2 = vertex(b.x + dx + px, b.y + dy + py);
  const Vertex v3 = vertex(b.x + dx - px, b.y + dy - py);

  vertices.insert(vertices.end(), {v0, v1, v2, v2, v1, v3});
}

void
RoundLines::AddPolyline(std::span<const BulkPixelPoint> points, float radius)
{
  for (std::size_t i = 1; i < points.size(); ++i)
    AddSegment({float(points[i - 1].x), float(points[i - 1].y)},
               {float(points[i].x), float(points[i].y)}, radius);
}

void
RoundLines::DrawTriangles() noexcept
{
  const auto *base = reinterpret_cast<const std::byte *>(vertices.data());
  constexpr GLsizei stride = sizeof(Vertex);

  glEnableVertexAttribArray(ATTRIB_POSITION);
  glVertexAttribPointer(ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(Vertex, x));
  glEnableVertexAttribArray(ATTRIB_TEXCOORD);
  glVertexAttribPointer(ATTRIB_TEXCOORD, 4, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(Vertex, sx));
  glEnableVertexAttribArray(ATTRIB_RADIUS);
  glVertexAttribPointer(ATTRIB_RADIUS, 1, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(Vertex, radius));

  glUniform1f(segment_shader.min_coverage, min_coverage);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));

  glDisableVertexAttribArray(ATTRIB_RADIUS);
  glDisableVertexAttribArray(ATTRIB_TEXCOORD);
  glDisableVertexAttribArray(ATTRIB_POSITION);
}

void
RoundLines::MarkStencil() noexcept
{
  if (vertices.empty())
    return;

  glEnable(GL_STENCIL_TEST);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilMask(2);
  glClear(GL_STENCIL_BUFFER_BIT);
  glStencilFunc(GL_ALWAYS, 2, 2);
  glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);

  segment_shader.Use();
  glUniform1f(segment_shader.softness, softness);
  glUniform4f(segment_shader.color, 0, 0, 0, 1);
  min_coverage = 0.5f;
  DrawTriangles();

  glStencilMask(~0u);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_STENCIL_TEST);
  solid_shader.Use();
}

void
RoundLines::Render(const Color &color, bool exclude_marked) noexcept
{
  if (vertices.empty())
    return;

  EnableAlphaBlend();
  segment_shader.Use();
  glUniform1f(segment_shader.softness, softness);
  glUniform4f(segment_shader.color, color.Red(), color.Green(), color.Blue(),
              color.Alpha());

  if ((color.Alpha() >= 0.99f && !exclude_marked) || GetStencilBits() == 0) {
    min_coverage = 0;
    DrawTriangles();
  } else {
    /* each pixel is blended only in the first pass that reaches it,
       that is with the highest coverage any capsule gives it */
    glEnable(GL_STENCIL_TEST);
    glStencilMask(1);
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_EQUAL, 0, exclude_marked ? 3 : 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);

    for (int pass = 15; pass >= 0; --pass) {
      min_coverage = float(pass) / 16;
      DrawTriangles();
    }

    glStencilMask(~0u);
    glDisable(GL_STENCIL_TEST);
  }

  glDisable(GL_BLEND);
  solid_shader.Use();
}

std::vector<PixelPoint>
SmoothPolyline(std::span<const PixelPoint> points)
{
  std::vector<PixelPoint> out(points.begin(), points.end());
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const PixelPoint &p = points[i - 1], &c = points[i], &n = points[i + 1];
    out[i] = {int32_t((int64_t(p.x) + 2 * int64_t(c.x) + n.x) / 4),
              int32_t((int64_t(p.y) + 2 * int64_t(c.y) + n.y) / 4)};
  }
  return out;
}

std::vector<PixelPoint>
ResamplePolyline(std::span<const PixelPoint> points, unsigned spacing)
{
  std::vector<PixelPoint> out;
  if (points.empty())
    return out;

  const double step = std::max(spacing, 1u);
  out.push_back(points.front());

  /* the distance walked since the last point taken */
  double walked = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const PixelPoint a = points[i - 1], b = points[i];
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length = std::hypot(dx, dy);
    if (length <= 0)
      continue;

    double position = step - walked;
    while (position <= length) {
      const double t = position / length;
      out.push_back({int32_t(a.x + t * dx), int32_t(a.y + t * dy)});
      position += step;
    }
    walked = length - (position - step);
  }

  if (out.back() != points.back())
    out.push_back(points.back());

  return out;
}

std::vector<PixelPoint>
PrepareRoundLine(std::span<const PixelPoint> points, unsigned width)
{
  if (points.size() < 2)
    return {};

  const PixelPoint first = points.front();
  const bool all_near = std::all_of(points.begin(), points.end(),
                                    [first](PixelPoint p) {
    const int64_t dx = int64_t(p.x) - first.x, dy = int64_t(p.y) - first.y;
    return dx * dx + dy * dy <= 4;
  });
  if (all_near)
    return {};

  auto smooth = SmoothPolyline(SmoothPolyline(points));
  auto resampled = ResamplePolyline(smooth, std::max(width, 6u));
  return SmoothPolyline(SmoothPolyline(resampled));
}

void
RoundLines::Draw(const RoundLineStyle &style,
                 std::span<const PixelPoint> points, bool use_first) noexcept
{
  Draw(style, points, use_first, !IsSlowCPU());
}

void
RoundLines::Draw(const RoundLineStyle &style,
                 std::span<const PixelPoint> points, bool use_first,
                 bool shadow) noexcept
try {
  const auto prepared = PrepareRoundLine(points, style.width);
  if (prepared.size() < 2)
    return;

  /* to 16 bits without wrapping: what lies far off the screen is cut */
  std::vector<BulkPixelPoint> narrow;
  std::vector<unsigned> lengths;
  CanvasClip::ClipPolyline(prepared.data(), prepared.size(),
                           CanvasClip::GetVisibleClipBox(translate,
                                                         screen_size),
                           narrow, lengths);

  const float half_width = float(style.width) / 2;
  auto add_pieces = [&](RoundLines &mesh, float radius) {
    std::size_t start = 0;
    for (const unsigned length : lengths) {
      mesh.AddPolyline({narrow.data() + start, length}, radius);
      start += length;
    }
  };

  RoundLines main{1};
  add_pieces(main, half_width);
  if (main.vertices.empty())
    return;

  const Color &color = use_first ? style.first : style.second;
  const bool translucent = color.Alpha() < 0.99f;

  if (shadow) {
    if (translucent)
      main.MarkStencil();

    for (const ShadowLayer &layer : MakeLabelShadow(53)) {
      if (layer.alpha == 0)
        continue;

      RoundLines mesh{float(ScaleShadowSpread(layer.spread,
                                              Layout::font_scale))};
      add_pieces(mesh, float(ScaleShadowOffset(layer.offset,
                                               Layout::font_scale)) +
                 half_width);
      mesh.Render(COLOR_BLACK.WithAlpha(layer.alpha), translucent);
    }
  }

  main.Render(color, false);
} catch (const std::bad_alloc &) {
  /* out of memory: the line is not drawn */
}
