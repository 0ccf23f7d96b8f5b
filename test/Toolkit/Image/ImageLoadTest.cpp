#include "ImageTestUtil.hpp"
#include "Toolkit/TempDir.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Image/LoadJPEG.hpp"
#include "Toolkit/Image/LoadPNG.hpp"
#include "Toolkit/Image/LoadTIFF.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "Foundation/Resources/Resources.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using Format = UncompressedImage::Format;

namespace {

/** 4 × 2 RGB pixels; @p grey makes red = green = blue everywhere. */
std::vector<uint8_t>
MakeRGB(bool grey)
{
  std::vector<uint8_t> p;
  for (unsigned i = 0; i < 8; ++i) {
    const uint8_t v = uint8_t(i * 30);
    p.insert(p.end(), {v, grey ? v : uint8_t(255 - v), v});
  }
  return p;
}

std::string
ValidRGBPNG()
{
  return EncodePNG(4, 2, MakeRGB(false));
}

std::string
ValidRGBJPEG()
{
  std::vector<uint8_t> pixels;
  for (unsigned i = 0; i < 32 * 16; ++i)
    pixels.insert(pixels.end(), {200, 40, 40});
  return EncodeJPEG(32, 16, 3, pixels);
}

} // namespace

TEST(LoadPNG, Formats)
{
  {
    const auto image = LoadPNG(AsBytes(ValidRGBPNG()));
    EXPECT_EQ(image.GetFormat(), Format::RGB);
    EXPECT_EQ(image.GetWidth(), 4u);
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(image.GetPitch(), 12u);
    EXPECT_FALSE(image.IsFlipped());
    EXPECT_EQ(image.GetData()[3 * 5 + 1], 255 - 150);
    EXPECT_TRUE(HasColour(image));
  }

  {
    /* an RGB image whose pixels are all grey has no colour */
    const auto image = LoadPNG(AsBytes(EncodePNG(4, 2, MakeRGB(true))));
    EXPECT_EQ(image.GetFormat(), Format::RGB);
    EXPECT_FALSE(HasColour(image));
  }

  {
    const auto image = LoadPNG(AsBytes(EncodePNG(
      3, 1, {0, 128, 255}, Png(PNG_COLOR_TYPE_GRAY))));
    EXPECT_EQ(image.GetFormat(), Format::GRAY);
    EXPECT_EQ(image.GetData()[1], 128);
    EXPECT_FALSE(HasColour(image));
  }

  {
    /* 2-bit grey is expanded to 8 bits: 0b00011011 = 0, 1, 2, 3 */
    const auto image = LoadPNG(AsBytes(EncodePNG(
      4, 1, {0x1B}, Png(PNG_COLOR_TYPE_GRAY, 2))));
    EXPECT_EQ(image.GetFormat(), Format::GRAY);
    EXPECT_EQ(image.GetData()[0], 0);
    EXPECT_EQ(image.GetData()[1], 85);
    EXPECT_EQ(image.GetData()[3], 255);
  }

  {
    const auto image = LoadPNG(AsBytes(EncodePNG(
      2, 1, {1, 0},
      Png(PNG_COLOR_TYPE_PALETTE, 8, {{10, 20, 30}, {200, 100, 50}}))));
    EXPECT_EQ(image.GetFormat(), Format::RGB);
    const uint8_t *p = image.GetData();
    EXPECT_EQ(std::vector<uint8_t>(p, p + 6),
              (std::vector<uint8_t>{200, 100, 50, 10, 20, 30}));
  }

  {
    /* grey with alpha becomes RGBA */
    const auto image = LoadPNG(AsBytes(EncodePNG(
      1, 1, {77, 128}, Png(PNG_COLOR_TYPE_GRAY_ALPHA))));
    EXPECT_EQ(image.GetFormat(), Format::RGBA);
    const uint8_t *p = image.GetData();
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4),
              (std::vector<uint8_t>{77, 77, 77, 128}));
  }

  {
    /* 16-bit channels are stripped to their high byte */
    const auto image = LoadPNG(AsBytes(EncodePNG(
      1, 1, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00, 0x80, 0x01},
      Png(PNG_COLOR_TYPE_RGB_ALPHA, 16))));
    EXPECT_EQ(image.GetFormat(), Format::RGBA);
    const uint8_t *p = image.GetData();
    EXPECT_NEAR(p[0], 0x12, 1);
    EXPECT_NEAR(p[1], 0xAB, 1);
    EXPECT_NEAR(p[2], 0xFF, 1);
    EXPECT_NEAR(p[3], 0x80, 1);
  }

  /* grey with a transparency chunk turns into grey with alpha */
  try {
    LoadPNG(AsBytes(EncodePNG(2, 1, {0, 9},
                              Png(PNG_COLOR_TYPE_GRAY, 8, {}, 9))));
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Unsupported PNG color type");
  }
}

