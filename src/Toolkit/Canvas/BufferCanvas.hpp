#pragma once

#include "Canvas.hpp"
#include "GLState.hpp"
#include "GLTexture.hpp"

#include <GLES2/gl2.h>

#include <array>
#include <memory>

/**
 * A canvas that renders into a texture through a frame buffer object,
 * with a stencil buffer where the driver offers a format for one.
 * Begin() and End() pair and do not nest.
 */
class BufferCanvas : public Canvas {
  GLenum format;
  std::unique_ptr<GLTexture> texture;
  GLuint framebuffer = 0;
  GLuint stencil_buffer = 0;

  /* saved while active */
  std::array<GLint, 4> old_viewport{};
  GLMatrix old_projection{};
  PixelPoint old_translate;
  PixelSize old_screen_size, old_viewport_size;
  GLint old_framebuffer = 0;
  bool old_scissor = false;
  ScreenOrientation old_orientation = ScreenOrientation::DEFAULT;
  bool active = false;

public:
  explicit BufferCanvas(GLenum _format = GL_RGB) noexcept :format(_format) {}
  BufferCanvas(PixelSize _size, GLenum _format = GL_RGB) noexcept
    :format(_format) {
    Create(_size);
  }
  ~BufferCanvas() noexcept;

  bool IsDefined() const noexcept { return texture != nullptr; }
  bool IsActive() const noexcept { return active; }
  bool HasStencil() const noexcept { return stencil_buffer != 0; }

  /** Only while defined. */
  const GLTexture &GetTexture() const noexcept { return *texture; }

  /** Discards what existed and makes the buffer ready for @p size. */
  void Create(PixelSize size) noexcept;

  /** Nothing when the size does not change; the contents are lost. */
  void Resize(PixelSize size) noexcept;

  /** Deletes stencil buffer, frame buffer and texture. */
  void Destroy() noexcept;

  /** Redirects drawing into the buffer (Default orientation, no translate). */
  void Begin() noexcept;
  /** Resizes to @p other's size first. */
  void Begin(Canvas &other) noexcept;

  /** Restores frame buffer, viewport, projection, translate, scissor and orientation. */
  void End() noexcept;

  /** Draws @p src of the buffer into @p dest of the current target. */
  void CopyTo(Canvas &canvas, const PixelRect &dest,
              const PixelRect &src) const noexcept;

  /** End(), then the whole buffer into (0, 0, @p canvas size). */
  void Commit(Canvas &canvas) noexcept;
};

/**
 * Copies the rectangle @p rc of the screen (canvas coordinates) into the
 * top-left corner of @p texture.
 */
void
CopyScreenToTexture(const GLTexture &texture, const PixelRect &rc) noexcept;
