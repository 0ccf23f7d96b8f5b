#include "MovingMap/AirspaceRenderer.hpp"
#include "MovingMap/CachedLayer.hpp"
#include "Geodata/Airspace/AirspacePolygon.hpp"
#include "Geodata/Airspace/AirspaceWarningCopy.hpp"
#include "FlightData/Settings/MapSettings.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<AirspacePolygon>
Square(AirspaceClass cls, AirspaceClass type)
{
  const std::vector<GeoPoint> points{
    GeoPoint(Angle::Degrees(8), Angle::Degrees(47)),
    GeoPoint(Angle::Degrees(8.1), Angle::Degrees(47)),
    GeoPoint(Angle::Degrees(8.1), Angle::Degrees(47.1)),
    GeoPoint(Angle::Degrees(8), Angle::Degrees(47.1)),
  };
  auto a = std::make_unique<AirspacePolygon>(points);
  a->SetProperties("A", "", cls, type, AirspaceAltitude::MSL(0),
                   AirspaceAltitude::MSL(3000));
  return a;
}

WindowProjection
View(double lon_deg, double lat_deg, PixelSize size = {800, 480})
{
  WindowProjection p;
  p.SetScreenSize(size);
  p.SetScreenOrigin({int(size.width / 2), int(size.height / 2)});
  p.SetGeoLocation(GeoPoint(Angle::Degrees(lon_deg), Angle::Degrees(lat_deg)));
  p.SetScale(0.01);
  p.UpdateScreenBounds();
  return p;
}

} // namespace

TEST(AirspaceEntry, TypeEntryOnlyWhenDisplayed)
{
  AirspaceRendererSettings settings;
  settings.SetDefaults();
  const auto a = Square(AirspaceClass(3), AirspaceClass(20));

  EXPECT_EQ(GetAirspaceEntryIndex(*a, settings), 20u);
  settings.classes[20].display = false;
  EXPECT_EQ(GetAirspaceEntryIndex(*a, settings), 3u);

  /* no type: the class */
  const auto b = Square(AirspaceClass(5), AirspaceClass::OTHER);
  EXPECT_EQ(GetAirspaceEntryIndex(*b, settings), 5u);
}

TEST(AirspaceLayerHash, FollowsSettingsAndWarningState)
{
  AirspaceRendererSettings settings;
  settings.SetDefaults();
  const auto a = Square(AirspaceClass(3), AirspaceClass::OTHER);
  const std::vector<const AbstractAirspace *> list{a.get()};
  AirspaceWarningCopy copy;

  const auto base = AirspaceRenderer::ContentHash(settings, list, copy);
  EXPECT_EQ(base, AirspaceRenderer::ContentHash(settings, list, copy));

  AirspaceWarningCopy acknowledged;
  acknowledged.acknowledged.push_back(a.get());
  EXPECT_NE(base, AirspaceRenderer::ContentHash(settings, list, acknowledged));

  AirspaceWarningCopy warned;
  warned.warnings.push_back(a.get());
  EXPECT_NE(base, AirspaceRenderer::ContentHash(settings, list, warned));

  auto fill = settings;
  fill.fill_mode = 1;
  EXPECT_NE(base, AirspaceRenderer::ContentHash(fill, list, copy));

  auto colour = settings;
  colour.classes[40].fill_color.red ^= 1;
  EXPECT_NE(base, AirspaceRenderer::ContentHash(colour, list, copy));

  /* the label fields are not part of the layer */
  auto labels = settings;
  labels.label_selection = 2;
  EXPECT_EQ(base, AirspaceRenderer::ContentHash(labels, list, copy));
}

