#include "LoadTIFF.hpp"

#include <tiffio.h>

#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

void
TiffCloser::operator()(TIFF *tiff) const noexcept
{
  TIFFClose(tiff);
}

namespace {

extern "C" void
TiffWarning(const char *, const char *, va_list)
{
}

struct RGBAImageEnder {
  TIFFRGBAImage &image;

  ~RGBAImageEnder() noexcept {
    TIFFRGBAImageEnd(&image);
  }
};

/** 64 × width × height bytes of magnified RGBA at most this many. */
constexpr uint64_t kMaxMagnifiedBytes = 268435456;

/**
 * Source index pairs and weights (in eighths) of each output coordinate:
 * m = (i + 0.5) / 4, u = floor(m − 0.5), sources max(u, 0) and
 * min(u + 1, n − 1), weights u + 1.5 − m and m − 0.5 − u.
 */
struct Tap {
  unsigned i0, i1;
  unsigned w0, w1;
};

std::unique_ptr<Tap[]>
MakeTaps(unsigned n)
{
  std::unique_ptr<Tap[]> taps{new Tap[4 * std::size_t(n)]};
  for (unsigned i = 0; i < 4 * n; ++i) {
    /* in eighths: m = (2i + 1), u = floor((m − 4) / 8) */
    const int m8 = int(2 * i + 1);
    const int u = (m8 - 4) >= 0 ? (m8 - 4) / 8 : -1;
    const int w1 = m8 - 4 - 8 * u;
    taps[i] = {unsigned(std::max(u, 0)),
               unsigned(std::min(u + 1, int(n) - 1)),
               unsigned(8 - w1), unsigned(w1)};
  }
  return taps;
}

} // namespace

UncompressedImage
MagnifyRGBA4(const uint8_t *pixels, unsigned width, unsigned height)
{
  const unsigned out_width = 4 * width, out_height = 4 * height;
  const std::size_t out_pitch = 4 * std::size_t(out_width);
  std::unique_ptr<uint8_t[]> out{new uint8_t[out_pitch * out_height]};

  const auto columns = MakeTaps(width);
  const auto rows = MakeTaps(height);
  const std::size_t in_pitch = 4 * std::size_t(width);

  for (unsigned y = 0; y < out_height; ++y) {
    const Tap &ty = rows[y];
    const uint8_t *row0 = pixels + ty.i0 * in_pitch;
    const uint8_t *row1 = pixels + ty.i1 * in_pitch;
    uint8_t *dest = out.get() + y * out_pitch;

    for (unsigned x = 0; x < out_width; ++x, dest += 4) {
      const Tap &tx = columns[x];
      const uint8_t *p00 = row0 + 4 * tx.i0, *p01 = row0 + 4 * tx.i1;
      const uint8_t *p10 = row1 + 4 * tx.i0, *p11 = row1 + 4 * tx.i1;
      for (unsigned c = 0; c < 4; ++c) {
        /* exact in 1/64 steps: truncate(value + 0.5) */
        const unsigned sum =
          ty.w0 * (tx.w0 * p00[c] + tx.w1 * p01[c]) +
          ty.w1 * (tx.w0 * p10[c] + tx.w1 * p11[c]);
        dest[c] = uint8_t((sum + 32) / 64);
      }
    }
  }

  return {UncompressedImage::Format::RGBA, unsigned(out_pitch), out_width,
          out_height, std::move(out), true};
}

TiffHandle
OpenTiff(Path path)
{
  static std::once_flag warning_handler;
  std::call_once(warning_handler, [] {
    TIFFSetWarningHandler(TiffWarning);
  });

  TiffHandle tiff{TIFFOpen(path.c_str(), "r")};
  if (!tiff)
    throw std::runtime_error(std::string{"Failed to open TIFF file: "} +
                             std::string{path.ToStringView()});
  return tiff;
}

UncompressedImage
LoadTiffImage(TIFF *tiff)
{
  char message[1024] = "";
  TIFFRGBAImage image;
  if (!TIFFRGBAImageBegin(&image, tiff, 0, message))
    throw std::runtime_error(message[0] != 0 ? message
                             : "Failed to read TIFF file");

  const RGBAImageEnder ender{image};

  const unsigned width = image.width, height = image.height;
  if (width > kMaxTiffSize || height > kMaxTiffSize)
    throw std::runtime_error("TIFF file is too large");
  if (width == 0 || height == 0)
    return {};

  const std::size_t count = std::size_t(width) * height;
  std::unique_ptr<uint32_t[]> raster{new uint32_t[count]};
  if (!TIFFRGBAImageGet(&image, raster.get(), width, height))
    throw std::runtime_error("Failed to copy TIFF data");

  /* the raster's packed words as bytes R, G, B, A, rows bottom-up */
  std::unique_ptr<uint8_t[]> bytes{new uint8_t[4 * count]};
  for (std::size_t i = 0; i < count; ++i) {
    const uint32_t v = raster[i];
    bytes[4 * i] = uint8_t(TIFFGetR(v));
    bytes[4 * i + 1] = uint8_t(TIFFGetG(v));
    bytes[4 * i + 2] = uint8_t(TIFFGetB(v));
    bytes[4 * i + 3] = uint8_t(TIFFGetA(v));
  }
  raster.reset();

  if (64 * uint64_t(width) * height <= kMaxMagnifiedBytes)
    return MagnifyRGBA4(bytes.get(), width, height);

  return {UncompressedImage::Format::RGBA, 4 * width, width, height,
          std::move(bytes), true};
}

UncompressedImage
LoadTiffFile(Path path)
{
  const TiffHandle tiff = OpenTiff(path);
  return LoadTiffImage(tiff.get());
}
