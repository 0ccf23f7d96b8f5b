#include "Enhance.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

constexpr int BLUR_RADIUS = 5;
constexpr float SHARPEN = 0.7f;

std::array<float, 2 * BLUR_RADIUS + 1>
MakeKernel() noexcept
{
  std::array<float, 2 * BLUR_RADIUS + 1> k{};
  double sum = 0;
  for (int j = -BLUR_RADIUS; j <= BLUR_RADIUS; ++j)
    sum += std::exp(-j * j * 2.0 / 9.0);
  for (int j = -BLUR_RADIUS; j <= BLUR_RADIUS; ++j)
    k[j + BLUR_RADIUS] = float(std::exp(-j * j * 2.0 / 9.0) / sum);
  return k;
}

/** The luminance of pixel @p p of a row of @p bpp bytes a pixel. */
inline std::uint8_t
PixelLuminance(const std::uint8_t *p, unsigned bpp) noexcept
{
  return bpp == 1 ? p[0] : SatelliteLuminance(p[0], p[1], p[2]);
}

/** Truncates to a byte; the float sums of a flat area land a hair below
    the whole value, which must not cost it one step. */
inline std::uint8_t
Truncate(float v) noexcept
{
  return std::uint8_t(std::clamp(v + 1e-3f, 0.f, 255.f));
}

} // namespace

void
LuminanceHistogram::Add(const UncompressedImage &image) noexcept
{
  const unsigned bpp = UncompressedImage::GetBytesPerPixel(image.GetFormat());
  if (!image.IsDefined() || bpp == 0)
    return;

  for (unsigned y = 0; y < image.GetHeight(); ++y) {
    const std::uint8_t *p = image.GetData() + std::size_t(y) * image.GetPitch();
    for (unsigned x = 0; x < image.GetWidth(); ++x, p += bpp) {
      if (bpp == 4 && p[3] < 128)
        continue;
      Add(PixelLuminance(p, bpp));
    }
  }
}

std::optional<SatelliteRange>
LuminanceHistogram::GetRange() const noexcept
{
  if (total == 0)
    return std::nullopt;

  std::optional<unsigned> low, high;
  std::uint64_t running = 0;
  for (unsigned i = 0; i < counts.size() && !high; ++i) {
    running += counts[i];
    if (!low && running * 1000 > 20 * total)
      low = i;
    if (running * 1000 > 980 * total)
      high = i;
  }
  if (!low || !high || *low + 8 >= *high)
    return std::nullopt;
  return SatelliteRange{std::uint8_t(*low), std::uint8_t(*high)};
}

std::array<std::uint8_t, 256>
MakeEnhancementTable(SatelliteRange range) noexcept
{
  std::array<std::uint8_t, 256> table{};
  const double span = double(range.high) - double(range.low);
  for (unsigned i = 0; i < table.size(); ++i) {
    const double c = span > 0
      ? std::clamp((double(i) - range.low) / span, 0.0, 1.0)
      : (i >= range.high ? 1.0 : 0.0);
    table[i] = std::uint8_t(std::lround(255 * std::pow(c, 0.85)));
  }
  return table;
}

void
EnhanceSatelliteImage(UncompressedImage &image, SatelliteRange range) noexcept
{
  const unsigned bpp = UncompressedImage::GetBytesPerPixel(image.GetFormat());
  if (!range.IsValid() || !image.IsDefined() ||
      (bpp != 1 && bpp != 3 && bpp != 4))
    return;

  const unsigned width = image.GetWidth(), height = image.GetHeight();
  const std::size_t n = std::size_t(width) * height;
  if (n == 0)
    return;

  std::unique_ptr<float[]> l{new(std::nothrow) float[n]};
  std::unique_ptr<float[]> tmp{new(std::nothrow) float[n]};
  std::unique_ptr<float[]> blurred{new(std::nothrow) float[n]};
  if (!l || !tmp || !blurred)
    return;

  const auto table = MakeEnhancementTable(range);
  const auto pixel = [&](unsigned x, unsigned y) {
    return image.GetData() + std::size_t(y) * image.GetPitch() +
      std::size_t(x) * bpp;
  };

  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      l[std::size_t(y) * width + x] = table[PixelLuminance(pixel(x, y), bpp)];

  static const auto kernel = MakeKernel();
  const int w = int(width), h = int(height);

  /* separable: across, then down; the edge pixels repeat outwards */
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float sum = 0;
      for (int j = -BLUR_RADIUS; j <= BLUR_RADIUS; ++j)
        sum += kernel[j + BLUR_RADIUS] *
          l[std::size_t(y) * width + std::clamp(x + j, 0, w - 1)];
      tmp[std::size_t(y) * width + x] = sum;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float sum = 0;
      for (int j = -BLUR_RADIUS; j <= BLUR_RADIUS; ++j)
        sum += kernel[j + BLUR_RADIUS] *
          tmp[std::size_t(std::clamp(y + j, 0, h - 1)) * width + x];
      blurred[std::size_t(y) * width + x] = sum;
    }

  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      const std::size_t i = std::size_t(y) * width + x;
      const float s = std::clamp(l[i] + SHARPEN * (l[i] - blurred[i]),
                                 0.f, 255.f);
      std::uint8_t *p = pixel(x, y);
      if (bpp == 1) {
        p[0] = Truncate(s);
        continue;
      }

      const unsigned lum = SatelliteLuminance(p[0], p[1], p[2]);
      for (unsigned c = 0; c < 3; ++c)
        p[c] = lum == 0
          ? Truncate(s)
          : Truncate(s * p[c] / float(lum));
      /* alpha stays */
    }
}
