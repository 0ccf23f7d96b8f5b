#include "GLFixture.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Toolkit/Canvas/GeoScreenProjection.hpp"
#include "Toolkit/Canvas/RawBitmap.hpp"
#include "Foundation/Geo/GeoBounds.hpp"

#include <vector>

namespace {

constexpr Color RED{255, 0, 0}, BLUE{0, 0, 255};

/** Left half red, right half blue. */
std::vector<uint8_t>
MakeImage(PixelSize size)
{
  std::vector<uint8_t> image(std::size_t(size.width) * size.height * 4);
  for (unsigned y = 0; y < size.height; ++y)
    for (unsigned x = 0; x < size.width; ++x) {
      uint8_t *p = &image[(y * size.width + x) * 4];
      const bool left = x < size.width / 2;
      p[0] = left ? 255 : 0;
      p[1] = 0;
      p[2] = left ? 0 : 255;
      p[3] = 255;
    }
  return image;
}

} // namespace

TEST_F(GLFixture, TextureWithoutNonPowerOfTwo)
{
  OpenGL::capabilities.non_power_of_two_textures = false;

  const auto image = MakeImage({100, 30});
  const GLTexture texture(GL_RGBA, {100, 30}, GL_RGBA, GL_UNSIGNED_BYTE,
                          image.data());
  EXPECT_EQ(texture.GetSize(), PixelSize(100, 30));
  EXPECT_EQ(texture.GetAllocatedSize(), PixelSize(128, 32));
  EXPECT_NO_GL_ERROR();

  /* the off-screen buffer is rounded up as well */
  Surface s({200, 50});
  s.GetCanvas().Copy(texture);
  EXPECT_NO_GL_ERROR();

  /* exactly the image, none of the padding */
  EXPECT_TRUE(s(0, 0).Near(kRed)) << s(0, 0);
  EXPECT_TRUE(s(49, 29).Near(kRed)) << s(49, 29);
  EXPECT_TRUE(s(50, 0).Near(kBlue)) << s(50, 0);
  EXPECT_TRUE(s(99, 29).Near(kBlue)) << s(99, 29);
  EXPECT_TRUE(s(100, 29).Near(kWhite)) << s(100, 29);
  EXPECT_TRUE(s(99, 30).Near(kWhite)) << s(99, 30);

  /* a part, stretched */
  s.GetCanvas().Clear(COLOR_WHITE);
  s.GetCanvas().Stretch({0, 0}, {200, 50}, texture, {50, 0}, {50, 30});
  EXPECT_TRUE(s(20, 10).Near(kBlue)) << s(20, 10);
  EXPECT_TRUE(s(180, 40).Near(kBlue)) << s(180, 40);

  /* inverted over the whole canvas */
  s.GetCanvas().InvertBitmap(texture);
  EXPECT_TRUE(s(10, 10).Near({0, 255, 255}));
  EXPECT_TRUE(s(190, 40).Near({255, 255, 0}));
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture800, TextureBufferCanvasRestoresTheState)
{
  SetScreenOrientation(ScreenOrientation::REVERSE_LANDSCAPE);
  OpenGL::translate = {5, 7};
  UploadTranslate();
  glEnable(GL_SCISSOR_TEST);

  const GLMatrix projection = OpenGL::projection_matrix;
  const PixelSize screen = OpenGL::screen_size;
  const PixelSize viewport = OpenGL::viewport_size;
  GLint gl_viewport[4];
  glGetIntegerv(GL_VIEWPORT, gl_viewport);

  BufferCanvas buffer({64, 32});
  ASSERT_TRUE(buffer.IsDefined());
  EXPECT_TRUE(buffer.HasStencil());
  const GLuint texture_id = buffer.GetTexture().GetId();

  /* resizing to the same size touches nothing */
  buffer.Resize({64, 32});
  EXPECT_EQ(buffer.GetTexture().GetId(), texture_id);

  buffer.Begin();
  EXPECT_EQ(OpenGL::orientation, ScreenOrientation::DEFAULT);
  EXPECT_EQ(OpenGL::translate, PixelPoint(0, 0));
  EXPECT_EQ(OpenGL::screen_size, PixelSize(64, 32));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
            GLenum(GL_FRAMEBUFFER_COMPLETE));

  buffer.Clear(COLOR_WHITE);
  buffer.DrawFilledRectangle({0, 0, 10, 5}, RED);
  buffer.End();
  EXPECT_NO_GL_ERROR();

  EXPECT_EQ(OpenGL::projection_matrix, projection);
  EXPECT_EQ(OpenGL::translate, PixelPoint(5, 7));
  EXPECT_EQ(OpenGL::orientation, ScreenOrientation::REVERSE_LANDSCAPE);
  EXPECT_EQ(OpenGL::screen_size, screen);
  EXPECT_EQ(OpenGL::viewport_size, viewport);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  GLint bound = -1, restored_viewport[4];
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
  glGetIntegerv(GL_VIEWPORT, restored_viewport);
  EXPECT_TRUE(std::equal(gl_viewport, gl_viewport + 4, restored_viewport));

  /* copied back the right way up */
  glDisable(GL_SCISSOR_TEST);
  SetScreenOrientation(ScreenOrientation::DEFAULT);
  OpenGL::translate = {0, 0};
  UploadTranslate();
  Canvas screen_canvas(OpenGL::screen_size);
  screen_canvas.Clear(COLOR_WHITE);
  buffer.CopyTo(screen_canvas, {100, 100, 164, 132}, buffer.GetRect());
  const unsigned h = OpenGL::screen_size.height;
  EXPECT_TRUE(ReadCanvasPixel(101, 101, h).Near(kRed));
  EXPECT_TRUE(ReadCanvasPixel(109, 104, h).Near(kRed));
  EXPECT_TRUE(ReadCanvasPixel(110, 104, h).Near(kWhite));
  EXPECT_TRUE(ReadCanvasPixel(101, 105, h).Near(kWhite));
  EXPECT_TRUE(ReadCanvasPixel(101, 130, h).Near(kWhite));
  EXPECT_NO_GL_ERROR();

  /* a new size */
  buffer.Resize({100, 50});
  EXPECT_EQ(buffer.GetSize(), PixelSize(100, 50));
  buffer.Begin(screen_canvas);
  EXPECT_EQ(buffer.GetSize(), OpenGL::viewport_size);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
            GLenum(GL_FRAMEBUFFER_COMPLETE));
  buffer.End();
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, TextureBufferWithoutStencil)
{
  OpenGL::capabilities.stencil_format = 0;
  OpenGL::capabilities.depth_stencil_format = 0;

  Surface s({32, 32});
  s.GetCanvas().DrawFilledRectangle({0, 0, 16, 32}, BLUE);
  EXPECT_TRUE(s(5, 5).Near(kBlue));
  EXPECT_TRUE(s(20, 5).Near(kWhite));
  EXPECT_NO_GL_ERROR();

  BufferCanvas buffer({8, 8});
  EXPECT_FALSE(buffer.HasStencil());
}