TEST(AirspacePaddingBand, TrianglesPerEdgeAndJoin)
{
  const BulkPixelPoint square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100},
                                   {0, 0}};
  std::vector<FloatPoint2D> band;
  BuildPaddingBand(square, 5, 10, band);
  /* the closing repeat is dropped: 4 edges of 6 vertices, 4 mitred joins
     of 6 */
  EXPECT_EQ(band.size(), 48u);
  for (const auto &p : band) {
    EXPECT_GE(p.x, -5.f - 1e-3f);
    EXPECT_LE(p.x, 105.f + 1e-3f);
  }

  const BulkPixelPoint line[] = {{0, 0}, {10, 0}, {0, 0}};
  BuildPaddingBand(line, 3, 10, band);
  EXPECT_TRUE(band.empty());
}

TEST(CachedLayer, ReusedWithinHalfTheMarginRenderedWhenSteady)
{
  CachedLayer layer(true);
  const auto view = View(8, 47);

  /* the first frame has no previous one: drawn directly */
  EXPECT_EQ(layer.Decide(view, 1), CachedLayer::Action::DIRECT);
  /* steady: rendered (this test has no GL: mark it as if rendered) */
  EXPECT_EQ(layer.Decide(view, 1), CachedLayer::Action::RENDER);
}

TEST(CachedLayer, PanWithinHalfTheMarginReusesTheLayer)
{
  CachedLayer layer(true);
  const auto view = View(8, 47);
  /* 800x480: margin 48 pixels, reuse within 24 */
  ASSERT_EQ(CachedLayer::GetMargin(view), 48u);

  layer.Decide(view, 1);
  ASSERT_EQ(layer.Decide(view, 1), CachedLayer::Action::RENDER);
  layer.SetRenderedFor(view);

  struct Case {
    int pan_pixels;
    std::uint64_t hash;
    CachedLayer::Action action;
  };
  const Case cases[] = {
    {0, 1, CachedLayer::Action::REUSE},
    {20, 1, CachedLayer::Action::REUSE},
    /* the content changed: invalid, then rendered while steady */
    {20, 2, CachedLayer::Action::RENDER},
  };
  for (const auto &c : cases) {
    /* 0.01 px/m: one pixel is 100 m */
    WindowProjection moved = view;
    moved.SetGeoLocation(view.ScreenToGeo(400 + c.pan_pixels, 240));
    moved.UpdateScreenBounds();
    EXPECT_EQ(layer.Decide(moved, c.hash), c.action) << c.pan_pixels;
  }

  /* beyond half the margin: the layer is dropped; a pan renders it
     again around the new view */
  layer.SetRenderedFor(view);
  WindowProjection far = view;
  far.SetGeoLocation(view.ScreenToGeo(400 + 30, 240));
  far.UpdateScreenBounds();
  EXPECT_EQ(layer.Decide(far, 2), CachedLayer::Action::RENDER);
}

/* A scrolling layer moves with a pan that left its reach, as long as
   scale, rotation and content stay; its projection moves by whole
   pixels so that the view's centre sits at the layer's centre. */
