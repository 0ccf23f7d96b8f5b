#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Window/BufferWindow.hpp"
#include "Toolkit/Window/TopWindow.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"

#include <GLES2/gl2.h>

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

/**
 * Content that changes on every paint, drawn like the map: its own
 * scissor, a blended band, a line, a moving bar.
 */
class ChangingWindow final : public BufferWindow {
public:
  int offset = 0;
  unsigned redraws = 0;

  ChangingWindow() noexcept {
    SetDirectWhenChanging(true);
  }

protected:
  void OnPaintBuffer(Canvas &canvas) override {
    ++redraws;
    SetScissor(canvas.GetRect());
    glEnable(GL_SCISSOR_TEST);
    canvas.Clear(Color(200, 220, 180));
    /* reaches past the window: the scissor keeps it inside */
    canvas.DrawFilledRectangle({offset, 10, offset + 300, 20}, Color(160, 0, 0));
    OpenGL::EnableAlphaBlend();
    canvas.DrawFilledRectangle({5, 25, 70, 45}, Color(0, 0, 255, 128));
    glDisable(GL_BLEND);
    canvas.SelectBlackPen();
    canvas.DrawLine({0, 0}, {int(canvas.GetWidth()), int(canvas.GetHeight())});
    glDisable(GL_SCISSOR_TEST);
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
    /* after the children: only the screen's own scissor may clip it */
    canvas.DrawFilledRectangle({0, int(GetHeight()) - 10, int(GetWidth()),
                                int(GetHeight())}, Color(0, 128, 0));
  }
};

/** The whole screen, rows top down. */
std::vector<RGB>
ReadScreen(PixelSize size)
{
  std::vector<uint8_t> rgba(std::size_t(size.width) * size.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, GLsizei(size.width), GLsizei(size.height), GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.data());
  std::vector<RGB> pixels;
  for (unsigned y = size.height; y-- > 0;)
    for (unsigned x = 0; x < size.width; ++x) {
      const uint8_t *p = &rgba[(std::size_t(y) * size.width + x) * 4];
      pixels.push_back({p[0], p[1], p[2]});
    }
  return pixels;
}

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

/* While its content changes on every paint, the window draws straight
   onto the screen; the first paint that would copy the buffer draws it
   again.  Each screen equals that of a window drawn through its buffer. */
TEST_F(BufferWindowTest, ChangingContentDrawsStraightOntoTheScreen)
{
  TestTop top(window_size);
  ChangingWindow w;
  w.Create(&top, {10, 20, 210, 120});

  const auto buffered = [&](int offset) {
    TestTop other(window_size);
    ChangingWindow reference;
    reference.offset = offset;
    reference.Create(&other, {10, 20, 210, 120});
    Canvas canvas(other.GetSize());
    other.OnPaint(canvas);
    EXPECT_EQ(reference.redraws, 1u);
    return ReadScreen(window_size);
  };

  struct Step {
    bool invalidate;
    int offset;
    unsigned redraws;
  };
  const Step steps[] = {
    {true, 0, 1},    /* the first paint: through the buffer */
    {true, 30, 2},   /* changed again: straight onto the screen */
    {true, 60, 3},
    {true, 90, 4},
    {false, 90, 5},  /* a repaint of the same content fills the buffer */
    {false, 90, 5},  /* and copies it from then on */
    {true, 120, 6},  /* a change after a copy: through the buffer */
    {true, 150, 7},
    {false, 150, 8},
    /* a change after the buffer was filled again (a fix after a
       repaint for a gauge): through the buffer, so that the next
       repaint copies it instead of drawing once more */
    {true, 180, 9},
    {false, 180, 9},
    {true, 210, 10},
    {false, 210, 10},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.offset);
    SCOPED_TRACE(w.redraws);
    w.offset = step.offset;
    if (step.invalidate)
      w.Invalidate();
    Canvas canvas(top.GetSize());
    top.OnPaint(canvas);
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(w.redraws, step.redraws);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(OpenGL::translate, (PixelPoint{0, 0}));

    const auto screen = ReadScreen(window_size);
    const auto expected = buffered(step.offset);
    unsigned different = 0;
    for (std::size_t i = 0; i < screen.size(); ++i)
      different += !screen[i].Near(expected[i], 1);
    EXPECT_EQ(different, 0u);
    EXPECT_TRUE(screen[(window_size.height - 5) * window_size.width + 5]
                .Near({0, 128, 0}, 1)) << "drawn after the window";
  }
}