TEST_F(GLFixture800, TextureScissorFollowsTheOrientation)
{
  const PixelRect rc{10, 20, 110, 70};
  for (unsigned o = 0; o <= 4; ++o) {
    SetScreenOrientation(ScreenOrientation(o));
    Canvas canvas(OpenGL::screen_size);
    canvas.Clear(COLOR_WHITE);

    /* scissored clear and plain rectangle land on the same pixels */
    glEnable(GL_SCISSOR_TEST);
    SetScissor(rc);
    canvas.Clear(RED);
    glDisable(GL_SCISSOR_TEST);

    const PixelRect s = OpenGL::ToScissorRect(rc);
    const int cx = (s.left + s.right) / 2, cy = (s.top + s.bottom) / 2;
    EXPECT_TRUE(ReadGLPixel(cx, cy).Near(kRed)) << o;
    EXPECT_TRUE(ReadGLPixel(s.left + 1, s.top + 1).Near(kRed)) << o;
    EXPECT_TRUE(ReadGLPixel(s.right + 1, cy).Near(kWhite)) << o;
    EXPECT_TRUE(ReadGLPixel(cx, s.bottom + 1).Near(kWhite)) << o;

    canvas.DrawFilledRectangle(rc, BLUE);
    EXPECT_TRUE(ReadGLPixel(s.left + 1, s.top + 1).Near(kBlue)) << o;
    EXPECT_TRUE(ReadGLPixel(s.right - 2, s.bottom - 2).Near(kBlue)) << o;
    EXPECT_NO_GL_ERROR();
  }
}

