#include "GLImage.hpp"
#include "MapTestBlackboard.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/MapDecorations.hpp"
#include "Look/Look.hpp"
#include "Look/LookSettings.hpp"
#include "Toolkit/Look/LookTestUtil.hpp"
#include "Toolkit/Look/LookUtil.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Geo/Geodesy.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

const TopographyLook kTopographyLook{};
constexpr PixelSize kSize{400, 300};
const GeoPoint kHere(Angle::Degrees(7.0), Angle::Degrees(51.0));

ThermalBand
Climb(double h0, double rate, unsigned seconds)
{
  ThermalBand band;
  band.Reset();
  for (unsigned t = 0; t <= seconds; ++t)
    band.Add(1000 + t, h0 + rate * t);
  return band;
}

/* The glue's overlays on an empty white map, north up. */
class MapOverlayRender : public GLFixture {
protected:
  std::unique_ptr<ScopedLayout> layout;
  Font regular, bold;
  std::unique_ptr<Look> look;
  std::unique_ptr<GlueMapWindow> map;

  void SetUp() override {
    GLFixture::SetUp();
    layout = std::make_unique<ScopedLayout>(PixelSize{800, 480}, 96);
    SetUpFonts();
    LookUtil::LoadPointFont(regular, 10);
    LookUtil::LoadPointFont(bold, 10, true);
    look = std::make_unique<Look>();
    look->Reinitialise(regular);
    look->Initialise(MakeLookSettings(), regular, bold, 100);

    map = std::make_unique<GlueMapWindow>(kTopographyLook);
    map->SetLook(*look);
    MapTest::SetPlainTerrain(map->GetBlackboard(), false);
    MapTest::SetBaseMap(map->GetBlackboard(), BaseMapChoice::EMPTY);
    MapTest::SetLocation(map->GetBlackboard(), kHere);

    MapWindowProjection &p = map->SetVisibleProjection();
    p.SetScreenSize(kSize);
    p.SetGeoLocation(kHere);
    p.SetScreenOrigin({200, 150});
    p.SetScreenAngle(Angle::Zero());
    p.SetMapScale(5000);
    p.UpdateScreenBounds();
  }

  void TearDown() override {
    map.reset();
    look.reset();
    layout.reset();
    GLFixture::TearDown();
  }

  MapBlackboard &Board() { return map->GetBlackboard(); }

  /* renders the frame, then the paint overlays; reads it back */
  GLImage Render() {
    Surface s(kSize);
    map->Render(s.GetCanvas(), s.GetCanvas().GetRect());
    map->DrawPaintOverlays(s.GetCanvas());
    return GLImage(kSize);
  }
};

} // namespace

/* A target 12 km north in alarm is drawn in the alarm colour at its
   pixel with its name; beyond 7300 m of map scale, or with traffic off,
   not at all. */
TEST_F(MapOverlayRender, Traffic)
{
  MoreData &basic = Board().SetBasic();
  basic.clock = 100;
  FlarmTraffic *t = basic.flarm.traffic.AllocateTraffic();
  t->Clear(FlarmId::Parse("DD1234", nullptr));
  t->valid.Update(100);
  t->relative_north = 12000;
  t->alarm_level = 2;
  t->name = "ABC";
  Board().SetMapSettings().show_flarm_on_map = true;

  const GeoPoint target = FindLatitudeLongitude(kHere, Angle::Zero(), 12000);
  const PixelPoint pixel = map->VisibleProjection().GeoToScreen(target);
  /* beyond the clear zone round the own aircraft */
  ASSERT_LT(pixel.y, 70);
  const RGB alarm{251, 53, 47};

  const GLImage drawn = Render();
  EXPECT_TRUE(drawn.Near(pixel, alarm, 3, 30));
  /* the name above and right of the arrow: dark text */
  const int icon = int((50 * Layout::pt_scale) >> 10);
  EXPECT_GT(drawn.Count(pixel.x, pixel.y - icon / 2 - 30, pixel.x + 40,
                        pixel.y - icon / 2, kBlack, 80), 3u);

  Board().SetMapSettings().show_flarm_on_map = false;
  EXPECT_EQ(Render().Count(0, 0, kSize.width, kSize.height, alarm, 30), 0u);

  Board().SetMapSettings().show_flarm_on_map = true;
  map->SetVisibleProjection().SetMapScale(7301);
  map->SetVisibleProjection().UpdateScreenBounds();
  EXPECT_EQ(Render().Count(0, 0, kSize.width, kSize.height, alarm, 30), 0u);
}

