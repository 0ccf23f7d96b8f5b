#include "MovingMap/GlueMapWindow.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

const TopographyLook kTopographyLook{};

const GeoPoint kHome = GeoPoint::FromDegrees(7.5, 47.0);

struct Map {
  GlueMapWindow window{kTopographyLook};
  MapViewData view;

  explicit Map(bool with_location = true) {
    MapWindowProjection &p = window.SetVisibleProjection();
    p.SetScreenSize({800, 480});
    p.SetScreenOrigin({400, 240});
    if (with_location)
      p.SetGeoLocation(kHome);
    view.location = with_location ? kHome : GeoPoint::Invalid();
    view.circle_zoom_enabled = true;
    view.cruise_scale = 60. / 5000;
    view.circling_scale = 60. / 500;
    Apply();
    window.RestoreMapScale();
  }

  void Apply() { window.SetViewData(view); }

  double MapScale() const {
    return window.VisibleProjection().GetMapScale();
  }
};

} // namespace

TEST(MapViewControl, CirclingScaleRestoredAfterPanAndPinch)
{
  Map m;
  EXPECT_NEAR(m.MapScale(), 5000, 5000 * 0.03);
  const double cruise = m.MapScale();

  /* circling starts while the user pans and pinches: the scale stays */
  m.view.circling = true;
  m.Apply();
  m.window.SetFollowMode(MapWindow::FollowMode::PAN);
  m.window.SetPinching(true);
  m.window.UpdateDisplayMode();
  EXPECT_DOUBLE_EQ(m.MapScale(), cruise);

  m.window.SetFollowMode(MapWindow::FollowMode::SCREEN);
  m.window.UpdateDisplayMode();
  EXPECT_DOUBLE_EQ(m.MapScale(), cruise);

  /* both over: the circling scale */
  m.window.SetPinching(false);
  m.window.UpdateDisplayMode();
  EXPECT_NEAR(m.MapScale(), 500, 500 * 0.03);

  /* applied once only */
  m.window.SetMapScaleNow(2000);
  m.window.UpdateDisplayMode();
  EXPECT_NEAR(m.MapScale(), 2000, 2000 * 0.03);
}

TEST(MapViewControl, AutoZoom)
{
  struct Case {
    int32_t position;
    double expected;
  };
  const Case cases[] = {
    {20, 10000. * 100 / (8 * 80 - 40)},   // ≈1667 m
    {95, 10000. * 100 / (8 * 10 - 40)},   // held at 90 %: 25 km
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.position);
    Map m;
    m.view.auto_zoom_enabled = true;
    m.view.auto_zoom_distance = 10000;
    m.view.max_auto_zoom_distance = 1e6;
    m.view.glider_screen_position = c.position;
    m.Apply();
    m.window.UpdateAutoZoom();
    const double scale = m.MapScale();
    EXPECT_TRUE(std::isfinite(scale));
    /* snapping to a zoom level moves it by less than 0.03 levels */
    EXPECT_NEAR(std::log2(scale / c.expected), 0, 0.03);
    /* the chosen scale is the cruise scale now */
    EXPECT_DOUBLE_EQ(m.window.GetViewData().cruise_scale,
                     m.window.VisibleProjection().GetScale());
  }

  /* nothing while circling with circling zoom, panning or switched off */
  Map m;
  const double before = m.MapScale();
  m.view.auto_zoom_enabled = true;
  m.view.auto_zoom_distance = 10000;
  m.view.max_auto_zoom_distance = 1e6;
  m.view.circling = true;
  m.Apply();
  m.window.UpdateAutoZoom();
  EXPECT_DOUBLE_EQ(m.MapScale(), before);
}

TEST(MapViewControl, SuspendedRedraw)
{
  Map m;
  m.view.cruise_orientation = unsigned(MapOrientation::TRACK_UP);
  m.view.track = Angle::Degrees(90.);
  m.Apply();

  m.window.SuspendDrawing();
  m.window.FullRedraw();
  EXPECT_DOUBLE_EQ(m.window.VisibleProjection().GetScreenAngle().Degrees(), 0);

  /* the postponed redraw runs when drawing resumes */
  m.window.ResumeDrawing();
  EXPECT_NEAR(m.window.VisibleProjection().GetScreenAngle().Degrees(), 90, 1e-9);
  /* track up: the aircraft at 20 % above the bottom */
  EXPECT_EQ(m.window.VisibleProjection().GetScreenOrigin(),
            (PixelPoint{400, 480 - 96}));
}

