#include "MovingMap/TexturedQuad.hpp"
#include "MovingMap/VertexClip.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Toolkit/Canvas/Shaders.hpp"

#include <vector>

void
DrawTexturedQuad(const GLTexture &texture, PixelSize used,
                 const std::array<PixelPoint, 4> &c,
                 PixelSize canvas_size, bool premultiplied) noexcept
{
  const PixelSize allocated = texture.GetAllocatedSize();
  if (allocated.width == 0 || allocated.height == 0)
    return;

  const float u = float(used.width) / allocated.width;
  float v_top = 0, v_bottom = float(used.height) / allocated.height;
  if (texture.IsFlipped())
    std::swap(v_top, v_bottom);

  using MapVertexClip::TexturedPoint;
  auto at = [](PixelPoint p, float tu, float tv) {
    return TexturedPoint{double(p.x), double(p.y), tu, tv};
  };

  /* strip order: left top, left bottom, right top, right bottom */
  const std::array<TexturedPoint, 4> strip{
    at(c[0], 0, v_top), at(c[1], 0, v_bottom),
    at(c[3], u, v_top), at(c[2], u, v_bottom),
  };

  static thread_local std::vector<MapVertexClip::TexturedVertex> vertices;
  MapVertexClip::ClipTexturedQuad(strip, MapVertexClip::GetBox(canvas_size),
                                  vertices);
  if (vertices.empty())
    return;

  constexpr GLsizei stride = sizeof(MapVertexClip::TexturedVertex);
  static_assert(stride == 12);

  OpenGL::texture_shader.Use();
  texture.Bind();

  glEnable(GL_BLEND);
  if (premultiplied)
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glEnableVertexAttribArray(OpenGL::ATTRIB_POSITION);
  glVertexAttribPointer(OpenGL::ATTRIB_POSITION, 2, GL_SHORT, GL_FALSE, stride,
                        &vertices.front().position);
  glEnableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  glVertexAttribPointer(OpenGL::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride,
                        &vertices.front().u);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
  glDisableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  glDisableVertexAttribArray(OpenGL::ATTRIB_POSITION);

  glDisable(GL_BLEND);
  OpenGL::solid_shader.Use();
}

std::array<PixelPoint, 4>
ReprojectLayerCorners(const WindowProjection &layer_projection,
                      const PixelRect &r,
                      const WindowProjection &projection) noexcept
{
  auto map = [&](int32_t x, int32_t y) {
    return projection.GeoToScreen(layer_projection.ScreenToGeo(x, y));
  };
  return {map(r.left, r.top), map(r.left, r.bottom),
          map(r.right, r.bottom), map(r.right, r.top)};
}
