#include "MovingMap/PCMetMarker.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/* a picture of 1000 × 800 pixels of 4 km, 700 rows of map, the pole
   500 pixels above its top */
constexpr PolarStereographicProjection kPicture{1000, 800, 700, 4, 500, -500};

constexpr ImageZoomView::Layout kWhole{0, 0, 1000, 800, 0, 0, 1, 1};

} // namespace

/* The pole lies on (pole x, pole y); on the central meridian a point
   lies straight below it. */
TEST(PCMetMarker, Projection)
{
  const auto pole = kPicture.Project(GeoPoint::FromDegrees(33, 90));
  EXPECT_NEAR(pole.x, 500, 1e-9);
  EXPECT_NEAR(pole.y, -500, 1e-9);

  const auto p = kPicture.Project(GeoPoint::FromDegrees(10, 50));
  const double phi = 50 * M_PI / 180;
  const double m = 1.8660254037844386 / (1 + std::sin(phi)) * 6370.04 * std::cos(phi);
  EXPECT_NEAR(p.x, 500, 1e-9);
  EXPECT_NEAR(p.y, -500 + m / 4, 1e-9);

  /* east of the meridian: to the right */
  EXPECT_GT(kPicture.Project(GeoPoint::FromDegrees(20, 50)).x, 500);
}

/* Where the marker goes and how it turns, or why it is not drawn. */
TEST(PCMetMarker, Placement)
{
  struct Case {
    const char *what;
    GeoPoint location;
    PixelSize bitmap;
    ImageZoomView::Layout layout;
    bool drawn;
    double angle;       /* degrees, for a heading of 90° */
  } const cases[] = {
    {"on the central meridian", GeoPoint::FromDegrees(10, 50), {1000, 800}, kWhole, true, 90},
    {"ten degrees east", GeoPoint::FromDegrees(20, 50), {1000, 800}, kWhole, true, 80},
    {"west", GeoPoint::FromDegrees(0, 50), {1000, 800}, kWhole, true, 100},
    {"a half-size bitmap shown twice as large", GeoPoint::FromDegrees(10, 50),
     {500, 400}, {0, 0, 1000, 800, 0, 0, 2, 2}, true, 90},
    {"below the map rows", GeoPoint::FromDegrees(10, 45), {1000, 800}, kWhole, false, 0},
    {"scrolled out of the frame", GeoPoint::FromDegrees(10, 50), {1000, 800},
     {0, 0, 1000, 800, 0, 600, 1, 1}, false, 0},
    {"outside the frame's rectangle", GeoPoint::FromDegrees(10, 50), {1000, 800},
     {0, 0, 400, 800, 0, 0, 1, 1}, false, 0},
  };

  for (const auto &c : cases) {
    PCMetMarkerState state;
    const auto marker = LocatePCMetMarker(kPicture, c.bitmap, c.layout, c.location,
                                          Angle::Degrees(90), state);
    EXPECT_EQ(marker.has_value(), c.drawn) << c.what;
    /* the state follows the aircraft, drawn or not */
    const auto p = kPicture.Project(c.location);
    EXPECT_TRUE(state.shown) << c.what;
    EXPECT_EQ(state.x, int(std::round(p.x))) << c.what;
    EXPECT_EQ(state.y, int(std::round(p.y))) << c.what;
    EXPECT_NEAR(state.heading.Degrees(), 90, 1e-9) << c.what;
    if (marker) {
      EXPECT_NEAR(marker->angle.Degrees(), c.angle, 1e-9) << c.what;
      EXPECT_EQ(marker->pixel.x, int(std::round(p.x))) << c.what;
      EXPECT_EQ(marker->pixel.y, int(std::round(p.y))) << c.what;
    }
  }
}

/* Without a valid location nothing is drawn and the state says so. */
TEST(PCMetMarker, NoLocation)
{
  PCMetMarkerState state;
  state.shown = true;
  EXPECT_FALSE(LocatePCMetMarker(kPicture, {1000, 800}, kWhole,
                                 GeoPoint::Invalid(), Angle::Zero(), state));
  EXPECT_FALSE(state.shown);
}