TEST(LoadPNG, DamagedFilesThrow)
{
  const std::string good = ValidRGBPNG();

  std::string crc = good;
  /* a byte inside the image data: the chunk's checksum fails */
  crc[crc.size() - 20] ^= 0x55;

  std::string signature = good;
  signature[1] = 'X';

  const std::string cases[] = {
    "",
    good.substr(0, 8),
    good.substr(0, 30),
    good.substr(0, good.size() / 2),
    good.substr(0, good.size() - 13),
    crc,
    signature,
    std::string(100, '\0'),
  };

  for (const auto &c : cases) {
    EXPECT_THROW(LoadPNG(AsBytes(c)), std::runtime_error) << c.size();
  }

  /* and the decoder still works afterwards */
  EXPECT_TRUE(LoadPNG(AsBytes(good)).IsDefined());
}

TEST(LoadPNG, HugeDimensionsAreRefused)
{
  /* headers that claim many RGBA pixels over a tiny body: 30000 × 30000
     (3.6 GB) is over the limit, 8000 × 8000 (256 MB) cannot come out of
     a few bytes of data; both are refused before anything is allocated */
  for (const uint32_t side : {30000u, 8000u}) {
    std::string png = EncodePNG(1, 1, {1, 2, 3, 4},
                                Png(PNG_COLOR_TYPE_RGB_ALPHA));
    auto put32 = [&](std::size_t at, uint32_t v) {
      png[at] = char(v >> 24);
      png[at + 1] = char(v >> 16);
      png[at + 2] = char(v >> 8);
      png[at + 3] = char(v);
    };
    put32(16, side);
    put32(20, side);
    /* the header's checksum over type and data */
    put32(29, Crc32(std::string_view{png}.substr(12, 17)));

    try {
      LoadPNG(AsBytes(png));
      ADD_FAILURE() << side << ": no error";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "PNG image is too large") << side;
    }
  }
}

TEST(LoadJPEG, Decode)
{
  const auto image = LoadJPEG(AsBytes(ValidRGBJPEG()));
  ASSERT_TRUE(image.IsDefined());
  EXPECT_EQ(image.GetFormat(), Format::RGB);
  EXPECT_EQ(image.GetWidth(), 32u);
  EXPECT_EQ(image.GetHeight(), 16u);
  EXPECT_EQ(image.GetPitch(), 96u);
  const uint8_t *p = image.GetData() + 15 * 96 + 3 * 31;
  EXPECT_NEAR(p[0], 200, 6);
  EXPECT_NEAR(p[1], 40, 6);
  EXPECT_NEAR(p[2], 40, 6);
  EXPECT_TRUE(HasColour(image));

  /* a grey JPEG gives an empty image */
  const std::vector<uint8_t> grey(16 * 16, 128);
  EXPECT_FALSE(LoadJPEG(AsBytes(EncodeJPEG(16, 16, 1, grey))).IsDefined());
}

