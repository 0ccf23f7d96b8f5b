#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/TexturedQuad.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr unsigned kLayer = 64;

const RGB kQuadRed{255, 0, 0}, kQuadGreen{0, 255, 0}, kQuadBlue{0, 0, 255},
  kQuadYellow{255, 255, 0};

/* quadrants: red top left, green top right, blue bottom left, yellow
   bottom right */
std::vector<uint8_t>
QuadrantPixels()
{
  std::vector<uint8_t> p;
  for (unsigned y = 0; y < kLayer; ++y)
    for (unsigned x = 0; x < kLayer; ++x) {
      const bool right = x >= kLayer / 2, bottom = y >= kLayer / 2;
      const RGB c = bottom ? (right ? kQuadYellow : kQuadBlue) : (right ? kQuadGreen : kQuadRed);
      p.insert(p.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255});
    }
  return p;
}

WindowProjection
MakeView(GeoPoint center, double scale, PixelSize size, Angle angle = Angle::Zero())
{
  WindowProjection p;
  p.SetScreenSize(size);
  p.SetScreenOrigin({int32_t(size.width / 2), int32_t(size.height / 2)});
  p.SetGeoLocation(center);
  p.SetScale(scale);
  p.SetScreenAngle(angle);
  p.UpdateScreenBounds();
  return p;
}

class MapRenderLayer : public GLFixture {};

} // namespace

/* A layer texture made at one view and drawn zoomed in a long way: the
   quad's corners lie millions of pixels off the screen, and the screen
   must still show the texels under it. */
TEST_F(MapRenderLayer, ZoomedInLayerKeepsItsTexels)
{
  const auto pixels = QuadrantPixels();
  const GLTexture texture(GL_RGBA, {kLayer, kLayer}, GL_RGBA, GL_UNSIGNED_BYTE,
                          pixels.data());
  /* texel edges stay sharp however far the view zooms in */
  texture.Bind();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  /* the layer: 64 pixels, 100 m per pixel */
  const GeoPoint center = GeoPoint::FromDegrees(7.5, 47.0);
  const WindowProjection layer = MakeView(center, 0.01, {kLayer, kLayer});

  struct Case {
    const char *name;
    PixelPoint layer_pixel;  // view centre, in layer pixels
    double zoom;
    Angle angle;
    RGB left, right;         // expected at 1/4 and 3/4 of the width
  };
  const Case cases[] = {
    {"quadrant", {16, 16}, 10, Angle::Zero(), kQuadRed, kQuadRed},
    {"quadrant far in", {16, 48}, 1e5, Angle::Zero(), kQuadBlue, kQuadBlue},
    {"boundary far in", {32, 16}, 2e4, Angle::Zero(), kQuadRed, kQuadGreen},
    {"boundary far in upside down", {32, 48}, 2e4, Angle::Degrees(180.),
     kQuadYellow, kQuadBlue},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const GeoPoint at = layer.ScreenToGeo(c.layer_pixel);
    const WindowProjection view = MakeView(at, 0.01 * c.zoom, {200, 120},
                                           c.angle);
    const auto corners = ReprojectLayerCorners(layer, PixelRect{PixelSize{kLayer, kLayer}},
                                               view);
    Surface s({200, 120});
    DrawTexturedQuad(texture, {kLayer, kLayer}, corners, {200, 120}, false);
    EXPECT_NO_GL_ERROR();
    EXPECT_TRUE(s(50, 60).Near(c.left, 3)) << s(50, 60);
    EXPECT_TRUE(s(150, 60).Near(c.right, 3)) << s(150, 60);
    EXPECT_TRUE(s(50, 10).Near(c.left, 3)) << s(50, 10);
  }

  /* a layer wholly off the screen draws nothing */
  const WindowProjection away = MakeView(GeoPoint::FromDegrees(9.0, 47.0),
                                         0.01, {200, 120});
  Surface s({200, 120});
  DrawTexturedQuad(texture, {kLayer, kLayer},
                   ReprojectLayerCorners(layer, PixelRect{PixelSize{kLayer, kLayer}}, away),
                   {200, 120}, false);
  EXPECT_TRUE(s(100, 60).Near({255, 255, 255}, 0));
}