namespace {

/** Ten pixels per degree, north up, latitude 10° at y = 0. */
class FakeProjection final : public GeoScreenProjection {
public:
  double scale = 10;

  PixelPoint GeoToScreen(const GeoPoint &p) const noexcept override {
    return {int32_t(std::lround(p.longitude.Degrees() * scale)),
            int32_t(std::lround((10 - p.latitude.Degrees()) * scale))};
  }
};

} // namespace

TEST_F(GLFixture, TextureRawBitmap)
{
  RawBitmap bitmap(4, 4);
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 4; ++x)
      bitmap.GetBuffer()[y * 4 + x] = y < 2
        ? RawBitmap::Pixel{255, 0, 0, 255}
        : RawBitmap::Pixel{0, 0, 255, 255};
  bitmap.SetDirty();

  Surface s({200, 200});
  FakeProjection projection;
  const auto bounds = GeoBounds::FromEdges(Angle::Degrees(0),
                                           Angle::Degrees(10),
                                           Angle::Degrees(0),
                                           Angle::Degrees(10));
  bitmap.DrawProjected({4, 4}, bounds, projection);
  EXPECT_NO_GL_ERROR();
  /* north at the top */
  EXPECT_TRUE(s(50, 10).Near(kRed)) << s(50, 10);
  EXPECT_TRUE(s(50, 90).Near(kBlue)) << s(50, 90);
  EXPECT_TRUE(s(150, 50).Near(kWhite)) << s(150, 50);

  /* zoomed in far: the corners lie beyond the 16-bit range */
  projection.scale = 100000;
  s.GetCanvas().Clear(COLOR_WHITE);
  bitmap.DrawProjected({4, 4}, bounds, projection);
  EXPECT_TRUE(s(100, 100).Near(kRed)) << s(100, 100);
  EXPECT_TRUE(s(199, 199).Near(kRed)) << s(199, 199);

  /* a change shows after SetDirty() */
  for (unsigned i = 0; i < 16; ++i)
    bitmap.GetBuffer()[i] = {0, 255, 0, 255};
  bitmap.SetDirty();
  s.GetCanvas().Clear(COLOR_WHITE);
  bitmap.StretchTo({4, 4}, s.GetCanvas(), {100, 100});
  EXPECT_TRUE(s(50, 50).Near(kGreen));
  EXPECT_TRUE(s(150, 150).Near(kWhite));
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, TextureOpacityAndAlphaMask)
{
  const auto image = MakeImage({8, 8});
  const GLTexture opaque(GL_RGBA, {8, 8}, GL_RGBA, GL_UNSIGNED_BYTE,
                         image.data());

  Surface s({64, 64});

  /* a texture without alpha drawn at half opacity over white */
  {
    const ScopeTextureAlpha scope(false, 0.5f);
    opaque.Bind();
    opaque.Draw({0, 0, 32, 32}, {0, 0, 4, 4});
  }
  EXPECT_TRUE(s(10, 10).Near({255, 128, 128}, 3)) << s(10, 10);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  /* a texture with alpha at a quarter opacity: the texture's alpha
     times the opacity */
  {
    const ScopeTextureAlpha scope(true, 0.25f);
    opaque.Bind();
    opaque.Draw({32, 0, 64, 32}, {4, 0, 8, 4});
  }
  EXPECT_TRUE(s(50, 10).Near({191, 191, 255}, 3)) << s(50, 10);

  /* a mask: the colour where the texture's alpha is */
  std::vector<uint8_t> mask(8 * 8 * 4, 0);
  for (unsigned i = 0; i < 8 * 8; ++i)
    mask[i * 4 + 3] = i % 8 < 4 ? 255 : 0;
  const GLTexture mask_texture(GL_RGBA, {8, 8}, GL_RGBA, GL_UNSIGNED_BYTE,
                               mask.data());
  s.GetCanvas().DrawAlphaMask({0, 32}, {64, 32}, mask_texture, {0, 0},
                              {8, 8}, BLUE);
  EXPECT_TRUE(s(5, 40).Near(kBlue)) << s(5, 40);
  EXPECT_TRUE(s(60, 40).Near(kWhite)) << s(60, 40);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_NO_GL_ERROR();
}
