#include "MapTestBlackboard.hpp"
#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/MapWindow.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const TopographyLook kTopographyLook{};

/* Fills a column of the canvas and records its draws and its end. */
class StripeOverlay final : public MapOverlay {
  std::vector<std::string> &log;
  std::string name;
  PixelRect rect;
  Color colour;

public:
  StripeOverlay(std::vector<std::string> &_log, std::string _name,
                PixelRect _rect, Color _colour) noexcept
    :log(_log), name(std::move(_name)), rect(_rect), colour(_colour) {}

  ~StripeOverlay() noexcept override { log.push_back("~" + name); }

  const char *GetLabel() const noexcept override { return name.c_str(); }
  bool IsInside(GeoPoint) const noexcept override { return true; }

  void Draw(Canvas &canvas, const WindowProjection &projection) override {
    /* the frame's projection, not an empty one */
    if (projection.GetScreenBounds().IsValid())
      log.push_back(name);
    canvas.DrawFilledRectangle(rect, colour);
  }
};

class MapOverlaySlots : public GLFixture800 {
protected:
  static constexpr PixelSize kSize{200, 120};
  /* before the map: the overlays log their end into it */
  std::vector<std::string> log;
  MapWindow map{kTopographyLook};

  void SetUp() override {
    GLFixture800::SetUp();
    MapWindowProjection &p = map.SetVisibleProjection();
    p.SetScreenSize(kSize);
    p.SetScreenOrigin({100, 60});
    p.SetGeoLocation(GeoPoint::FromDegrees(7, 51));
    p.SetMapScale(5000);
    p.UpdateScreenBounds();
    MapTest::SetPlainTerrain(map.GetBlackboard(), false);
    MapTest::SetBaseMap(map.GetBlackboard(), BaseMapChoice::EMPTY);
  }

  std::unique_ptr<MapOverlay> Make(std::string name, PixelRect r,
                                   Color c = Color(200, 0, 0)) {
    return std::make_unique<StripeOverlay>(log, std::move(name), r, c);
  }

  std::vector<std::string> Frame(Surface &s) {
    log.clear();
    map.Render(s.GetCanvas(), s.GetCanvas().GetRect());
    return log;
  }
};

} // namespace

/* The current overlay and the occupied slots draw in the overlay stage,
   the current one first, then slot 0 upwards; a later slot paints over
   an earlier one. */
TEST_F(MapOverlaySlots, DrawnInSlotOrder)
{
  Surface s(kSize);
  EXPECT_TRUE(Frame(s).empty());

  const PixelRect all{0, 0, 200, 120};
  map.SetOverlay(24, Make("s24", {0, 0, 50, 120}, Color(0, 0, 200)));
  map.SetOverlay(3, Make("s3", all, Color(0, 200, 0)));
  map.SetOverlay(0, Make("s0", all, Color(200, 0, 0)));
  map.SetCurrentOverlay(Make("current", all, Color(0, 0, 0)));

  EXPECT_EQ(Frame(s), (std::vector<std::string>{"current", "s0", "s3", "s24"}));
  EXPECT_TRUE(s(25, 60).Near({0, 0, 200})) << s(25, 60);
  EXPECT_TRUE(s(150, 60).Near({0, 200, 0})) << s(150, 60);
}

/* Setting a slot destroys what it held; an out-of-range slot takes
   nothing and destroys the overlay it was given. */
TEST_F(MapOverlaySlots, SetReplacesAndReadsBack)
{
  auto first = Make("first", {0, 0, 1, 1});
  MapOverlay *const p = first.get();
  map.SetOverlay(7, std::move(first));
  EXPECT_EQ(map.GetOverlay(7), p);
  EXPECT_EQ(map.GetOverlay(6), nullptr);
  EXPECT_EQ(map.GetOverlay(MapWindow::kOverlaySlots), nullptr);

  map.SetOverlay(7, Make("second", {0, 0, 1, 1}));
  EXPECT_EQ(log, std::vector<std::string>{"~first"});
  EXPECT_STREQ(map.GetOverlay(7)->GetLabel(), "second");

  map.SetOverlay(7, nullptr);
  EXPECT_EQ(map.GetOverlay(7), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"~first", "~second"}));

  log.clear();
  map.SetOverlay(MapWindow::kOverlaySlots, Make("lost", {0, 0, 1, 1}));
  EXPECT_EQ(log, std::vector<std::string>{"~lost"});
  for (unsigned i = 0; i < MapWindow::kOverlaySlots; ++i)
    EXPECT_EQ(map.GetOverlay(i), nullptr) << i;
}

/* A layer clears a slot only while it still holds what it put there. */
TEST_F(MapOverlaySlots, ClearOnlyWhatIsStillThere)
{
  auto mine = Make("mine", {0, 0, 1, 1});
  const MapOverlay *const stale = mine.get();
  map.SetOverlay(2, std::move(mine));
  map.SetOverlay(2, Make("theirs", {0, 0, 1, 1}));

  EXPECT_FALSE(map.ClearOverlayIf(2, stale));
  EXPECT_STREQ(map.GetOverlay(2)->GetLabel(), "theirs");
  EXPECT_FALSE(map.ClearOverlayIf(2, nullptr));
  EXPECT_FALSE(map.ClearOverlayIf(99, map.GetOverlay(2)));

  EXPECT_TRUE(map.ClearOverlayIf(2, map.GetOverlay(2)));
  EXPECT_EQ(map.GetOverlay(2), nullptr);
  EXPECT_EQ(log.back(), "~theirs");
}

/* The current overlay: set, replace (the old one is destroyed), take out
   whole, clear. */
TEST_F(MapOverlaySlots, CurrentOverlay)
{
  EXPECT_EQ(map.GetCurrentOverlay(), nullptr);
  SetMapWindowOverlay(&map, Make("a", {0, 0, 1, 1}));
  SetMapWindowOverlay(nullptr, Make("nowhere", {0, 0, 1, 1}));
  EXPECT_STREQ(map.GetCurrentOverlay()->GetLabel(), "a");

  SetMapWindowOverlay(&map, Make("b", {0, 0, 1, 1}));
  EXPECT_EQ(log, (std::vector<std::string>{"~nowhere", "~a"}));

  auto taken = map.TakeCurrentOverlay();
  ASSERT_NE(taken, nullptr);
  EXPECT_STREQ(taken->GetLabel(), "b");
  EXPECT_EQ(map.GetCurrentOverlay(), nullptr);
  EXPECT_EQ(log.size(), 2u);

  map.SetCurrentOverlay(std::move(taken));
  SetMapWindowOverlay(&map, nullptr);
  EXPECT_EQ(map.GetCurrentOverlay(), nullptr);
  EXPECT_EQ(log.back(), "~b");
}