TEST(MapViewControl, AnimatedZoom)
{
  Map m;
  m.window.SetMapScale(5000);
  const double start = m.MapScale();

  m.window.AnimateMapScale(500);
  ASSERT_TRUE(m.window.IsZoomAnimating());
  /* the final scale is stored already, the view still at the start */
  const double stored = m.window.GetViewData().cruise_scale;
  EXPECT_NEAR(m.window.VisibleProjection().GetMapScalePixels() / stored, 500,
              500 * 0.03);

  m.window.ZoomStep(90);
  EXPECT_LT(m.MapScale(), start);
  EXPECT_GT(m.MapScale(), 500 * 0.97);

  m.window.ZoomStep(180);
  EXPECT_FALSE(m.window.IsZoomAnimating());
  EXPECT_NEAR(m.MapScale(), 500, 500 * 0.03);

  /* limited: 1 m becomes 10 m */
  m.window.AnimateMapScale(1);
  m.window.StopZoomAnimation();
  EXPECT_NEAR(m.MapScale(), 10, 10 * 0.03);

  /* without a location the zoom is applied at once */
  Map nowhere(false);
  nowhere.window.AnimateMapScale(2000);
  EXPECT_FALSE(nowhere.window.IsZoomAnimating());
  EXPECT_NEAR(nowhere.MapScale(), 2000, 1e-6);
}

TEST(MapViewControl, TerrainLoaderStopsWithTheWindow)
{
  RasterTerrain terrain{ZipArchive(ZEPLOR_SHARED_DATA_DIR
                                   "/terrain/cascades_map.zpm")};
  {
    NullOperationEnvironment env;
    LoadTerrainOverview(terrain.GetArchive(), RasterTerrain::ENTRY_NAME,
                        nullptr, terrain.GetMap().GetTileCache(), true, env);
    terrain.GetMap().UpdateProjection();
  }
  ASSERT_TRUE(terrain.IsDefined());

  for (unsigned round = 0; round < 3; ++round) {
    auto window = std::make_unique<GlueMapWindow>(kTopographyLook);
    window->SetTerrain(&terrain);
    MapWindowProjection &p = window->SetVisibleProjection();
    p.SetScreenSize({800, 480});
    p.SetNearestZoomLevel(2000);

    /* no fix: the view goes to the terrain's centre and the loader is
       asked for its tiles */
    window->UpdateProjectionAndRedraw();
    EXPECT_TRUE(window->VisibleProjection().IsValid());
    EXPECT_LT(window->VisibleProjection().GetGeoLocation()
              .Distance(terrain.GetBounds().GetCenter()), 1);

    /* destroyed while loading: the thread ends first (a late callback
       into the freed window would show under the address sanitizer) */
    window.reset();
  }
}

/* Without a position the map still has a view (scale, north arrow, GPS
   status, the data): around the data when there is some, and following
   data loaded later, until the first fix. */