/* With the profile switched on the thermal band fills a box at the top
   left: 25 scaled pixels wide, a fifth of the map high. */
TEST_F(MapOverlayRender, ThermalBandOverlay)
{
  DerivedInfo &calculated = Board().SetCalculated();
  calculated.working_band_ceiling = 1500;
  calculated.thermal_band_current = Climb(800, 2, 120);
  MoreData &basic = Board().SetBasic();
  basic.nav_altitude = 1000;
  basic.gps_altitude = 1000;
  basic.gps_altitude_available.Update(1);

  const int pad = int(Layout::text_padding);
  const int width = int((25 * Layout::scale_1024) >> 10);
  const int height = (int(kSize.height) - 2 * pad) / 5;
  auto inked = [&](const GLImage &image) {
    return unsigned(width * height) -
      image.Count(pad, pad, pad + width, pad + height, kWhite, 4);
  };

  Board().SetMapSettings().show_thermal_profile = false;
  EXPECT_EQ(inked(Render()), 0u);

  Board().SetMapSettings().show_thermal_profile = true;
  const GLImage with = Render();
  EXPECT_GT(inked(with), unsigned(width * height / 10));
  /* nothing spills beyond the box */
  EXPECT_EQ(with.Count(pad + width + 2, pad, pad + width + 40, pad + height,
                       kBlack, 200), 0u);
}

/* Without a GPS the status box stands at the bottom left; the flight
   mode icon at the bottom right; the stall tick at the right edge. */
TEST_F(MapOverlayRender, StatusIndicators)
{
  MoreData &basic = Board().SetBasic();
  basic.alive.Clear();
  const int w = int(kSize.width), h = int(kSize.height);
  const GLImage lost = Render();
  const unsigned lost_ink = w * 60 - lost.Count(0, h - 80, w / 2, h - 20,
                                                kWhite, 4) / 1;

  basic.alive.Update(1);
  basic.location_available.Update(1);
  const GLImage fine = Render();
  const unsigned fine_ink = w * 60 - fine.Count(0, h - 80, w / 2, h - 20,
                                                kWhite, 4) / 1;
  EXPECT_GT(lost_ink, fine_ink + 100);

  /* the flight-mode icon */
  EXPECT_GT(unsigned(80 * 60) - fine.Count(w - 80, h - 60, w, h, kWhite, 4),
            20u);

  basic.stall_ratio = 0.5;
  basic.stall_ratio_available.Update(1);
  const GLImage stall = Render();
  const int pad = int(Layout::text_padding);
  const int top = pad, bottom = h - pad;
  const int y = bottom - (bottom - top) / 4;
  EXPECT_TRUE(stall.Near({w - pad - 6, y}, kBlack, 1, 40));
}

/* In pan mode the cross marks the screen origin; following, it is
   gone. */
TEST_F(MapOverlayRender, PanCross)
{
  const int c = int(Layout::scale);
  const PixelPoint corner{200 - 20 * c, 150 - 20 * c};
  const GLImage following = Render();
  EXPECT_FALSE(following.Near({corner.x + 5 * c, corner.y}, kBlack, 1, 60));

  map->SetFollowMode(MapWindow::FollowMode::PAN);
  const GLImage panning = Render();
  EXPECT_TRUE(panning.Near({corner.x + 5 * c, corner.y}, kBlack, 1, 60));
  EXPECT_TRUE(panning.Near({corner.x, corner.y + 5 * c}, kBlack, 1, 60));
  /* the axis line between 10 and 30 units left of the centre */
  EXPECT_FALSE(panning.Near({200 - 20 * c, 150}, kWhite, 0, 20));
}
