#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/MapItemListBuilder.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

using std::chrono::milliseconds;

namespace {

const TopographyLook kTopographyLook{};
const GeoPoint kHome = GeoPoint::FromDegrees(7.5, 47.0);

struct Map {
  UiTest::Driver ui;
  GlueMapWindow window{kTopographyLook};
  MapViewData view;

  Map() {
    Layout::scale_1024 = 1024;
    Layout::scale = 1;
    MapWindowProjection &p = window.SetVisibleProjection();
    p.SetScreenSize({800, 480});
    p.SetScreenOrigin({400, 240});
    p.SetGeoLocation(kHome);
    view.location = kHome;
    view.cruise_scale = 60. / 5000;
    view.circling_scale = 60. / 500;
    window.SetViewData(view);
    window.RestoreMapScale();
    window.SetFocus();
  }

  double MapScale() const { return window.VisibleProjection().GetMapScale(); }
  GeoPoint Centre() const { return window.VisibleProjection().GetGeoLocation(); }
  double Rotation() const {
    return window.VisibleProjection().GetScreenAngle().Degrees();
  }

  /* the ground distance a horizontal drag of @p px pixels covers */
  double PixelsToMetres(int px) const {
    const auto &p = window.VisibleProjection();
    return p.ScreenToGeo(400, 240).Distance(p.ScreenToGeo(400 + px, 240));
  }