TEST(CachedLayer, PanBeyondHalfTheMarginScrolls)
{
  const auto view = View(8, 47);
  struct Case {
    int dx, dy;
    std::uint64_t hash;
    double turn_degrees;
    CachedLayer::Action scrolling, plain;
  };
  const Case cases[] = {
    {20, 0, 1, 0, CachedLayer::Action::REUSE, CachedLayer::Action::REUSE},
    {30, 0, 1, 0, CachedLayer::Action::SCROLL, CachedLayer::Action::RENDER},
    {-70, 12, 1, 0, CachedLayer::Action::SCROLL, CachedLayer::Action::RENDER},
    /* half the screen or more: nothing worth keeping */
    {260, 0, 1, 0, CachedLayer::Action::RENDER, CachedLayer::Action::RENDER},
    {30, 0, 2, 0, CachedLayer::Action::RENDER, CachedLayer::Action::RENDER},
    {30, 0, 1, 0.2, CachedLayer::Action::RENDER, CachedLayer::Action::RENDER},
  };
  for (const auto &c : cases) {
    for (const bool scrolling : {true, false}) {
      CachedLayer layer(true, scrolling);
      layer.Decide(view, 1);
      ASSERT_EQ(layer.Decide(view, 1), CachedLayer::Action::RENDER);
      layer.SetRenderedFor(view);

      WindowProjection moved = view;
      moved.SetGeoLocation(view.ScreenToGeo(400 + c.dx, 240 + c.dy));
      moved.SetScreenAngle(Angle::Degrees(c.turn_degrees));
      moved.UpdateScreenBounds();
      EXPECT_EQ(layer.Decide(moved, c.hash),
                scrolling ? c.scrolling : c.plain)
        << c.dx << " " << c.dy << " " << scrolling;
    }
  }

  CachedLayer layer(true, true);
  layer.SetRenderedFor(view);
  WindowProjection moved = view;
  moved.SetGeoLocation(view.ScreenToGeo(400 + 37, 240 - 53));
  moved.UpdateScreenBounds();
  const WindowProjection &old = layer.GetLayerProjection();
  const WindowProjection next = layer.ScrolledProjection(moved);
  EXPECT_EQ(next.GetScreenRect(), old.GetScreenRect());
  const PixelPoint shift = next.GetScreenOrigin() - old.GetScreenOrigin();
  EXPECT_LE(std::abs(shift.x + 37), 1);
  EXPECT_LE(std::abs(shift.y - 53), 1);
  /* every point keeps its pixel, only shifted */
  for (const PixelPoint p : {PixelPoint{0, 0}, PixelPoint{311, 97},
                             PixelPoint{895, 575}}) {
    const GeoPoint g = old.ScreenToGeo(p);
    EXPECT_EQ(next.GeoToScreen(g), old.GeoToScreen(g) + shift);
  }
  const PixelPoint centre = next.GeoToScreen(moved.GetGeoScreenCenter());
  EXPECT_LE(std::abs(centre.x - 448), 1);
  EXPECT_LE(std::abs(centre.y - 288), 1);
}

TEST(CachedLayer, ZoomOrTurnDrawsDirectly)
{
  const auto view = View(8, 47);
  struct Case {
    double scale_factor;
    double turn_degrees;
    CachedLayer::Action action;
  };
  const Case cases[] = {
    {1, 0, CachedLayer::Action::RENDER},
    {1.2, 0, CachedLayer::Action::DIRECT},
    {1, 10, CachedLayer::Action::DIRECT},
  };
  for (const auto &c : cases) {
    CachedLayer layer(true);
    layer.Decide(view, 1);
    WindowProjection next = view;
    next.SetScale(view.GetScale() * c.scale_factor);
    next.SetScreenAngle(view.GetScreenAngle() + Angle::Degrees(c.turn_degrees));
    next.UpdateScreenBounds();
    EXPECT_EQ(layer.Decide(next, 1), c.action)
      << c.scale_factor << " " << c.turn_degrees;
    EXPECT_FALSE(layer.IsValid());
  }
}

#include "MovingMap/AirspaceLabels.hpp"
#include "Geodata/Airspace/AirspaceAltitude.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"

TEST(AirspaceLabels, WhenAndWhat)
{
  AirspaceRendererSettings settings;
  settings.SetDefaults();
  struct Case {
    unsigned selection;
    bool notams;
    double width, map_scale;
    bool airspace_labels, notam_labels;
  } cases[] = {
    {0, false, 50000, 1000, false, false},
    {1, false, 100000, 1000, true, false},
    {1, false, 100001, 1000, false, false},
    {0, true, 50000, 4000, false, true},
    {1, true, 50000, 4001, true, false},
  };
  for (const auto &c : cases) {
    settings.label_selection = c.selection;
    settings.show_notam_labels = c.notams;
    const auto choice = ChooseAirspaceLabels(settings, c.width, c.map_scale);
    EXPECT_EQ(choice.airspaces, c.airspace_labels) << c.width;
    EXPECT_EQ(choice.notams, c.notam_labels) << c.map_scale;
  }

}
