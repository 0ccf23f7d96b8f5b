#include "UncompressedImage.hpp"

bool
HasColour(const UncompressedImage &image) noexcept
{
  const unsigned bpp = UncompressedImage::GetBytesPerPixel(image.GetFormat());
  if (bpp < 3 || !image.IsDefined())
    return false;

  const uint8_t *row = image.GetData();
  for (unsigned y = 0; y < image.GetHeight(); ++y, row += image.GetPitch()) {
    const uint8_t *p = row;
    for (unsigned x = 0; x < image.GetWidth(); ++x, p += bpp)
      if (p[0] != p[1] || p[1] != p[2])
        return true;
  }

  return false;
}
