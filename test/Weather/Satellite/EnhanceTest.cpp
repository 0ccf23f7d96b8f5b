#include "Weather/Satellite/Enhance.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

UncompressedImage
MakeImage(UncompressedImage::Format format, unsigned width, unsigned height,
          std::function<void(unsigned x, unsigned y, std::uint8_t *p)> fill)
{
  const unsigned bpp = UncompressedImage::GetBytesPerPixel(format);
  /* a pitch beyond the row, as decoders may give */
  const unsigned pitch = width * bpp + 3;
  auto data = std::make_unique<std::uint8_t[]>(std::size_t(pitch) * height);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      fill(x, y, data.get() + std::size_t(y) * pitch + x * bpp);
  return {format, pitch, width, height, std::move(data)};
}

const std::uint8_t *
At(const UncompressedImage &image, unsigned x, unsigned y)
{
  return image.GetData() + std::size_t(y) * image.GetPitch() +
    x * UncompressedImage::GetBytesPerPixel(image.GetFormat());
}

using Format = UncompressedImage::Format;

} // namespace

TEST(SatelliteHistogram, PercentilesAndValidity)
{
  struct Case {
    const char *name;
    unsigned from, to;
    std::optional<SatelliteRange> range;
  } cases[] = {
    /* 2 % of 0..99 lie below 2, 98 % at or below 97: the counts must
       exceed those shares */
    {"0 .. 99", 0, 99, SatelliteRange{2, 98}},
    {"9 values apart", 100, 108, std::nullopt},
    {"10 values apart", 100, 109, SatelliteRange{100, 109}},
    {"one value", 7, 7, std::nullopt},
  };
  for (const auto &c : cases) {
    LuminanceHistogram h;
    for (unsigned v = c.from; v <= c.to; ++v)
      h.Add(std::uint8_t(v), 100);
    EXPECT_EQ(h.GetRange(), c.range) << c.name;
  }

  EXPECT_EQ(LuminanceHistogram{}.GetRange(), std::nullopt);
}

TEST(SatelliteHistogram, CountsLuminanceAndSkipsTransparentPixels)
{
  const auto rgba = MakeImage(Format::RGBA, 4, 2, [](unsigned x, unsigned y, std::uint8_t *p) {
    p[0] = 200; p[1] = 100; p[2] = 50;
    p[3] = y == 0 ? 255 : (x < 2 ? 127 : 128);
  });
  LuminanceHistogram h;
  h.Add(rgba);
  /* the top row and the two pixels of alpha 128 */
  EXPECT_EQ(h.GetTotal(), 6u);
  EXPECT_EQ(SatelliteLuminance(200, 100, 50), 124);

  const auto grey = MakeImage(Format::GRAY, 3, 3, [](unsigned, unsigned, std::uint8_t *p) {
    *p = 9;
  });
  h.Clear();
  h.Add(grey);
  EXPECT_EQ(h.GetTotal(), 9u);
}

TEST(SatelliteEnhance, Table)
{
  const auto t = MakeEnhancementTable({10, 110});
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[10], 0);
  /* 255 x 0.5^0.85 = 141.47 */
  EXPECT_EQ(t[60], 141);
  EXPECT_EQ(t[110], 255);
  EXPECT_EQ(t[255], 255);
  for (unsigned i = 1; i < 256; ++i)
    EXPECT_GE(t[i], t[i - 1]) << i;
}

TEST(SatelliteEnhance, StretchesSharpensAndKeepsHue)
{
  /* a flat grey field with one bright dot */
  auto grey = MakeImage(Format::GRAY, 32, 32, [](unsigned x, unsigned y, std::uint8_t *p) {
    *p = x == 16 && y == 16 ? 110 : 60;
  });
  EnhanceSatelliteImage(grey, {10, 110});
  EXPECT_EQ(*At(grey, 0, 0), 141);
  EXPECT_EQ(*At(grey, 31, 31), 141);
  EXPECT_EQ(*At(grey, 16, 16), 255);
  /* the unsharp mask darkens around the dot */
  EXPECT_LT(*At(grey, 17, 16), 141);
  EXPECT_LT(*At(grey, 16, 14), 141);

  /* colours follow the stretched luminance with their ratios */
  auto rgb = MakeImage(Format::RGB, 8, 8, [](unsigned, unsigned, std::uint8_t *p) {
    p[0] = 200; p[1] = 100; p[2] = 50;
  });
  EnhanceSatelliteImage(rgb, {10, 110});
  const std::uint8_t *p = At(rgb, 3, 3);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 205);
  EXPECT_EQ(p[2], 102);

  /* black takes the grey of the stretch, alpha stays */
  auto rgba = MakeImage(Format::RGBA, 8, 8, [](unsigned, unsigned, std::uint8_t *p) {
    p[0] = p[1] = p[2] = 0;
    p[3] = 77;
  });
  EnhanceSatelliteImage(rgba, {0, 100});
  p = At(rgba, 4, 4);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[3], 77);
}

TEST(SatelliteEnhance, InvalidRangeLeavesTheImage)
{
  auto grey = MakeImage(Format::GRAY, 4, 4, [](unsigned x, unsigned, std::uint8_t *p) {
    *p = std::uint8_t(x * 20);
  });
  for (const SatelliteRange r : {SatelliteRange{50, 50}, SatelliteRange{60, 10}}) {
    EnhanceSatelliteImage(grey, r);
    for (unsigned x = 0; x < 4; ++x)
      EXPECT_EQ(*At(grey, x, 2), x * 20);
  }
}
