#include "Shadow.hpp"
#include "Canvas.hpp"
#include "GLState.hpp"
#include "Shaders.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

using namespace OpenGL;

int
ScaleShadowOffset(int offset, unsigned font_scale) noexcept
{
  const int magnitude =
    int((uint64_t(offset < 0 ? -int64_t(offset) : offset) * font_scale) >> 10);
  return offset < 0 ? -magnitude : magnitude;
}

unsigned
ScaleShadowSpread(unsigned spread, unsigned font_scale) noexcept
{
  return unsigned((uint64_t(spread) * font_scale) >> 10);
}

namespace {

/* cos and sin of 0°, 11.25°, … 90° */
constexpr float kCos[9] = {
  1.0f, 0.98078525f, 0.92387953f, 0.83146961f, 0.70710678f,
  0.55557023f, 0.38268343f, 0.19509032f, 0.0f,
};
constexpr float kSin[9] = {
  0.0f, 0.19509032f, 0.38268343f, 0.55557023f, 0.70710678f,
  0.83146961f, 0.92387953f, 0.98078525f, 1.0f,
};

/** A side pair that crossed collapses to its midpoint. */
void
Uncross(int64_t &a, int64_t &b) noexcept
{
  if (a > b)
    a = b = (a + b) / 2;
}

} // namespace

void
BuildShadowMesh(ShadowMesh &mesh, const PixelRect &rc, int offset,
                unsigned spread, uint8_t alpha,
                unsigned corner_radius) noexcept
{
  int64_t l = int64_t(rc.left) - offset, t = int64_t(rc.top) - offset;
  int64_t r = int64_t(rc.right) + offset, b = int64_t(rc.bottom) + offset;
  Uncross(l, r);
  Uncross(t, b);

  const int64_t half = std::min(r - l, b - t) / 2;
  const int64_t radius =
    std::clamp(int64_t(corner_radius) + offset, int64_t(0), half);

  const float u = float(spread), v = u / 2;
  const float outer = std::max(std::min(float(half), v), float(radius));
  const float inner = std::max(outer - v, 0.f);
  const float span = v + outer - inner;
  const unsigned rings = unsigned(std::clamp(int(span / 2), 1, 32));

  const float left = float(l), top = float(t), right = float(r),
    bottom = float(b);
  const FloatPoint2D centers[4] = {
    {left + outer, top + outer}, {right - outer, top + outer},
    {right - outer, bottom - outer}, {left + outer, bottom - outer},
  };

  unsigned n = 0;
  for (unsigned ring = 0; ring <= rings; ++ring) {
    const float R = inner + float(ring) * span / float(rings);

    float x;
    if (u > 0)
      x = std::clamp((R + u / 2 - outer) / u, 0.f, 1.f);
    else
      x = R <= outer ? 0.f : 1.f;
    const float f = (2 * x - 3) * x * x + 1;
    const uint8_t a = uint8_t(std::lround(std::clamp(f, 0.f, 1.f) * alpha));

    for (unsigned k = 0; k < 9; ++k, ++n)
      mesh.points[n] = {centers[0].x - kCos[k] * R, centers[0].y - kSin[k] * R};
    for (unsigned k = 0; k < 9; ++k, ++n)
      mesh.points[n] = {centers[1].x + kSin[k] * R, centers[1].y - kCos[k] * R};
    for (unsigned k = 0; k < 9; ++k, ++n)
      mesh.points[n] = {centers[2].x + kCos[k] * R, centers[2].y + kSin[k] * R};
    for (unsigned k = 0; k < 9; ++k, ++n)
      mesh.points[n] = {centers[3].x - kSin[k] * R, centers[3].y + kCos[k] * R};

    for (unsigned k = n - ShadowMesh::RING_POINTS; k < n; ++k)
      mesh.colors[k] = {0, 0, 0, a};
  }

  mesh.n_vertices = n;
  mesh.n_rings = rings + 1;

  constexpr unsigned P = ShadowMesh::RING_POINTS;
  unsigned i = 0;
  for (unsigned j = 1; j + 1 < P; ++j) {
    mesh.indices[i++] = 0;
    mesh.indices[i++] = uint16_t(j);
    mesh.indices[i++] = uint16_t(j + 1);
  }

  for (unsigned ring = 0; ring < rings; ++ring) {
    const unsigned a = ring * P, c = (ring + 1) * P;
    for (unsigned j = 0; j < P; ++j) {
      const unsigned j1 = (j + 1) % P;
      mesh.indices[i++] = uint16_t(a + j);
      mesh.indices[i++] = uint16_t(a + j1);
      mesh.indices[i++] = uint16_t(c + j);
      mesh.indices[i++] = uint16_t(a + j1);
      mesh.indices[i++] = uint16_t(c + j1);
      mesh.indices[i++] = uint16_t(c + j);
    }
  }

  mesh.n_indices = i;
}

void
Canvas::DrawRoundedShadow(const PixelRect &rc, const ShadowLayer &layer,
                          unsigned corner_radius) noexcept
{
  if (layer.alpha == 0)
    return;

  /* UI thread only: one mesh serves every call */
  static ShadowMesh mesh;
  BuildShadowMesh(mesh, rc, ScaleShadowOffset(layer.offset, Layout::font_scale),
                  ScaleShadowSpread(layer.spread, Layout::font_scale),
                  layer.alpha, corner_radius);

  EnableAlphaBlend();
  const ScopeVertexPointer vp(mesh.points.data());
  glEnableVertexAttribArray(ATTRIB_COLOR);
  glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0,
                        mesh.colors.data());
  glDrawElements(GL_TRIANGLES, GLsizei(mesh.n_indices), GL_UNSIGNED_SHORT,
                 mesh.indices.data());
  glDisableVertexAttribArray(ATTRIB_COLOR);
  glDisable(GL_BLEND);
}

void
DrawShadowLayers(Canvas &canvas, const PixelRect &rc,
                 const ShadowLayers &layers, unsigned corner_radius) noexcept
{
  for (const ShadowLayer &layer : layers)
    if (layer.alpha != 0)
      canvas.DrawRoundedShadow(rc, layer, corner_radius);
}

unsigned
GetStencilBits() noexcept
{
  GLint bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  return unsigned(std::max(bits, 0));
}

void
DrawShadowedPill(Canvas &canvas, const PixelRect &rc, uint8_t alpha,
                 bool shadow) noexcept
{
  canvas.SelectNullPen();

  const int height = std::max(rc.GetHeight(), 0);
  const PixelSize ellipse{unsigned(height), unsigned(height)};

  if (!shadow || GetStencilBits() == 0) {
    /* a thin outline instead of the shadow */
    canvas.Select(Pen(1, COLOR_BLACK.WithAlpha(alpha)));
  } else {
    /* the pill into the stencil, then the shadow only outside it */
    glEnable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    canvas.Select(Brush(COLOR_WHITE));
    canvas.DrawRoundRectangle(rc, ellipse);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    glStencilFunc(GL_NOTEQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    DrawShadowLayers(canvas, rc, MakeLabelShadow(uint8_t(alpha * 53 / 255)),
                     unsigned(height / 2));
    glDisable(GL_STENCIL_TEST);
  }

  EnableAlphaBlend();
  canvas.Select(Brush(COLOR_WHITE.WithAlpha(uint8_t(alpha * 242 / 255))));
  canvas.DrawRoundRectangle(rc, ellipse);
  glDisable(GL_BLEND);
}

void
Canvas::DrawShadowedPill(const PixelRect &rc, uint8_t alpha) noexcept
{
  ::DrawShadowedPill(*this, rc, alpha, !IsSlowCPU());
}