TEST(LoadJPEG, DamagedFilesThrow)
{
  const std::string good = ValidRGBJPEG();

  std::string garbage = good.substr(0, 3) + std::string(200, 'x');

  const std::string cases[] = {
    "",
    good.substr(0, 3),
    good.substr(0, good.size() / 3),
    good.substr(0, good.size() - 40),
    garbage,
  };

  for (const auto &c : cases) {
    EXPECT_THROW(LoadJPEG(AsBytes(c)), std::runtime_error) << c.size();
  }

  EXPECT_TRUE(LoadJPEG(AsBytes(good)).IsDefined());
}

TEST(LoadJPEG, Files)
{
  TempDir dir;
  EXPECT_FALSE(LoadJPEGFile((dir / "missing.jpg").c_str()).IsDefined());

  const std::string good = ValidRGBJPEG();
  EXPECT_EQ(LoadJPEGFile(dir.Write("a.jpg", good).c_str()).GetWidth(), 32u);
  EXPECT_THROW(LoadJPEGFile(dir.Write("b.jpg", good.substr(0, 100)).c_str()),
               std::runtime_error);
}

TEST(ImageFile, TypeByNameAndContent)
{
  TempDir dir;

  /* JPEG bytes in a file named like a PNG decode as JPEG */
  const auto jpeg = LoadImageFile(dir.Write("photo.png", ValidRGBJPEG()).c_str());
  EXPECT_EQ(jpeg.GetWidth(), 32u);
  EXPECT_EQ(jpeg.GetFormat(), Format::RGB);

  EXPECT_EQ(LoadImageFile(dir.Write("icon.PNG", ValidRGBPNG()).c_str())
            .GetWidth(), 4u);

  /* ".TIFF" in capitals is read as TIFF: magnified, RGBA, bottom-up */
  const std::string tiff = dir / "MAP.TIFF";
  WriteTIFF(tiff, 3, 2, [](unsigned, unsigned) {
    return std::array<uint8_t, 3>{10, 20, 30};
  });
  const auto t = LoadImageFile(tiff.c_str());
  EXPECT_EQ(t.GetFormat(), Format::RGBA);
  EXPECT_EQ(t.GetWidth(), 12u);
  EXPECT_EQ(t.GetHeight(), 8u);
  EXPECT_TRUE(t.IsFlipped());

  /* PNG bytes in a ".tif" file: the TIFF reader refuses them */
  EXPECT_THROW(LoadImageFile(dir.Write("x.tif", ValidRGBPNG()).c_str()),
               std::runtime_error);
  /* an empty file cannot be mapped */
  EXPECT_THROW(LoadImageFile(dir.Write("empty.png", "").c_str()),
               std::runtime_error);
  EXPECT_THROW(LoadImageFile((dir / "missing.png").c_str()), std::runtime_error);
}

TEST(ImageFile, BuiltInResources)
{
  /* base icons are 24 pixels, grey menu icons have no colour */
  const auto id = FindBitmapResource("IDB_TOWN");
  ASSERT_TRUE(id.IsDefined());
  const auto town = DecodeImage(id.GetData());
  EXPECT_EQ(town.GetWidth(), 24u);
  EXPECT_EQ(town.GetHeight(), 24u);

  const auto folder = DecodeImage(FindBitmapResource("IDB_FOLDER").GetData());
  EXPECT_TRUE(folder.IsDefined());
  EXPECT_FALSE(HasColour(folder));

  const auto traffic =
    DecodeImage(FindBitmapResource("IDB_TRAFFIC_ALARM").GetData());
  EXPECT_TRUE(HasColour(traffic));

  EXPECT_FALSE(FindBitmapResource("IDB_ROTATE_XHDPI").IsDefined());
}

