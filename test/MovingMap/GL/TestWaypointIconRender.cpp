#include "GLImage.hpp"
#include "MovingMap/WaypointIconRenderer.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Geodata/Types/Waypoint.hpp"
#include "Toolkit/Look/WaypointLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <gtest/gtest.h>

namespace {

constexpr RGB kMagenta{255, 0, 255}, kLightRed{255, 128, 128};

class WaypointIconRender : public GLFixture800 {
protected:
  unsigned saved_font_scale = 0;

  void SetUp() override {
    GLFixture800::SetUp();
    saved_font_scale = Layout::font_scale;
    Layout::font_scale = 1024;
  }

  void TearDown() override {
    Layout::font_scale = saved_font_scale;
    GLFixture800::TearDown();
  }
};

Waypoint
Landable(Waypoint::Type type)
{
  Waypoint w(GeoPoint::FromDegrees(8, 47));
  w.type = type;
  return w;
}

} // namespace

/* Vector landables, "Purple circle": a reachable airport gets its green
   ring around the purple circle; an unreachable one only the purple;
   "Traffic lights" fills a straight-only field light red. */
TEST_F(WaypointIconRender, VectorLandablesByState)
{
  WaypointRendererSettings settings;
  settings.SetDefaults();
  settings.vector_landable_rendering = true;
  settings.landable_style = 0;
  settings.landable_rendering_scale = 300;
  settings.waypoint_icon_scale = 100;
  const Font font;
  WaypointLook look;
  look.Initialise(settings, font, font);

  /* e = 300/177, g = 10 e ≈ 17 pixels, the ring 1.5 g ≈ 25 */
  const auto airport = Landable(Waypoint::Type::Airport);
  Surface surface(window_size);
  {
    WaypointIconRenderer icons(settings, look, surface.GetCanvas());
    icons.Draw(airport, {100, 100}, WaypointReachability::REACHABLE);
    icons.Draw(airport, {300, 100}, WaypointReachability::UNREACHABLE);
  }
  settings.landable_style = 2;
  {
    WaypointIconRenderer icons(settings, look, surface.GetCanvas());
    icons.Draw(Landable(Waypoint::Type::Landable), {500, 100},
               WaypointReachability::STRAIGHT);
  }
  const GLImage s(window_size);

  EXPECT_TRUE(s(100 + 5, 100 + 5).Near(kMagenta, 10));
  EXPECT_TRUE(s(100 + 21, 100).Near(kGreen, 10));
  EXPECT_TRUE(s(300 + 5, 100 + 5).Near(kMagenta, 10));
  EXPECT_EQ(s(300 + 21, 100), kWhite);
  /* a diamond: filled near its centre, white in its corners' box */
  EXPECT_TRUE(s(500 + 4, 100 + 4).Near(kLightRed, 10));
  EXPECT_EQ(s(500 + 14, 100 + 14), kWhite);
  EXPECT_NO_GL_ERROR();
}
