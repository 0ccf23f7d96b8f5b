#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Image/ImageTestUtil.hpp"
#include "Toolkit/TempDir.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Image/MaskedIcon.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "Toolkit/Window/Layout.hpp"

TEST_F(GLFixture, BitmapFromFiles)
{
  TempDir dir;

  /* a TIFF whose top half is red and bottom half blue is drawn upright
     although its rows are stored bottom-up */
  const std::string tiff = dir / "split.tif";
  WriteTIFF(tiff, 8, 8, [](unsigned, unsigned y) {
    return y < 4 ? std::array<uint8_t, 3>{255, 0, 0}
                 : std::array<uint8_t, 3>{0, 0, 255};
  });
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.LoadFile(tiff.c_str()));
  EXPECT_EQ(bitmap.GetSize(), PixelSize(32, 32));
  EXPECT_TRUE(bitmap.IsFlipped());
  EXPECT_TRUE(bitmap.HasColour());

  Surface s({32, 32});
  s.GetCanvas().DrawBitmap({0, 0}, bitmap.GetSize(), bitmap);
  EXPECT_NO_GL_ERROR();
  EXPECT_TRUE(s(16, 2).Near(kRed, 4)) << s(16, 2);
  EXPECT_TRUE(s(16, 29).Near(kBlue, 4)) << s(16, 29);

  /* a grey JPEG yields no pixels: no bitmap */
  const std::vector<uint8_t> grey(16 * 16, 128);
  EXPECT_FALSE(bitmap.LoadFile(dir.Write("grey.jpg",
                                         EncodeJPEG(16, 16, 1, grey)).c_str()));
  EXPECT_FALSE(bitmap.IsDefined());

  /* a PNG whose RGB pixels are all grey has no colour */
  std::vector<uint8_t> rgb;
  for (unsigned i = 0; i < 4; ++i)
    rgb.insert(rgb.end(), {uint8_t(i * 60), uint8_t(i * 60), uint8_t(i * 60)});
  ASSERT_TRUE(bitmap.LoadFile(dir.Write("grey.png", EncodePNG(2, 2, rgb)).c_str()));
  EXPECT_FALSE(bitmap.HasColour());
  EXPECT_FALSE(bitmap.IsFlipped());

  /* damaged files throw before anything is uploaded: the bitmap keeps
     what it had */
  EXPECT_THROW(bitmap.LoadFile(dir.Write("bad.png", "\x89PNG\r\n\x1a\nxx").c_str()),
               std::runtime_error);
  EXPECT_EQ(bitmap.GetSize(), PixelSize(2, 2));

  /* an absent resource leaves the bitmap empty */
  EXPECT_FALSE(bitmap.Load(BitmapResourceId{}));
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, BitmapAlphaMask)
{
  /* a grey image as alpha mask: the colour shows where the mask is set */
  auto pixels = std::make_unique<uint8_t[]>(4);
  pixels[0] = 255;
  pixels[1] = 0;
  pixels[2] = 0;
  pixels[3] = 255;
  const UncompressedImage image{UncompressedImage::Format::GRAY, 2, 2, 2,
                                std::move(pixels)};
  Bitmap mask;
  ASSERT_TRUE(mask.Load(image, Bitmap::Type::MONO));

  Surface s({20, 20});
  s.GetCanvas().DrawAlphaMask({0, 0}, {20, 20}, mask.GetNative(), {0, 0},
                              {2, 2}, Color{0, 0, 255});
  EXPECT_TRUE(s(2, 2).Near(kBlue, 4)) << s(2, 2);
  EXPECT_TRUE(s(17, 2).Near(kWhite, 4)) << s(17, 2);
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, MaskedIconFromResources)
{
  /* 300 dpi with only the base and the 160 variant */
  Layout::Initialise({1600, 1200}, {300, 300}, 100, false, false);
  MaskedIcon icon;
  icon.LoadResource(FindBitmapResource("IDB_TOWN"),
                    FindBitmapResource("IDB_TOWN_MDPI"), {}, {}, true);
  ASSERT_TRUE(icon.IsDefined());
  /* the 40-pixel variant at g = 4266 × 108 / 480 = 959 */
  EXPECT_EQ(icon.GetSize(), PixelSize(37, 37));
  EXPECT_EQ(icon.GetOrigin(), PixelPoint(18, 18));

  /* 96 dpi: a 40 × 40 one-form icon shows at 19 × 19 */
  Layout::Initialise({800, 600}, {96, 96}, 100, false, false);
  MaskedIcon pin;
  pin.LoadResource("IDB_LOCATION_PIN");
  EXPECT_EQ(pin.GetSize(), PixelSize(19, 19));
  EXPECT_EQ(pin.GetOrigin(), PixelPoint(0, 0));
  EXPECT_EQ(pin.GetScaledSize(38), PixelSize(38, 38));
  EXPECT_EQ(pin.GetScaledSize(0), PixelSize(19, 19));

  /* a missing resource gives an empty icon that draws nothing */
  MaskedIcon missing;
  missing.LoadResource("IDB_NO_SUCH_ICON");
  EXPECT_FALSE(missing.IsDefined());

  /* a grey icon is inverted on a dark background (light text), a
     coloured one never */
  MaskedIcon folder;
  folder.LoadResource("IDB_FOLDER");
  ASSERT_TRUE(folder.IsDefined());
  EXPECT_FALSE(folder.KeepsColours());

  Surface s({64, 32});
  Canvas &canvas = s.GetCanvas();
  canvas.Clear(COLOR_BLACK);
  canvas.SetTextColor(COLOR_BLACK);
  folder.DrawCentered(canvas, {0, 0, 32, 32});
  canvas.SetTextColor(COLOR_WHITE);
  folder.DrawCentered(canvas, {32, 0, 64, 32});
  EXPECT_NO_GL_ERROR();

  unsigned plain = 0, inverted = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const RGB a = s(x, y), b = s(x + 32, y);
      plain += a.r + a.g + a.b;
      inverted += b.r + b.g + b.b;
    }
  EXPECT_NE(plain, inverted);

  MaskedIcon alarm;
  alarm.LoadResource("IDB_TRAFFIC_ALARM");
  EXPECT_TRUE(alarm.KeepsColours());
  alarm.Draw(canvas, {0, 0});
  alarm.DrawScaled(canvas, {10, 10}, 30);
  EXPECT_NO_GL_ERROR();
}
