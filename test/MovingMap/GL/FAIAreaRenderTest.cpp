#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/FAIAreaRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "FlightData/FlyingState.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/Geodesy.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const GeoPoint kCenter(Angle::Degrees(8), Angle::Degrees(47));

class FAIAreaRender : public GLFixture {
protected:
  WindowProjection view;
  MapSettings settings;
  FlyingState flight;

  void SetUp() override {
    GLFixture::SetUp();
    view.SetScreenSize(window_size);
    view.SetScreenOrigin({160, 120});
    view.SetGeoLocation(kCenter);
    /* 20 pixels per km */
    view.SetScale(0.02);
    view.UpdateScreenBounds();

    settings.SetDefaults();
    settings.show_fai_triangle_areas = true;
    flight.Reset();
    flight.release_location =
      FindLatitudeLongitude(kCenter, Angle::Degrees(270), 5000);
    flight.far_location =
      FindLatitudeLongitude(kCenter, Angle::Degrees(90), 5000);
  }

  /** Whether the pixel @p km north (negative: south) of the leg's middle is tinted. */
  bool Tinted(const Surface &s, double km) const {
    const PixelPoint p = view.GeoToScreen(
      FindLatitudeLongitude(kCenter, Angle::Degrees(km < 0 ? 180 : 0),
                            std::abs(km) * 1000));
    return s(p.x, p.y) != kWhite;
  }
};

} // namespace

TEST_F(FAIAreaRender, NeedBothReleaseAndFarthestPoint)
{
  EXPECT_TRUE(ShowsFAITriangleAreas(settings, flight));

  struct Case {
    const char *what;
    void (*change)(MapSettings &, FlyingState &);
  } const cases[] = {
    {"setting off", [](MapSettings &s, FlyingState &) {
      s.show_fai_triangle_areas = false; }},
    {"before release", [](MapSettings &, FlyingState &f) {
      f.release_location = GeoPoint::Invalid(); }},
    {"no farthest point", [](MapSettings &, FlyingState &f) {
      f.far_location = GeoPoint::Invalid(); }},
  };
  for (const auto &c : cases) {
    MapSettings s = settings;
    FlyingState f = flight;
    c.change(s, f);
    EXPECT_FALSE(ShowsFAITriangleAreas(s, f)) << c.what;
    Surface surface(window_size);
    DrawFAITriangleAreas(surface.GetCanvas(), view, s, f);
    EXPECT_FALSE(Tinted(surface, 5)) << c.what;
  }
}

/* A 10 km leg: a third point 5 km off its middle on either side makes an
   FAI triangle, a point on the leg does not. */
TEST_F(FAIAreaRender, BothSidesOfTheLeg)
{
  Surface surface(window_size);
  DrawFAITriangleAreas(surface.GetCanvas(), view, settings, flight);
  EXPECT_TRUE(Tinted(surface, 5));
  EXPECT_TRUE(Tinted(surface, -5));
  EXPECT_FALSE(Tinted(surface, 0.2));
  EXPECT_FALSE(Tinted(surface, -0.2));
  EXPECT_NO_GL_ERROR();
}
