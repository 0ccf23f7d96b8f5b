#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Resources/Resources.hpp"

#include <cstddef>
#include <memory>
#include <span>

class GLTexture;
class UncompressedImage;

/**
 * An image uploaded into a GL texture, from a built-in resource or a
 * file.  Loading and drawing run on the UI thread with the GL context.
 */
class Bitmap {
  std::unique_ptr<GLTexture> texture;
  PixelSize size{0, 0};
  bool flipped = false;
  bool has_colour = false;

public:
  enum class Type {
    STANDARD = 0,
    /** a grey image used as alpha mask */
    MONO = 1,
  };

  Bitmap() noexcept;
  /** Loads the resource; throws on a damaged one. */
  explicit Bitmap(BitmapResourceId id, Type type = Type::STANDARD);
  ~Bitmap() noexcept;

  Bitmap(Bitmap &&) noexcept;
  Bitmap &operator=(Bitmap &&) noexcept;

  bool IsDefined() const noexcept { return texture != nullptr; }

  PixelSize GetSize() const noexcept { return size; }
  unsigned GetWidth() const noexcept { return size.width; }
  unsigned GetHeight() const noexcept { return size.height; }
  bool IsFlipped() const noexcept { return flipped; }
  /** False for grey images and colour images without any colour. */
  bool HasColour() const noexcept { return has_colour; }

  /** Only while defined. */
  const GLTexture &GetNative() const noexcept { return *texture; }

  /**
   * Uploads a decoded image, releasing the old texture first.
   * @return false (the bitmap empty) when the image has no pixels
   */
  bool Load(const UncompressedImage &image, Type type = Type::STANDARD);

  /**
   * Decodes a built-in resource (JPEG when it starts with FF D8 FF, else
   * PNG) and uploads it.  False for an absent resource; throws on a
   * damaged one.
   */
  bool Load(BitmapResourceId id, Type type = Type::STANDARD);

  /**
   * ".tif" and ".tiff" (any case) are read as TIFF; any other file is
   * mapped and decoded as JPEG or PNG by its first bytes.  False when
   * the decoder yields no pixels; throws on errors (the bitmap then keeps
   * its old image).
   */
  bool LoadFile(Path path);

  /** Releases the texture. */
  void Reset() noexcept;
};

/** Whether the bytes start a JPEG stream (FF D8 FF). */
[[gnu::pure]] bool
IsJPEG(std::span<const std::byte> data) noexcept;

/** Decodes JPEG or PNG by the first bytes. */
UncompressedImage
DecodeImage(std::span<const std::byte> data);

/** Decodes a file as Bitmap::LoadFile() does, without uploading it. */
UncompressedImage
LoadImageFile(Path path);
