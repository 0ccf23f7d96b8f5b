#include "BufferCanvas.hpp"
#include "GLCapabilities.hpp"
#include "Shaders.hpp"

using namespace OpenGL;

namespace {

/** The stencil also serves as depth buffer when the format is packed. */
bool
IsPackedDepthStencil() noexcept
{
  return capabilities.stencil_format != 0 &&
    capabilities.depth_stencil_format == capabilities.stencil_format;
}

void
AllocateStencil(GLuint buffer, PixelSize allocated) noexcept
{
  glBindRenderbuffer(GL_RENDERBUFFER, buffer);
  glRenderbufferStorage(GL_RENDERBUFFER, capabilities.stencil_format,
                        GLsizei(allocated.width), GLsizei(allocated.height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

} // namespace

BufferCanvas::~BufferCanvas() noexcept
{
  if (active)
    End();
  Destroy();
}

void
BufferCanvas::Create(PixelSize new_size) noexcept
{
  Destroy();

  texture = std::make_unique<GLTexture>(GLint(format), new_size, format,
                                        GL_UNSIGNED_BYTE, true);
  glGenFramebuffers(1, &framebuffer);

  if (capabilities.stencil_format != 0) {
    glGenRenderbuffers(1, &stencil_buffer);
    AllocateStencil(stencil_buffer, texture->GetAllocatedSize());
  }

  size = new_size;
}

void
BufferCanvas::Resize(PixelSize new_size) noexcept
{
  if (texture == nullptr) {
    Create(new_size);
    return;
  }

  if (new_size == size)
    return;

  const PixelSize old_allocated = texture->GetAllocatedSize();
  texture->ResizeDiscard(new_size, format, GL_UNSIGNED_BYTE);

  if (stencil_buffer != 0 && texture->GetAllocatedSize() != old_allocated) {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                              GL_RENDERBUFFER, 0);
    if (IsPackedDepthStencil())
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));

    AllocateStencil(stencil_buffer, texture->GetAllocatedSize());
  }

  size = new_size;
}

void
BufferCanvas::Destroy() noexcept
{
  if (texture == nullptr)
    return;

  if (stencil_buffer != 0) {
    glDeleteRenderbuffers(1, &stencil_buffer);
    stencil_buffer = 0;
  }

  glDeleteFramebuffers(1, &framebuffer);
  framebuffer = 0;

  texture.reset();
}

void
BufferCanvas::Begin() noexcept
{
  if (texture == nullptr || active)
    return;

  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &old_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         texture->GetId(), 0);
  if (stencil_buffer != 0) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                              GL_RENDERBUFFER, stencil_buffer);
    if (IsPackedDepthStencil())
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                GL_RENDERBUFFER, stencil_buffer);
  }

  glGetIntegerv(GL_VIEWPORT, old_viewport.data());
  old_projection = projection_matrix;
  old_translate = translate;
  old_screen_size = screen_size;
  old_viewport_size = viewport_size;

  old_scissor = glIsEnabled(GL_SCISSOR_TEST);
  if (old_scissor)
    glDisable(GL_SCISSOR_TEST);

  old_orientation = orientation;
  orientation = ScreenOrientation::DEFAULT;
  SetupViewport(size);

  translate = {0, 0};
  UploadTranslate();

  active = true;
}

void
BufferCanvas::Begin(Canvas &other) noexcept
{
  Resize(other.GetSize());
  Begin();
}

void
BufferCanvas::End() noexcept
{
  if (!active)
    return;

  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(old_framebuffer));
  glViewport(old_viewport[0], old_viewport[1],
             old_viewport[2], old_viewport[3]);

  projection_matrix = old_projection;
  translate = old_translate;
  screen_size = old_screen_size;
  viewport_size = old_viewport_size;
  UploadProjection();
  UploadTranslate();

  if (old_scissor)
    glEnable(GL_SCISSOR_TEST);

  orientation = old_orientation;
  active = false;
}

void
BufferCanvas::CopyTo([[maybe_unused]] Canvas &canvas, const PixelRect &dest,
                     const PixelRect &src) const noexcept
{
  if (texture == nullptr)
    return;

  PixelRect s = src;
  if (texture->IsFlipped()) {
    /* rows run bottom-up in a frame buffer's texture */
    const int32_t h = int32_t(texture->GetHeight());
    s.top = h - src.bottom;
    s.bottom = h - src.top;
  }

  texture_shader.Use();
  texture->Bind();
  texture->Draw(dest, s);
  solid_shader.Use();
}

void
BufferCanvas::Commit(Canvas &canvas) noexcept
{
  End();
  CopyTo(canvas, canvas.GetRect(), GetRect());
}

void
CopyScreenToTexture(const GLTexture &texture, const PixelRect &rc) noexcept
{
  texture.Bind();
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0,
                      rc.left + translate.x,
                      int32_t(screen_size.height) - rc.bottom - translate.y,
                      rc.GetWidth(), rc.GetHeight());
}
