#include "LoadPNG.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

/*
 * libpng reports errors through its error function, which must not
 * return.  Ours longjmps back into DecodePNG(), whose frame holds no
 * object with a destructor; the exception is thrown by the caller once
 * the library's frames are gone.
 */

namespace {

struct PngSource {
  const png_byte *data;
  std::size_t size;
  std::size_t position = 0;
  char message[256] = "";
};

enum class PngResult {
  OK,
  LIBRARY_ERROR,
  UNSUPPORTED_COLOR_TYPE,
  TOO_LARGE,
  OUT_OF_MEMORY,
};

struct PngOutput {
  UncompressedImage::Format format = UncompressedImage::Format::INVALID;
  unsigned width = 0, height = 0, pitch = 0;
  std::unique_ptr<uint8_t[]> pixels;
  std::unique_ptr<png_bytep[]> rows;
};

extern "C" void
PngError(png_structp png, png_const_charp message)
{
  auto &source = *static_cast<PngSource *>(png_get_error_ptr(png));
  std::strncpy(source.message, message != nullptr ? message : "PNG error",
               sizeof(source.message) - 1);
  png_longjmp(png, 1);
}

extern "C" void
PngWarning(png_structp, png_const_charp)
{
}

extern "C" void
PngRead(png_structp png, png_bytep out, std::size_t length)
{
  auto &source = *static_cast<PngSource *>(png_get_io_ptr(png));
  if (length > source.size - source.position)
    png_error(png, "Unexpected end of PNG data");

  std::memcpy(out, source.data + source.position, length);
  source.position += length;
}

PngResult
DecodePNG(png_structp png, png_infop info, PngSource &source, PngOutput &out)
{
  if (setjmp(png_jmpbuf(png)))
    return PngResult::LIBRARY_ERROR;

  png_set_read_fn(png, &source, PngRead);
  png_read_info(png, info);

  const int original_type = png_get_color_type(png, info);
  png_set_strip_16(png);
  png_set_expand(png);
  if (original_type == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  if (original_type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  png_uint_32 width, height;
  int bit_depth, color_type;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type,
               nullptr, nullptr, nullptr);

  switch (color_type) {
  case PNG_COLOR_TYPE_GRAY:
    out.format = UncompressedImage::Format::GRAY;
    break;
  case PNG_COLOR_TYPE_RGB:
    out.format = UncompressedImage::Format::RGB;
    break;
  case PNG_COLOR_TYPE_RGB_ALPHA:
    out.format = UncompressedImage::Format::RGBA;
    break;
  default:
    return PngResult::UNSUPPORTED_COLOR_TYPE;
  }

  const std::size_t pitch = png_get_rowbytes(png, info);
  if (width == 0 || height == 0 || pitch == 0 ||
      pitch > kMaxDecodedImageBytes / height)
    return PngResult::TOO_LARGE;

  /* deflate expands at most 1032:1, and the transformations above make
     at most 32 bytes of one: a larger image cannot be in the data, so a
     small damaged file does not get a huge buffer */
  if (pitch * height / 32 / 1032 > source.size)
    return PngResult::TOO_LARGE;

  out.pixels.reset(new (std::nothrow) uint8_t[pitch * height]);
  out.rows.reset(new (std::nothrow) png_bytep[height]);
  if (!out.pixels || !out.rows)
    return PngResult::OUT_OF_MEMORY;

  for (png_uint_32 i = 0; i < height; ++i)
    out.rows[i] = out.pixels.get() + i * pitch;

  png_read_image(png, out.rows.get());

  out.width = width;
  out.height = height;
  out.pitch = unsigned(pitch);
  return PngResult::OK;
}

} // namespace

UncompressedImage
LoadPNG(std::span<const std::byte> data)
{
  PngSource source{reinterpret_cast<const png_byte *>(data.data()),
                   data.size()};

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source,
                                           PngError, PngWarning);
  if (png == nullptr)
    throw std::runtime_error("png_create_read_struct() failed");

  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error("png_create_info_struct() failed");
  }

  PngOutput out;
  const PngResult result = DecodePNG(png, info, source, out);
  png_destroy_read_struct(&png, &info, nullptr);

  switch (result) {
  case PngResult::OK:
    break;
  case PngResult::LIBRARY_ERROR:
    throw std::runtime_error(source.message);
  case PngResult::UNSUPPORTED_COLOR_TYPE:
    throw std::runtime_error("Unsupported PNG color type");
  case PngResult::TOO_LARGE:
    throw std::runtime_error("PNG image is too large");
  case PngResult::OUT_OF_MEMORY:
    throw std::bad_alloc();
  }

  return {out.format, out.pitch, out.width, out.height,
          std::move(out.pixels)};
}
