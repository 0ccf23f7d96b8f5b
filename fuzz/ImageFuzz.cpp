/*
 * One image loader (IMAGE_FORMAT, chosen when the target is built) as
 * the program calls it: PNG and JPEG from memory (waypoint pictures),
 * TIFF from a file.
 */

#include "Toolkit/Image/LoadJPEG.hpp"
#include "Toolkit/Image/LoadPNG.hpp"
#include "Toolkit/Image/LoadTIFF.hpp"

#include "FuzzSupport.hpp"

#include <cstddef>
#include <cstdint>

#define IMAGE_PNG 1
#define IMAGE_JPEG 2
#define IMAGE_TIFF 3

namespace {

void
Touch(const UncompressedImage &image)
{
  if (!image.IsDefined())
    return;
  const unsigned row = image.GetWidth() *
    UncompressedImage::GetBytesPerPixel(image.GetFormat());
  if (image.GetPitch() < row)
    __builtin_trap();
  /* the first and the last byte of the pixels */
  volatile uint8_t sum = image.GetData()[0];
  sum = sum + image.GetData()[std::size_t(image.GetPitch()) * (image.GetHeight() - 1) + row - 1];
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  try {
#if IMAGE_FORMAT == IMAGE_TIFF
    const std::string path = Fuzz::WriteFile("input.tif", data, size);
    Touch(LoadTiffFile(Path{path.c_str()}));
#else
    const std::span<const std::byte> span{reinterpret_cast<const std::byte *>(data), size};
#if IMAGE_FORMAT == IMAGE_PNG
    Touch(LoadPNG(span));
#else
    Touch(LoadJPEG(span));
#endif
#endif
  } catch (...) {
  }
  return 0;
}