TEST(MapViewControl, NoPositionLooksAtTheData)
{
  const GeoPoint far = GeoPoint::FromDegrees(8.0, 47.2);
  Waypoints homeless, with_home;
  for (Waypoints *w : {&homeless, &with_home}) {
    Waypoint a(kHome);
    a.name = "A";
    w->Append(std::move(a));
    Waypoint b(far);
    b.name = "B";
    if (w == &with_home)
      b.flags.home = true;
    w->Append(std::move(b));
    w->Optimise();
  }
  with_home.FindHome();

  const struct {
    const char *name;
    const Waypoints *waypoints;
    GeoPoint expected;
  } cases[] = {
    {"nothing loaded", nullptr, GeoPoint{Angle::Zero(), Angle::Zero()}},
    {"waypoints", &homeless, homeless.GetProjection().GetCenter()},
    {"a home waypoint", &with_home, far},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Map m{false};
    m.window.UpdateProjectionAndRedraw();
    ASSERT_TRUE(m.window.VisibleProjection().IsValid());
    if (c.waypoints != nullptr) {
      /* loaded after the first frame */
      m.window.SetWaypoints(c.waypoints);
      m.window.UpdateProjectionAndRedraw();
    }
    EXPECT_LT(m.window.VisibleProjection().GetGeoLocation()
              .Distance(c.expected), 1);

    /* the first fix takes over, and the data no longer moves the view */
    m.view.location = kHome;
    m.Apply();
    m.window.UpdateProjectionAndRedraw();
    EXPECT_LT(m.window.VisibleProjection().GetGeoLocation().Distance(kHome), 1);
    m.view.location = GeoPoint::Invalid();
    m.Apply();
    m.window.SetWaypoints(&with_home);
    m.window.UpdateProjectionAndRedraw();
    EXPECT_LT(m.window.VisibleProjection().GetGeoLocation().Distance(kHome), 1);
    m.window.SetWaypoints(nullptr);
  }

  /* a place set from outside (home, a pan) ends the look at the data */
  Map m{false};
  m.window.UpdateProjectionAndRedraw();
  m.window.SetLocation(kHome);
  m.window.SetWaypoints(&with_home);
  m.window.UpdateProjectionAndRedraw();
  EXPECT_LT(m.window.VisibleProjection().GetGeoLocation().Distance(kHome), 1);
  m.window.SetWaypoints(nullptr);
}

TEST(MapViewControl, DisableAutoZoom)
{
  std::vector<std::string> messages;
  decltype(add_status_message)::Scoped fake{
    add_status_message,
    [&](const char *text, const char *) { messages.emplace_back(text); }};

  /* circling with circling zoom: auto zoom is left alone */
  Map m;
  m.view.auto_zoom_enabled = true;
  m.view.circling = true;
  m.Apply();
  m.window.DisableAutoZoom();
  EXPECT_TRUE(m.window.GetViewData().auto_zoom_enabled);
  EXPECT_TRUE(messages.empty());

  m.view.circling = false;
  m.Apply();
  m.window.DisableAutoZoom();
  EXPECT_FALSE(m.window.GetViewData().auto_zoom_enabled);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Auto. zoom off");

  /* already off: no second message */
  m.window.DisableAutoZoom();
  EXPECT_EQ(messages.size(), 1u);
}

TEST(MapViewControl, TogglePan)
{
  Map m;
  m.view.cruise_orientation = unsigned(MapOrientation::TRACK_UP);
  m.view.track = Angle::Degrees(90.);
  m.Apply();
  const double cruise = m.MapScale();

  /* following: pan mode on, with a full redraw (the map centred) */
  ASSERT_FALSE(m.window.IsPanning());
  m.window.TogglePan();
  EXPECT_TRUE(m.window.IsPanning());
  EXPECT_EQ(m.window.VisibleProjection().GetScreenOrigin(),
            (PixelPoint{400, 240}));

  /* zoomed while panning; off again: the cruise zoom comes back and the
     redraw places the aircraft for track up */
  m.window.SetMapScaleNow(cruise * 8);
  m.window.TogglePan();
  EXPECT_FALSE(m.window.IsPanning());
  EXPECT_DOUBLE_EQ(m.MapScale(), cruise);
  EXPECT_NEAR(m.window.VisibleProjection().GetScreenAngle().Degrees(), 90, 1e-9);
  EXPECT_EQ(m.window.VisibleProjection().GetScreenOrigin(),
            (PixelPoint{400, 480 - 96}));
}

/* the pixels other windows cover move the view's centre into what
   stays visible, also when set through the plain map window */
TEST(MapViewControl, MarginsMoveTheView)
{
  Map m;
  m.window.TogglePan();
  ASSERT_EQ(m.window.VisibleProjection().GetScreenOrigin(),
            (PixelPoint{400, 240}));

  MapWindow &plain = m.window;
  plain.SetMargins(0, 100, 0, 0);
  EXPECT_EQ(m.window.VisibleProjection().GetScreenOrigin(),
            (PixelPoint{400, 290}));

  plain.SetMargins(200, 100, 0, 60);
  EXPECT_EQ(m.window.VisibleProjection().GetScreenOrigin(),
            (PixelPoint{500, 260}));

  plain.SetMargins(0, 0, 0, 0);
  EXPECT_EQ(m.window.VisibleProjection().GetScreenOrigin(),
            (PixelPoint{400, 240}));
}
