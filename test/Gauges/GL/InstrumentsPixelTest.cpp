// The gauges' drawing, read back with a tolerance: the horizon's sky
// and terrain, the thermal assistant's variants, the vario page's black
// frame.

#include "ChartFixture.hpp"
#include "Gauges/Instruments/AttitudePainter.hpp"
#include "Gauges/Instruments/ThermalAssistant.hpp"
#include "FlightData/SensorStates.hpp"
#include "Look/HorizonLook.hpp"
#include "Look/ThermalAssistantLook.hpp"

namespace {

constexpr PixelSize kSize{200, 200};
constexpr RGB kSky{19, 156, 255}, kTerrain{120, 81, 42};

class GaugePixels : public ChartFixture {};

AttitudeState
Attitude(double bank, double pitch, bool bank_valid = true)
{
  AttitudeState a;
  a.Reset();
  a.bank_angle = Angle::Degrees(bank);
  a.pitch_angle = Angle::Degrees(pitch);
  if (bank_valid)
    a.bank_angle_available.Update(1);
  a.pitch_angle_available.Update(1);
  return a;
}

} // namespace

TEST_F(GaugePixels, HorizonSkyAndTerrain)
{
  HorizonLook horizon;
  horizon.Initialise();

  {
    Surface s(kSize);
    AttitudePainter::Draw(s.GetCanvas(), PixelRect{kSize}, horizon,
                          Attitude(0, 0));
    /* level: sky above the middle, terrain below, away from the marks */
    EXPECT_TRUE(s(30, 60).Near(kSky, 8)) << s(30, 60);
    EXPECT_TRUE(s(30, 140).Near(kTerrain, 8)) << s(30, 140);
  }
  {
    /* pitch +90: the line leaves the window, all sky */
    Surface s(kSize);
    AttitudePainter::Draw(s.GetCanvas(), PixelRect{kSize}, horizon,
                          Attitude(0, 90));
    EXPECT_TRUE(s(30, 190).Near(kSky, 8)) << s(30, 190);
    EXPECT_TRUE(s(170, 10).Near(kSky, 8)) << s(170, 10);
  }
  {
    /* only the pitch valid: drawn with bank 0 */
    Surface s(kSize);
    AttitudePainter::Draw(s.GetCanvas(), PixelRect{kSize}, horizon,
                          Attitude(45, 0, false));
    EXPECT_TRUE(s(20, 80).Near(kSky, 8)) << s(20, 80);
    EXPECT_TRUE(s(20, 120).Near(kTerrain, 8)) << s(20, 120);
  }
}

TEST_F(GaugePixels, ThermalAssistantSmallNotCircling)
{
  ThermalAssistantLook ta;
  ta.Initialise(true, false);
  ThermalAssistantPainter painter(ta, 0, true);
  painter.FitToRect(PixelRect{kSize});

  LiftDatabase lift;
  lift.Clear();
  CirclingInfo circling;
  circling.Reset();
  painter.TakeData(0, circling, 0, lift);

  Surface s(kSize);
  painter.Draw(s.GetCanvas());
  /* only the two circles: the centre and the space between them stay white */
  EXPECT_TRUE(s(100, 100).Near(kWhite, 8));
  EXPECT_TRUE(s(100, 25).Near(kWhite, 8));
  const InkCount ink = CountInk(s, kSize, {0, 0, 200, 200});
  EXPECT_GT(ink.inside, 300u);
  EXPECT_LT(ink.inside, 2500u);

  /* circling with lift ahead: the polygon fills towards the top */
  circling.circling = true;
  circling.turn_rate = -10;
  lift.values.fill(1);
  painter.TakeData(0, circling, 0, lift);
  Surface t(kSize);
  painter.Draw(t.GetCanvas());
  EXPECT_FALSE(t(100, 40).Near(kWhite, 8)) << t(100, 40);
}