  void Pinch(PixelPoint a, PixelPoint b) { window.OnMultiTouchMove(a, b); }
};

struct PinchCase {
  const char *name;
  std::vector<std::pair<PixelPoint, PixelPoint>> moves;
  bool zooms, rotates, pans;
};

TEST(MapInput, PinchTable)
{
  const PinchCase cases[] = {
    /* 200 px apart, then 215 and 185: within 0.9 ... 1.1 */
    {"small pinch",
     {{{300, 240}, {500, 240}}, {{293, 240}, {508, 240}},
      {{308, 240}, {493, 240}}},
     false, false, false},
    {"spread",
     {{{300, 240}, {500, 240}}, {{280, 240}, {520, 240}},
      {{250, 240}, {550, 240}}},
     true, false, false},
    /* a turn of about 5.7 degrees */
    {"small turn",
     {{{300, 240}, {500, 240}}, {{300, 250}, {500, 230}}},
     false, false, false},
    /* about 11.3 degrees: the map turns and pans */
    {"turn",
     {{{300, 240}, {500, 240}}, {{300, 260}, {500, 220}},
      {{300, 262}, {500, 218}}},
     false, true, true},
    /* the midpoint moves 30 px */
    {"moving fingers",
     {{{300, 240}, {500, 240}}, {{330, 240}, {530, 240}}},
     false, false, true},
  };

  for (const auto &c : cases) {
    Map m;
    const double scale = m.MapScale();
    m.window.OnMouseDown(c.moves.front().first);
    m.window.OnMultiTouchDown();
    for (const auto &[a, b] : c.moves)
      m.Pinch(a, b);

    EXPECT_EQ(m.window.GetDragMode(), GlueMapWindow::DRAG_PINCH) << c.name;
    if (c.zooms)
      EXPECT_NEAR(m.MapScale(), scale * 240 / 300, 1) << c.name;
    else
      EXPECT_DOUBLE_EQ(m.MapScale(), scale) << c.name;
    if (c.rotates)
      EXPECT_GT(std::fabs(Angle::Degrees(m.Rotation()).AsDelta().Degrees()),
                0.5) << c.name;
    else
      EXPECT_DOUBLE_EQ(m.Rotation(), 0) << c.name;
    EXPECT_EQ(m.window.IsPanning(), c.pans) << c.name;

    /* both fingers lift: pan mode stays when it was entered */
    m.window.OnMultiTouchUp();
    EXPECT_EQ(m.window.GetDragMode(), GlueMapWindow::DRAG_MULTI) << c.name;
    m.window.OnMouseUp(c.moves.back().first);
    EXPECT_EQ(m.window.GetDragMode(), GlueMapWindow::DRAG_NONE) << c.name;
    EXPECT_EQ(m.window.IsPanning(), c.pans) << c.name;
  }
}

TEST(MapInput, ShortDragInFollowModeSnapsBack)
{
  Map m;
  m.window.OnMouseDown({400, 240});
  m.window.OnMultiTouchDown();
  m.window.OnMultiTouchUp();
  m.window.OnMouseMove({410, 245}, 0);
  EXPECT_FALSE(m.window.IsPanning());
  m.window.OnMouseUp({410, 245});
  EXPECT_FALSE(m.window.IsPanning());

  /* over 20 px: pan mode, kept after the release */
  m.window.OnMouseDown({400, 240});
  m.window.OnMultiTouchDown();
  m.window.OnMouseMove({415, 250}, 0);
  EXPECT_TRUE(m.window.IsPanning());
  m.window.OnMouseUp({415, 250});
  EXPECT_TRUE(m.window.IsPanning());
}

TEST(MapInput, PanDragMovesByTheDraggedDistanceAndFlings)
{
  Map m;
  m.window.SetPan(kHome);
  const double metres = m.PixelsToMetres(100);

  m.window.OnMouseDown({400, 240});
  EXPECT_EQ(m.window.GetDragMode(), GlueMapWindow::DRAG_PAN);
  for (int x = 390; x >= 300; x -= 10) {
    m.ui.AdvanceNow(milliseconds(16));
    m.window.OnMouseMove({x, 240}, 0);
  }
  /* dragged left: the centre lies 100 px east of home */
  EXPECT_NEAR(m.Centre().Distance(kHome), metres, metres * 0.02);
  EXPECT_GT(m.Centre().longitude.Degrees(), kHome.longitude.Degrees());

  m.window.OnMouseUp({300, 240});
  EXPECT_TRUE(m.window.IsFlinging());
  EXPECT_FALSE(m.window.IsMapItemPending());

  /* the fling carries the map on */
  const GeoPoint released = m.Centre();
  m.ui.AdvanceNow(milliseconds(100));
  m.window.KineticStep();
  EXPECT_GT(m.Centre().longitude.Degrees(), released.longitude.Degrees());
  m.ui.AdvanceNow(milliseconds(1000));
  m.window.KineticStep();
  m.window.KineticStep();
  EXPECT_FALSE(m.window.IsFlinging());
}

TEST(MapInput, Compass)
{
  /* the compass sits 19 px from the top right corner */
  const PixelPoint compass{800 - 19, 19};

  Map m;
  std::vector<std::string> messages;
  const decltype(add_status_message)::Scoped capture{
    add_status_message,
    [&](const char *text, const char *) { messages.emplace_back(text); }};

  m.window.GetBlackboard().SetMapSettings().cruise_orientation = 4;
  m.view.cruise_orientation = 4;
  m.window.SetViewData(m.view);
  unsigned stored = 99;
  const decltype(map_set_orientation)::Scoped hook{
    map_set_orientation,
    [&](bool circling, unsigned o) { EXPECT_FALSE(circling); stored = o; }};

  EXPECT_FALSE(m.window.ToggleOrientation({400, 240}));
  EXPECT_TRUE(m.window.ToggleOrientation(compass));
  EXPECT_EQ(stored, 0u);
  EXPECT_EQ(m.window.GetBlackboard().GetMapSettings().cruise_orientation, 0);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Cruise orientation: Track up");

  /* in pan mode only north up again */
  m.window.SetPan(kHome);
  m.window.SetVisibleProjection().SetScreenAngle(Angle::Degrees(40));
  stored = 99;
  EXPECT_TRUE(m.window.ToggleOrientation(compass));
  EXPECT_DOUBLE_EQ(m.Rotation(), 0);
  EXPECT_EQ(stored, 99u);
  EXPECT_EQ(m.window.GetBlackboard().GetMapSettings().cruise_orientation, 0);

  const unsigned next[] = {1, 2, 3, 4, 0, 1};
  for (unsigned o = 0; o < 6; ++o)
    EXPECT_EQ(NextMapOrientation(o), next[o]);
}

TEST(MapInput, TapOpensTheItemListUnlessASecondPressFollows)
{
  Map m;
  /* where the item list is built */
  std::vector<GeoPoint> shown;
  const decltype(map_add_weather_items)::Scoped hook{
    map_add_weather_items,
    [&](MapItemList &, const GeoPoint &p) { shown.push_back(p); }};

  m.window.OnMouseDown({200, 200});
  EXPECT_EQ(m.window.GetDragMode(), GlueMapWindow::DRAG_GESTURE);
  m.window.OnMouseUp({200, 200});
  EXPECT_TRUE(m.window.IsMapItemPending());
  /* a second press 100 ms later */
  m.ui.AdvanceNow(milliseconds(100));
  m.window.OnMouseDown({200, 200});
  EXPECT_FALSE(m.window.IsMapItemPending());
  m.window.OnMouseUp({200, 200});
  ASSERT_TRUE(m.window.IsMapItemPending());

  /* the item list 200 ms after the tap */
  m.ui.AdvanceNow(milliseconds(250));
  m.ui.Drain();
  EXPECT_FALSE(m.window.IsMapItemPending());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_LT(shown[0].Distance(
              m.window.VisibleProjection().ScreenToGeo(200, 200)), 1);

  /* a press that moved is no tap */
  m.window.OnMouseDown({200, 200});
  m.window.OnMouseMove({260, 200}, 0);
  m.window.OnMouseUp({260, 200});
  EXPECT_FALSE(m.window.IsMapItemPending());
}

TEST(MapInput, SimulatorDragSpeed)
{
  /* 150 px at layout scale 1: 50 m/s */
  EXPECT_DOUBLE_EQ(SimulatorDragSpeed(150, 1, 20), 50);
  EXPECT_DOUBLE_EQ(SimulatorDragSpeed(150, 2, 20), 25);
  /* limited to 1.1 x minimum sink ... 100 m/s */
  EXPECT_DOUBLE_EQ(SimulatorDragSpeed(30, 1, 20), 22);
  EXPECT_DOUBLE_EQ(SimulatorDragSpeed(600, 1, 20), 100);
}

} // namespace
