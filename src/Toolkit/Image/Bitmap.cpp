#include "Bitmap.hpp"
#include "LoadJPEG.hpp"
#include "LoadPNG.hpp"
#include "LoadTIFF.hpp"
#include "UncompressedImage.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Foundation/OS/FileMapping.hpp"

#include <GLES2/gl2.h>

#include <cstring>

bool
IsJPEG(std::span<const std::byte> data) noexcept
{
  return data.size() >= 3 && data[0] == std::byte{0xFF} &&
    data[1] == std::byte{0xD8} && data[2] == std::byte{0xFF};
}

UncompressedImage
DecodeImage(std::span<const std::byte> data)
{
  return IsJPEG(data) ? LoadJPEG(data) : LoadPNG(data);
}

UncompressedImage
LoadImageFile(Path path)
{
  if (path.EndsWithIgnoreCase(".tif") || path.EndsWithIgnoreCase(".tiff"))
    return LoadTiffFile(path);

  const FileMapping mapping{path};
  return DecodeImage(mapping.GetSpan());
}

Bitmap::Bitmap() noexcept = default;

Bitmap::Bitmap(BitmapResourceId id, Type type)
{
  Load(id, type);
}

Bitmap::~Bitmap() noexcept = default;
Bitmap::Bitmap(Bitmap &&) noexcept = default;
Bitmap &Bitmap::operator=(Bitmap &&) noexcept = default;

void
Bitmap::Reset() noexcept
{
  texture.reset();
  size = {0, 0};
  flipped = false;
  has_colour = false;
}

namespace {

struct GLFormat {
  GLenum format;
  unsigned bytes_per_pixel;
};

GLFormat
GetGLFormat(const UncompressedImage &image, Bitmap::Type type) noexcept
{
  using Format = UncompressedImage::Format;
  if (type == Bitmap::Type::MONO && image.GetFormat() == Format::GRAY)
    return {GL_ALPHA, 1};

  switch (image.GetFormat()) {
  case Format::RGB:
    return {GL_RGB, 3};
  case Format::RGBA:
    return {GL_RGBA, 4};
  case Format::GRAY:
    return {GL_LUMINANCE, 1};
  case Format::INVALID:
    break;
  }
  return {0, 0};
}

} // namespace

bool
Bitmap::Load(const UncompressedImage &image, Type type)
{
  Reset();

  if (!image.IsDefined() || image.GetWidth() == 0 || image.GetHeight() == 0)
    return false;

  const GLFormat f = GetGLFormat(image, type);
  if (f.bytes_per_pixel == 0)
    return false;

  /* GL ES has no row length: rows with padding are packed first */
  const std::size_t row = std::size_t(image.GetWidth()) * f.bytes_per_pixel;
  const uint8_t *pixels = image.GetData();
  std::unique_ptr<uint8_t[]> packed;
  if (image.GetPitch() != row) {
    packed.reset(new uint8_t[row * image.GetHeight()]);
    for (unsigned y = 0; y < image.GetHeight(); ++y)
      std::memcpy(packed.get() + y * row,
                  image.GetData() + std::size_t(y) * image.GetPitch(), row);
    pixels = packed.get();
  }

  const PixelSize image_size{image.GetWidth(), image.GetHeight()};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  texture = std::make_unique<GLTexture>(GLint(f.format), image_size,
                                        f.format, GL_UNSIGNED_BYTE, pixels,
                                        image.IsFlipped());
  size = image_size;
  flipped = image.IsFlipped();
  has_colour = ::HasColour(image);
  return true;
}

bool
Bitmap::Load(BitmapResourceId id, Type type)
{
  if (!id.IsDefined()) {
    Reset();
    return false;
  }

  return Load(DecodeImage(id.GetData()), type);
}

bool
Bitmap::LoadFile(Path path)
{
  return Load(LoadImageFile(path));
}
