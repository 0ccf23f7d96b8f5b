#pragma once

#include "GLTexture.hpp"
#include "PixelTypes.hpp"

#include <cstdint>
#include <memory>

class Canvas;
class GeoBounds;
class GeoScreenProjection;

/** An RGBA pixel buffer on the CPU, shown through a texture. */
class RawBitmap {
public:
  struct Pixel {
    uint8_t r, g, b, a;
  };

private:
  const unsigned width, height;
  std::unique_ptr<Pixel[]> buffer;
  GLTexture texture;
  /** changed since the last upload */
  bool dirty = true;

public:
  RawBitmap(unsigned width, unsigned height) noexcept;

  RawBitmap(const RawBitmap &) = delete;
  RawBitmap &operator=(const RawBitmap &) = delete;

  unsigned GetWidth() const noexcept { return width; }
  unsigned GetHeight() const noexcept { return height; }

  /** Rows of GetWidth() pixels, top row first; call SetDirty() after changes. */
  Pixel *GetBuffer() noexcept { return buffer.get(); }
  const Pixel *GetBuffer() const noexcept { return buffer.get(); }

  void SetDirty() noexcept { dirty = true; }

  /** Binds the texture, uploading the buffer when it changed. */
  GLTexture &BindAndGetTexture() noexcept;

  /** (0, 0, @p src_size) of the buffer into (0, 0, @p dest_size). */
  void StretchTo(PixelSize src_size, Canvas &canvas,
                 PixelSize dest_size) noexcept;

  /**
   * (0, 0, @p src_size) of the buffer onto the screen quadrilateral of
   * the corners of @p bounds under @p projection.
   */
  void DrawProjected(PixelSize src_size, const GeoBounds &bounds,
                     const GeoScreenProjection &projection) noexcept;
};
