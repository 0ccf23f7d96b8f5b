#include "Forms/Controls/ImageZoomFrame.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <chrono>

using namespace ImageZoomView;
using namespace std::chrono_literals;

TEST(ImageZoomView, SmallImageIsCentredAndCannotPan)
{
  /* 100×50 in 400×400: fits at scale 4 (width), zoom 1 */
  Offset offset{30, 20};
  int px = 500, py = -500;
  const ImageZoomView::Layout l = Compute({400, 400}, {100, 50}, 1, offset, px, py);
  EXPECT_EQ(offset, (Offset{0, 0}));
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
  EXPECT_EQ(l.left, 0);
  EXPECT_EQ(l.right, 400);
  EXPECT_EQ(l.top, 100);
  EXPECT_EQ(l.bottom, 300);
  EXPECT_DOUBLE_EQ(l.scale_x, 4);

  EXPECT_DOUBLE_EQ(GetScale({400, 400}, {100, 50}, 0.5), 4);
  EXPECT_DOUBLE_EQ(GetScale({400, 400}, {100, 50}, 64), 128);
  EXPECT_DOUBLE_EQ(GetScale({0, 400}, {100, 50}, 2), 1);
}

TEST(ImageZoomView, PanStopsAtTheBorder)
{
  /* zoom 2: scale 2, the visible part is 200×100 of 400×200 */
  Offset offset{};
  int px = 100, py = 10000;
  ImageZoomView::Layout l = Compute({400, 200}, {400, 200}, 2, offset, px, py);
  EXPECT_DOUBLE_EQ(offset.x, 50);
  EXPECT_DOUBLE_EQ(offset.y, 100);
  EXPECT_EQ(l.source_x, 50);
  EXPECT_EQ(l.right - l.left, 400);

  px = -100000;
  l = Compute({400, 200}, {400, 200}, 2, offset, px, py);
  EXPECT_DOUBLE_EQ(offset.x, 0);

  /* a fractional offset shifts the drawing left by a part of a pixel */
  offset = {10.25, 0};
  px = py = 0;
  l = Compute({400, 200}, {400, 200}, 2, offset, px, py);
  EXPECT_EQ(l.source_x, 10);
  EXPECT_EQ(l.left, -1);  /* round(-0.25 × 2) */
}

TEST(ImageZoomView, ZeroSizeDrawsNothing)
{
  Offset offset{};
  int px = 0, py = 0;
  EXPECT_TRUE(Compute({400, 200}, {0, 0}, 2, offset, px, py).IsEmpty());
  EXPECT_TRUE(Compute({400, 200}, {0, 10}, 1, offset, px, py).IsEmpty());
  EXPECT_FALSE(AnchorOffset({1, 1}, {0, 0}, {400, 200}, {0, 0}, 2));
}

TEST(ImageZoomView, ChangeZoomKeepsTheCentre)
{
  Offset offset{100, 50};
  ChangeZoom(2, 1, offset, {400, 200}, {400, 200});
  EXPECT_EQ(offset, (Offset{0, 0}));

  /* centre of the picture stays at the centre */
  offset = {};
  ChangeZoom(1, 2, offset, {400, 200}, {400, 200});
  EXPECT_DOUBLE_EQ(offset.x, 100);
  EXPECT_DOUBLE_EQ(offset.y, 50);
  const Offset c = WindowToImage({200, 100}, offset, {400, 200}, {400, 200},
                                 2);
  EXPECT_DOUBLE_EQ(c.x, 200);
  EXPECT_DOUBLE_EQ(c.y, 100);

  ChangeZoom(2, 4, offset, {400, 200}, {400, 200});
  EXPECT_DOUBLE_EQ(offset.x, 150);
  EXPECT_DOUBLE_EQ(offset.y, 75);
}

namespace {

/** A frame over a picture of a given size (no pixels needed). */
class TestFrame final : public ImageZoomFrame {
public:
  PixelSize image{400, 200};

protected:
  PixelSize GetImageSize() const noexcept override { return image; }
};

class ImageZoomFrameTest : public ::testing::Test {
protected:
  const LayoutValues layout;
  UiTest::Driver ui;
  TestFrame frame;
  double zoom = 2;
  Offset offset{};
  unsigned changes = 0;

  void SetUp() override {
    frame.Create(ui.GetMainWindow(), {0, 0, 400, 200});
    frame.SetSource(nullptr, &zoom, &offset);
    frame.SetChangeHandler([this]{ ++changes; });
  }

