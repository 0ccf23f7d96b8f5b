#include "GLTexture.hpp"
#include "GLCapabilities.hpp"
#include "GLState.hpp"
#include "Clip.hpp"
#include "Shaders.hpp"

#include <bit>

PixelSize
GetTextureAllocationSize(PixelSize size, bool non_power_of_two) noexcept
{
  if (non_power_of_two)
    return size;
  return {std::bit_ceil(std::max(size.width, 1u)),
          std::bit_ceil(std::max(size.height, 1u))};
}

PixelSize
GetTextureAllocationSize(PixelSize size) noexcept
{
  return GetTextureAllocationSize(size,
                                  OpenGL::capabilities.non_power_of_two_textures);
}

std::array<GLfloat, 8>
GetTextureCoordinates(const PixelRect &src, PixelSize allocated,
                      bool flipped) noexcept
{
  const GLfloat w = GLfloat(std::max(allocated.width, 1u));
  const GLfloat h = GLfloat(std::max(allocated.height, 1u));
  const GLfloat x0 = src.left / w, x1 = src.right / w;
  GLfloat y0 = src.top / h, y1 = src.bottom / h;
  if (flipped)
    std::swap(y0, y1);
  return {x0, y0, x1, y0, x0, y1, x1, y1};
}

bool
ClipTexturedQuad(PixelRect dest, const std::array<GLfloat, 8> &t,
                 const CanvasClip::Box &box,
                 std::array<BulkPixelPoint, 4> &vertices,
                 std::array<GLfloat, 8> &out) noexcept
{
  if (dest.IsEmpty())
    return false;

  const PixelRect clipped{
    std::max(dest.left, box.min_x), std::max(dest.top, box.min_y),
    std::min(dest.right, box.max_x), std::min(dest.bottom, box.max_y),
  };
  if (clipped.IsEmpty())
    return false;

  /* texture coordinates are linear along each edge of the quad */
  const double w = dest.GetWidth(), h = dest.GetHeight();
  const double fx0 = (clipped.left - dest.left) / w;
  const double fx1 = (clipped.right - dest.left) / w;
  const double fy0 = (clipped.top - dest.top) / h;
  const double fy1 = (clipped.bottom - dest.top) / h;

  const double u0 = t[0], u1 = t[2], v0 = t[1], v1 = t[5];
  const GLfloat cu0 = GLfloat(u0 + (u1 - u0) * fx0);
  const GLfloat cu1 = GLfloat(u0 + (u1 - u0) * fx1);
  const GLfloat cv0 = GLfloat(v0 + (v1 - v0) * fy0);
  const GLfloat cv1 = GLfloat(v0 + (v1 - v0) * fy1);
  out = {cu0, cv0, cu1, cv0, cu0, cv1, cu1, cv1};

  using CanvasClip::Narrow;
  vertices = {
    Narrow({clipped.left, clipped.top}),
    Narrow({clipped.right, clipped.top}),
    Narrow({clipped.left, clipped.bottom}),
    Narrow({clipped.right, clipped.bottom}),
  };
  return true;
}

GLTexture::GLTexture(GLint internal_format, PixelSize _size, GLenum format,
                     GLenum type, const GLvoid *pixels, bool _flipped) noexcept
  :size(_size), allocated_size(GetTextureAllocationSize(_size)),
   flipped(_flipped)
{
  Initialise();

  if (allocated_size == size) {
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format,
                 GLsizei(size.width), GLsizei(size.height), 0,
                 format, type, pixels);
  } else {
    Allocate(internal_format, format, type);
    if (pixels != nullptr && size.width > 0 && size.height > 0)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0,
                      GLsizei(size.width), GLsizei(size.height),
                      format, type, pixels);
  }
}

GLTexture::GLTexture(GLint internal_format, PixelSize _size, GLenum format,
                     GLenum type, bool _flipped) noexcept
  :size(_size), allocated_size(GetTextureAllocationSize(_size)),
   flipped(_flipped)
{
  Initialise();
  Allocate(internal_format, format, type);
}

GLTexture::~GLTexture() noexcept
{
  Delete();
}

void
GLTexture::Initialise() noexcept
{
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void
GLTexture::Allocate(GLint internal_format, GLenum format, GLenum type) noexcept
{
  glTexImage2D(GL_TEXTURE_2D, 0, internal_format,
               GLsizei(allocated_size.width), GLsizei(allocated_size.height),
               0, format, type, nullptr);
}

void
GLTexture::ResizeDiscard(PixelSize new_size, GLenum format,
                         GLenum type) noexcept
{
  const PixelSize new_allocated = GetTextureAllocationSize(new_size);
  size = new_size;
  if (new_allocated == allocated_size)
    return;

  allocated_size = new_allocated;
  Bind();
  /* GL ES wants the internal format equal to the format */
  Allocate(GLint(format), format, type);
}

void
GLTexture::Delete() noexcept
{
  if (id != 0) {
    glDeleteTextures(1, &id);
    id = 0;
  }
}

void
GLTexture::Draw(PixelRect dest, PixelRect src) const noexcept
{
  std::array<BulkPixelPoint, 4> vertices;
  std::array<GLfloat, 8> texcoords;
  if (!ClipTexturedQuad(dest, GetTextureCoordinates(src, allocated_size,
                                                    flipped),
                        CanvasClip::GetVisibleClipBox(OpenGL::translate,
                                                      OpenGL::screen_size),
                        vertices, texcoords))
    return;

  const OpenGL::ScopeVertexPointer vp(vertices.data());
  glEnableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  glVertexAttribPointer(OpenGL::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 0,
                        texcoords.data());
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
}
