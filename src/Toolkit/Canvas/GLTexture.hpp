#pragma once

#include "PixelTypes.hpp"

#include <GLES2/gl2.h>

#include <array>

/**
 * The size GL storage gets for an image of @p size: unchanged with
 * non-power-of-two support, else each side rounded up to a power of two
 * (0 becomes 1).
 */
[[gnu::pure]] PixelSize
GetTextureAllocationSize(PixelSize size) noexcept;

/** Same with the support given explicitly. */
[[gnu::const]] PixelSize
GetTextureAllocationSize(PixelSize size, bool non_power_of_two) noexcept;

/**
 * Texture coordinates of the strip corners (left, top), (right, top),
 * (left, bottom), (right, bottom) for the part @p src of a texture of
 * @p allocated size; a flipped texture (rows bottom-up) samples the
 * source bottom at the top edge.
 */
[[gnu::pure]] std::array<GLfloat, 8>
GetTextureCoordinates(const PixelRect &src, PixelSize allocated,
                      bool flipped) noexcept;

namespace CanvasClip { struct Box; }

/**
 * Destination and texture coordinates of a textured quad, the destination
 * clipped to @p box (texture coordinates follow the cut).
 * @return false when nothing remains
 */
bool
ClipTexturedQuad(PixelRect dest, const std::array<GLfloat, 8> &texcoords,
                 const CanvasClip::Box &box,
                 std::array<BulkPixelPoint, 4> &vertices,
                 std::array<GLfloat, 8> &clipped_texcoords) noexcept;

/** One GL 2D texture with its image size and its allocated size. */
class GLTexture {
  GLuint id = 0;
  PixelSize size;
  PixelSize allocated_size;
  /** filled by a frame buffer: rows run bottom-up */
  bool flipped = false;

public:
  /** Creates and uploads @p pixels (rows of @p size) into the top-left corner. */
  GLTexture(GLint internal_format, PixelSize size, GLenum format,
            GLenum type, const GLvoid *pixels, bool flipped = false) noexcept;

  /** Allocated, contents undefined. */
  GLTexture(GLint internal_format, PixelSize size, GLenum format,
            GLenum type, bool flipped = false) noexcept;

  ~GLTexture() noexcept;

  GLTexture(const GLTexture &) = delete;
  GLTexture &operator=(const GLTexture &) = delete;

  GLuint GetId() const noexcept { return id; }
  PixelSize GetSize() const noexcept { return size; }
  unsigned GetWidth() const noexcept { return size.width; }
  unsigned GetHeight() const noexcept { return size.height; }
  PixelSize GetAllocatedSize() const noexcept { return allocated_size; }
  bool IsFlipped() const noexcept { return flipped; }

  void Bind() const noexcept { glBindTexture(GL_TEXTURE_2D, id); }

  /**
   * Sets the new size; when the allocation changes, the storage is
   * created again, empty, in @p format.
   */
  void ResizeDiscard(PixelSize new_size, GLenum format, GLenum type) noexcept;

  /** Deletes the GL texture now. */
  void Delete() noexcept;

  /**
   * Draws @p src of the texture into @p dest with the program in use and
   * the texture bound (the caller binds).
   */
  void Draw(PixelRect dest, PixelRect src) const noexcept;

  /** The whole texture at its own size. */
  void Draw(PixelPoint dest) const noexcept {
    Draw(PixelRect{dest, size}, PixelRect{size});
  }

private:
  void Initialise() noexcept;
  void Allocate(GLint internal_format, GLenum format, GLenum type) noexcept;
};
