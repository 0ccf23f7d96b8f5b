#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Window/BufferWindow.hpp"
#include "Toolkit/Window/TopWindow.hpp"
#include "Toolkit/Canvas/Canvas.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/** Fills its buffer with #color and notes the size of each redraw. */
class ColourWindow final : public BufferWindow {
public:
  Color color = Color(255, 0, 0);
  std::vector<PixelSize> redraws;

protected:
  void OnPaintBuffer(Canvas &canvas) override {
    redraws.push_back(canvas.GetSize());
    canvas.Clear(color);
  }
};

/** Draws straight on the screen on every repaint. */
class DirectWindow final : public FakeBufferWindow {
public:
  unsigned paints = 0;

protected:
  void OnPaintBuffer(Canvas &canvas) override {
    ++paints;
    canvas.Clear(COLOR_WHITE);
  }
};

/** A top window over the fixture's GL context, without a native window. */
class TestTop final : public UI::TopWindow {
public:
  explicit TestTop(PixelSize size) {
    SetScreen(std::make_unique<UI::Screen>(size));
    Window::Create(nullptr, PixelRect{size});
  }

  ~TestTop() noexcept override {
    Destroy();
  }

  void OnPaint(Canvas &canvas) override {
    canvas.Clear(COLOR_WHITE);
    UI::TopWindow::OnPaint(canvas);
  }
};

class BufferWindowTest : public GLFixture {
protected:
  RGB Paint(TestTop &top, int x, int y) {
    Canvas canvas(top.GetSize());
    top.OnPaint(canvas);
    EXPECT_NO_GL_ERROR();
    return ReadCanvasPixel(x, y, top.GetHeight());
  }
};

} // namespace

TEST_F(BufferWindowTest, RepaintsCopyTheBuffer)
{
  TestTop top(window_size);
  ColourWindow w;
  w.Create(&top, {10, 20, 110, 70});

  EXPECT_TRUE(Paint(top, 15, 25).Near(kRed));
  EXPECT_TRUE(Paint(top, 109, 69).Near(kRed));
  EXPECT_TRUE(Paint(top, 110, 70).Near(kWhite)) << "only the window's rectangle";
  EXPECT_EQ(w.redraws, (std::vector<PixelSize>{{100, 50}}));

  /* without an invalidation the old content is copied */
  w.color = Color(0, 0, 255);
  EXPECT_TRUE(Paint(top, 15, 25).Near(kRed));
  EXPECT_EQ(w.redraws.size(), 1u);

  w.Invalidate();
  EXPECT_TRUE(Paint(top, 15, 25).Near(kBlue));
  EXPECT_EQ(w.redraws.size(), 2u);
  EXPECT_EQ(OpenGL::translate, (PixelPoint{0, 0})) << "restored";
}

TEST_F(BufferWindowTest, TurnedDisplayRedraws)
{
  TestTop top(window_size);
  ColourWindow w;
  w.Create(&top, {0, 0, 50, 50});
  Paint(top, 0, 0);
  Paint(top, 0, 0);
  ASSERT_EQ(w.redraws.size(), 1u);

  /* by 180°: the size stays */
  top.SetDisplayOrientation(ScreenOrientation::REVERSE_LANDSCAPE);
  ASSERT_EQ(top.GetSize(), window_size);
  ASSERT_EQ(top.GetOrientationCount(), 1u);
  Paint(top, 0, 0);
  EXPECT_EQ(w.redraws.size(), 2u);
  Paint(top, 0, 0);
  EXPECT_EQ(w.redraws.size(), 2u);
}

TEST_F(BufferWindowTest, ResizeRedrawsAtTheNewSize)
{
  TestTop top(window_size);
  ColourWindow w;
  w.Create(&top, {0, 0, 40, 30});
  Paint(top, 0, 0);

  w.Resize({120, 80});
  EXPECT_TRUE(Paint(top, 119, 79).Near(kRed));
  EXPECT_EQ(w.redraws, (std::vector<PixelSize>{{40, 30}, {120, 80}}));

  Paint(top, 0, 0);
  EXPECT_EQ(w.redraws.size(), 2u);
}

TEST_F(BufferWindowTest, FakeBufferDrawsEveryTime)
{
  TestTop top(window_size);
  DirectWindow w;
  w.Create(&top, {0, 0, 40, 30});
  Paint(top, 0, 0);
  Paint(top, 0, 0);
  EXPECT_EQ(w.paints, 2u);
}