  void TearDown() override { frame.Destroy(); }
};

} // namespace

TEST_F(ImageZoomFrameTest, PinchZoomStopsAtTheLimits)
{
  EXPECT_TRUE(frame.OnMultiTouchDown());
  /* the first move only anchors */
  EXPECT_TRUE(frame.OnMultiTouchMove({150, 100}, {250, 100}));
  EXPECT_EQ(zoom, 2);

  EXPECT_TRUE(frame.OnMultiTouchMove({100, 100}, {300, 100}));
  EXPECT_DOUBLE_EQ(zoom, 4);
  EXPECT_EQ(changes, 1u);
  /* the picture point under the centre stays there: (100, 50) with the
     view at the top left and zoom 2 */
  const Offset c = WindowToImage({200, 100}, offset, {400, 200}, {400, 200},
                                 zoom);
  EXPECT_NEAR(c.x, 100, 1e-9);
  EXPECT_NEAR(c.y, 50, 1e-9);

  EXPECT_TRUE(frame.OnMultiTouchMove({0, 100}, {4000, 100}));
  EXPECT_DOUBLE_EQ(zoom, 32);
  EXPECT_TRUE(frame.OnMultiTouchMove({199, 100}, {201, 100}));
  EXPECT_DOUBLE_EQ(zoom, 1);

  /* fingers on one point: ignored */
  EXPECT_TRUE(frame.OnMultiTouchMove({200, 100}, {200, 100}));
  EXPECT_TRUE(frame.OnMultiTouchUp());
  EXPECT_FALSE(frame.OnMultiTouchUp());
}

TEST_F(ImageZoomFrameTest, DragAndFlingStopAtTheBorder)
{
  /* drag the picture far to the right: the view goes to its left edge */
  offset = {100, 50};
  frame.OnMouseDown({100, 100});
  for (int x = 110; x <= 300; x += 10) {
    ui.AdvanceNow(10ms);
    frame.OnMouseMove({x, 100}, 0);
  }
  EXPECT_EQ(frame.GetPendingX(), -200);
  frame.OnMouseUp({300, 100});
  EXPECT_TRUE(frame.IsKineticRunning());

  for (int i = 0; i < 60 && frame.IsKineticRunning(); ++i) {
    ui.AdvanceNow(30ms);
    ui.Drain();
  }
  EXPECT_FALSE(frame.IsKineticRunning());
  /* the fling went on beyond the drag */
  EXPECT_LT(frame.GetPendingX(), -200);

  frame.ApplyPendingPan();
  EXPECT_DOUBLE_EQ(offset.x, 0);
  EXPECT_DOUBLE_EQ(offset.y, 50);

  /* a press stops a fling */
  frame.OnMouseDown({0, 0});
  ui.AdvanceNow(10ms);
  frame.OnMouseMove({50, 0}, 0);
  frame.OnMouseUp({50, 0});
  frame.OnMouseDown({50, 0});
  EXPECT_FALSE(frame.IsKineticRunning());
  frame.OnMouseUp({50, 0});
}

TEST_F(ImageZoomFrameTest, KeysPanAndStep)
{
  EXPECT_TRUE(frame.OnKeyCheck(SDLK_LEFT));
  EXPECT_FALSE(frame.OnKeyCheck(SDLK_F2));

  EXPECT_TRUE(frame.OnKeyDown(SDLK_RIGHT));
  EXPECT_TRUE(frame.OnKeyDown(SDLK_DOWN));
  EXPECT_TRUE(frame.OnKeyDown(SDLK_DOWN));
  EXPECT_EQ(frame.GetPendingX(), 50);
  EXPECT_EQ(frame.GetPendingY(), 100);
  EXPECT_FALSE(frame.OnKeyDown(SDLK_a));

  std::vector<unsigned> steps;
  frame.SetStepHandler([&](unsigned key) {
    steps.push_back(key);
    return key == SDLK_F2 || key == SDLK_F3;
  });
  EXPECT_TRUE(frame.OnKeyCheck(SDLK_F3));
  EXPECT_TRUE(frame.OnKeyDown(SDLK_F2));
  EXPECT_TRUE(frame.OnKeyDown(SDLK_LEFT));
  EXPECT_EQ(steps, (std::vector<unsigned>{SDLK_F2, SDLK_LEFT}));
  EXPECT_EQ(frame.GetPendingX(), 0);
}
