#include "Forms/Controls/ImageZoomFrame.hpp"
#include "Forms/Progress/ProgressWidget.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <memory>

namespace {

struct Pixel {
  int r, g, b;
};

Pixel
ReadPixel(const UI::SingleWindow &main, int x, int y)
{
  uint8_t p[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, int(main.GetHeight()) - 1 - y, 1, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

/** 4×2 pixels: the left half red, the right half blue. */
UncompressedImage
TwoColours()
{
  auto data = std::make_unique<uint8_t[]>(4 * 2 * 3);
  for (unsigned y = 0; y < 2; ++y)
    for (unsigned x = 0; x < 4; ++x) {
      uint8_t *p = &data[(y * 4 + x) * 3];
      p[0] = x < 2 ? 255 : 0;
      p[1] = 0;
      p[2] = x < 2 ? 0 : 255;
    }
  return {UncompressedImage::Format::RGB, 12, 4, 2, std::move(data)};
}

class ImageZoomDraw : public ::testing::Test {
protected:
  void SetUp() override {
    SetupSdl();
    Layout::Initialise({320, 240}, {96, 96}, 100, false, false);
  }

  void TearDown() override {
    ShutdownGL();
    SDL_Quit();
  }
};

} // namespace

TEST_F(ImageZoomDraw, ZoomedPartAndOverlay)
{
  UiTest::Options options;
  options.display = true;
  options.size = {320, 240};
  UiTest::Driver ui(options);
  UI::SingleWindow &main = ui.GetMainWindow();

  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Load(TwoColours()));

  double zoom = 1;
  ImageZoomView::Offset offset{};
  ImageZoomFrame frame;
  frame.Create(main, {0, 0, 320, 160});
  frame.SetSource(&bitmap, &zoom, &offset);
  unsigned overlays = 0;
  ImageZoomView::Layout drawn;
  frame.SetOverlayPainter([&](Canvas &, const ImageZoomView::Layout &l) {
    ++overlays;
    drawn = l;
  });

  const auto paint = [&] {
    Canvas canvas(main.GetSize());
    main.OnPaint(canvas);
  };

  /* the whole picture, fitted: red left, blue right */
  paint();
  EXPECT_EQ(overlays, 1u);
  EXPECT_EQ(drawn.left, 0);
  EXPECT_EQ(drawn.right, 320);
  Pixel left = ReadPixel(main, 20, 80), right = ReadPixel(main, 300, 80);
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.b, 50);
  EXPECT_GT(right.b, 200);
  EXPECT_LT(right.r, 50);

  /* zoom 2 panned to the right border: only blue */
  zoom = 2;
  frame.Pan(10000, 0);
  paint();
  EXPECT_DOUBLE_EQ(offset.x, 2);
  /* 160 pixels per picture pixel; away from the filtered edge */
  left = ReadPixel(main, 120, 80);
  EXPECT_GT(left.b, 200);
  EXPECT_LT(left.r, 50);

  /* nothing drawn: no overlay */
  Bitmap empty;
  frame.SetSource(&empty, &zoom, &offset);
  paint();
  EXPECT_EQ(overlays, 2u);
  frame.Destroy();
}

TEST_F(ImageZoomDraw, ProgressTextOverTheBar)
{
  UiTest::Options options;
  options.display = true;
  options.size = {320, 240};
  UiTest::Driver ui(options);
  UI::SingleWindow &main = ui.GetMainWindow();

  ProgressWidget w(ui.GetLook(), "Downloading");
  w.Prepare(main, {0, 0, 320, 30});
  w.Show({0, 0, 320, 30});
  w.SetProgressRange(100);
  w.SetProgressPosition(100);

  Canvas canvas(main.GetSize());
  main.OnPaint(canvas);

  /* a full bar with the text in white over it: some white pixels on the
     bar's colour in the text's band */
  unsigned white = 0;
  for (int x = 0; x < 160; ++x) {
    const Pixel p = ReadPixel(main, x, 15);
    white += p.r > 230 && p.g > 230 && p.b > 230;
  }
  EXPECT_GT(white, 0u);

  w.Hide();
  w.Unprepare();
}