namespace {

/** The magnification as written: doubles, truncate(value + 0.5). */
uint8_t
ReferenceMagnified(const std::vector<uint8_t> &src, unsigned w, unsigned h,
                   unsigned ox, unsigned oy, unsigned channel)
{
  auto taps = [](unsigned i, unsigned n, int &i0, int &i1, double &w0,
                 double &w1) {
    const double m = (i + 0.5) * 0.25;
    const int u = int(std::floor(m - 0.5));
    i0 = std::max(u, 0);
    i1 = std::min(u + 1, int(n) - 1);
    w0 = u + 1.5 - m;
    w1 = m - 0.5 - u;
  };
  int x0, x1, y0, y1;
  double wx0, wx1, wy0, wy1;
  taps(ox, w, x0, x1, wx0, wx1);
  taps(oy, h, y0, y1, wy0, wy1);
  auto at = [&](int x, int y) { return double(src[(y * w + x) * 4 + channel]); };
  const double v = wy0 * (wx0 * at(x0, y0) + wx1 * at(x1, y0)) +
    wy1 * (wx0 * at(x0, y1) + wx1 * at(x1, y1));
  return uint8_t(v + 0.5);
}

} // namespace

TEST(LoadTIFF, Magnification)
{
  const unsigned w = 3, h = 2;
  std::vector<uint8_t> src;
  for (unsigned i = 0; i < w * h; ++i)
    src.insert(src.end(), {uint8_t(i * 50), uint8_t(255 - i * 37),
                           uint8_t(i * i * 7), uint8_t(255 - i)});

  const auto big = MagnifyRGBA4(src.data(), w, h);
  ASSERT_EQ(big.GetWidth(), 12u);
  ASSERT_EQ(big.GetHeight(), 8u);
  for (unsigned y = 0; y < 8; ++y)
    for (unsigned x = 0; x < 12; ++x)
      for (unsigned c = 0; c < 4; ++c)
        ASSERT_EQ(big.GetData()[y * big.GetPitch() + x * 4 + c],
                  ReferenceMagnified(src, w, h, x, y, c))
          << x << "," << y << "," << c;
}

TEST(LoadTIFF, SizeLimits)
{
  TempDir dir;
  auto grey = [](unsigned x, unsigned y) {
    return std::array<uint8_t, 3>{uint8_t(x), uint8_t(y), 7};
  };

  const std::string wide = dir / "wide.tif";
  WriteTIFF(wide, 9000, 10, grey);
  try {
    LoadTiffFile(wide.c_str());
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "TIFF file is too large");
  }

  /* 64 × 2048 × 2048 is exactly 268435456: magnified */
  const std::string square = dir / "square.tif";
  WriteTIFF(square, 2048, 2048, grey);
  {
    const auto image = LoadTiffFile(square.c_str());
    EXPECT_EQ(image.GetWidth(), 8192u);
    EXPECT_EQ(image.GetHeight(), 8192u);
    /* rows bottom-up: the first row is the image's last */
    EXPECT_EQ(image.GetData()[1], 2047 & 0xFF);
    EXPECT_EQ(image.GetData()[3], 255);
  }

  /* one column more: kept at its size */
  const std::string wider = dir / "wider.tif";
  WriteTIFF(wider, 2049, 2048, grey);
  const auto image = LoadTiffFile(wider.c_str());
  EXPECT_EQ(image.GetWidth(), 2049u);
  EXPECT_EQ(image.GetHeight(), 2048u);
  EXPECT_EQ(image.GetFormat(), Format::RGBA);
  EXPECT_TRUE(image.IsFlipped());
  /* bottom row first */
  EXPECT_EQ(image.GetData()[4 * 5 + 0], 5);
  EXPECT_EQ(image.GetData()[4 * 5 + 1], 2047 & 0xFF);

  try {
    OpenTiff((dir / "missing.tif").c_str());
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string_view{e.what()},
              "Failed to open TIFF file: " + (dir / "missing.tif"));
  }
}

TEST(LoadTIFF, RealElevationFile)
{
  /* a signed 16-bit GeoTIFF: the RGBA reader takes it as grey */
  const std::string path =
    std::string{ZEPLOR_SHARED_DATA_DIR} + "/terrain/texas_3as_367x359.tif";
  const auto image = LoadTiffFile(path.c_str());
  EXPECT_EQ(image.GetWidth(), 4 * 367u);
  EXPECT_EQ(image.GetHeight(), 4 * 359u);
}
