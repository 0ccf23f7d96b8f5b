#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/AircraftRenderer.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Look/AircraftLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <gtest/gtest.h>

namespace {

constexpr Color kGround{0, 160, 0};
constexpr RGB kGroundRGB{0, 160, 0};

/* Four times the layout scale, so that thin parts span whole pixels. */
class AircraftRender : public GLFixture {
  unsigned saved_scale = 1024;

protected:
  const PixelPoint centre{160, 120};
  AircraftLook look;

  void SetUp() override {
    GLFixture::SetUp();
    saved_scale = Layout::scale_1024;
    Layout::scale_1024 = 4096;
    look.Initialise();
  }

  void TearDown() override {
    Layout::scale_1024 = saved_scale;
    GLFixture::TearDown();
  }

  static MapSettings Settings(AircraftSymbol symbol, bool terrain) {
    MapSettings s;
    s.SetDefaults();
    s.aircraft_symbol = std::uint8_t(symbol);
    s.terrain.enable = terrain;
    return s;
  }
};

} // namespace

/* Fill colours by symbol and terrain: light over terrain, dark without,
   and the paraglider's pilot in the opposite colour of its wing. */
TEST_F(AircraftRender, FillFollowsTheTerrainSetting)
{
  struct Case {
    AircraftSymbol symbol;
    bool terrain;
    PixelPoint probe; // from the centre, in pixels
    RGB expected;
  } const cases[] = {
    /* "Detailed" at 2 px per unit: the fuselage behind the wing */
    {AircraftSymbol::DETAILED, false, {0, 20}, kBlack},
    {AircraftSymbol::DETAILED, true, {0, 20}, kWhite},
    /* a wing, 20 units out */
    {AircraftSymbol::DETAILED, false, {-40, 0}, kBlack},
    {AircraftSymbol::HANG_GLIDER, false, {-40, 16}, kBlack},
    {AircraftSymbol::HANG_GLIDER, true, {-40, 16}, kWhite},
    {AircraftSymbol::PARAGLIDER, true, {-32, 0}, kWhite},
    {AircraftSymbol::PARAGLIDER, true, {0, 6}, kBlack},
    {AircraftSymbol::PARAGLIDER, false, {0, 6}, kWhite},
    {AircraftSymbol::SIMPLE, true, {-30, 2}, kBlack},
    {AircraftSymbol::SIMPLE_LARGE, false, {-60, 0}, kBlack},
  };
  for (const auto &c : cases) {
    Surface surface(window_size);
    surface.GetCanvas().Clear(kGround);
    DrawAircraft(surface.GetCanvas(), Settings(c.symbol, c.terrain), look,
                 Angle::Zero(), centre);
    const PixelPoint p = centre + c.probe;
    EXPECT_EQ(surface(p.x, p.y), c.expected)
      << int(c.symbol) << " terrain " << c.terrain << " at " << c.probe.x
      << "," << c.probe.y;
  }
  EXPECT_NO_GL_ERROR();
}

/* Without terrain the black "Detailed" body has a white outline. */
TEST_F(AircraftRender, DetailedWithoutTerrainHasAWhiteOutline)
{
  Surface surface(window_size);
  surface.GetCanvas().Clear(kGround);
  DrawAircraft(surface.GetCanvas(), Settings(AircraftSymbol::DETAILED, false),
               look, Angle::Zero(), centre);
  /* the left side of the fuselage runs at x = -2 px, from y = 6 to 30 */
  bool white = false;
  for (int x = -4; x <= 0; ++x)
    white = white || surface(centre.x + x, centre.y + 20) == kWhite;
  EXPECT_TRUE(white) << surface.Row(centre.y + 20, kWhite);
  /* and well outside it, the ground */
  EXPECT_EQ(surface(centre.x - 10, centre.y + 20), kGroundRGB);
}

/* The symbol turns with the angle: heading east, the wing lies north-south. */
TEST_F(AircraftRender, SymbolTurnsWithTheAngle)
{
  const PixelPoint probe = centre + PixelPoint(-2, -40);
  for (const double degrees : {0., 90.}) {
    Surface surface(window_size);
    surface.GetCanvas().Clear(kGround);
    DrawAircraft(surface.GetCanvas(), Settings(AircraftSymbol::SIMPLE, true),
                 look, Angle::Degrees(degrees), centre);
    EXPECT_EQ(surface(probe.x, probe.y),
              degrees == 0 ? kGroundRGB : kBlack) << degrees;
  }
}
