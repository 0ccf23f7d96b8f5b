#include "RawBitmap.hpp"
#include "Canvas.hpp"
#include "GeoScreenProjection.hpp"
#include "GLState.hpp"
#include "Shaders.hpp"
#include "Foundation/Geo/GeoBounds.hpp"

using namespace OpenGL;

RawBitmap::RawBitmap(unsigned _width, unsigned _height) noexcept
  :width(_width), height(_height),
   buffer(std::make_unique<Pixel[]>(std::size_t(_width) * _height)),
   texture(GL_RGBA, {_width, _height}, GL_RGBA, GL_UNSIGNED_BYTE)
{
}

GLTexture &
RawBitmap::BindAndGetTexture() noexcept
{
  texture.Bind();

  if (dirty) {
    if (width > 0 && height > 0) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height),
                      GL_RGBA, GL_UNSIGNED_BYTE, buffer.get());
    }
    dirty = false;
  }

  return texture;
}

void
RawBitmap::StretchTo(PixelSize src_size, [[maybe_unused]] Canvas &canvas,
                     PixelSize dest_size) noexcept
{
  GLTexture &t = BindAndGetTexture();
  texture_shader.Use();
  t.Draw(PixelRect{dest_size}, PixelRect{src_size});
  solid_shader.Use();
}

void
RawBitmap::DrawProjected(PixelSize src_size, const GeoBounds &bounds,
                         const GeoScreenProjection &projection) noexcept
{
  GLTexture &t = BindAndGetTexture();

  const PixelPoint corners[4] = {
    projection.GeoToScreen(bounds.GetNorthWest()),
    projection.GeoToScreen(bounds.GetNorthEast()),
    projection.GeoToScreen(bounds.GetSouthWest()),
    projection.GeoToScreen(bounds.GetSouthEast()),
  };

  /* float vertices: a zoomed-in map puts corners far beyond the 16-bit
     range, and GL clips them exactly */
  const GLfloat vertices[8] = {
    GLfloat(corners[0].x), GLfloat(corners[0].y),
    GLfloat(corners[1].x), GLfloat(corners[1].y),
    GLfloat(corners[2].x), GLfloat(corners[2].y),
    GLfloat(corners[3].x), GLfloat(corners[3].y),
  };

  const PixelSize allocated = t.GetAllocatedSize();
  const GLfloat u = GLfloat(src_size.width) / GLfloat(allocated.width);
  const GLfloat v = GLfloat(src_size.height) / GLfloat(allocated.height);
  const GLfloat texcoords[8] = {0, 0, u, 0, 0, v, u, v};

  texture_shader.Use();
  const ScopeVertexPointer vp(vertices);
  glEnableVertexAttribArray(ATTRIB_TEXCOORD);
  glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 0, texcoords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableVertexAttribArray(ATTRIB_TEXCOORD);
  solid_shader.Use();
}
