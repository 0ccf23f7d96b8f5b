#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/SolidContainerWindow.hpp"
#include "Toolkit/Window/TopWindow.hpp"
#include "Toolkit/Canvas/Canvas.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

/** A solid child that counts its paints. */
class Panel : public SolidContainerWindow {
public:
  unsigned paints = 0;

  void OnPaint(Canvas &canvas) override {
    ++paints;
    SolidContainerWindow::OnPaint(canvas);
  }
};

/** SDL with video and the UI event queue, as the display sets them up. */
class TopWindowGL : public ::testing::Test {
protected:
  std::optional<EventQueue> queue;

  void SetUp() override {
    SetupSdl();
    queue.emplace();
  }

  void TearDown() override {
    queue.reset();
    ShutdownGL();
    SDL_Quit();
  }
};

} // namespace

TEST_F(TopWindowGL, CreateOpensTheNativeWindow)
{
  UI::TopWindow top;
  TopWindowStyle style;
  style.Resizable();
  top.Create("Zeplor test", {640, 480}, style);

  ASSERT_NE(top.GetNativeWindow(), nullptr);
  ASSERT_NE(top.GetScreen(), nullptr);
  EXPECT_TRUE(top.GetScreen()->HasGL());
  EXPECT_TRUE(top.IsDefined());
  EXPECT_EQ(top.GetSize(), (PixelSize{640, 480}));
  EXPECT_TRUE(top.IsInvalidated());

  int w = 0, h = 0;
  SDL_GetWindowMinimumSize(top.GetNativeWindow(), &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);

  /* shown: the scale and size come from the window */
  SDL_Event shown{};
  shown.type = SDL_WINDOWEVENT;
  shown.window.event = SDL_WINDOWEVENT_SHOWN;
  shown.window.windowID = SDL_GetWindowID(top.GetNativeWindow());
  EXPECT_TRUE(top.OnEvent(shown));
  EXPECT_EQ(top.GetSize(), top.GetScreen()->GetSize());
  EXPECT_FALSE(top.IsInvalidated()) << "repainted";
  EXPECT_NO_GL_ERROR();
}

TEST_F(TopWindowGL, PortraitWindowGetsAPortraitMinimum)
{
  UI::TopWindow top;
  TopWindowStyle style;
  style.Resizable();
  top.Create("Zeplor test", {300, 400}, style);

  int w = 0, h = 0;
  SDL_GetWindowMinimumSize(top.GetNativeWindow(), &w, &h);
  EXPECT_EQ(w, 240);
  EXPECT_EQ(h, 320);
}

TEST_F(TopWindowGL, RotatedScreenSwapsTheTree)
{
  UI::TopWindow top;
  TopWindowStyle style;
  style.orientation = ScreenOrientation::PORTRAIT;
  top.Create("Zeplor test", {640, 480}, style);

  EXPECT_EQ(top.GetSize(), (PixelSize{480, 640}));
  EXPECT_EQ(OpenGL::screen_size, (PixelSize{480, 640}));
  EXPECT_EQ(OpenGL::viewport_size, (PixelSize{640, 480}));
}

TEST_F(TopWindowGL, TreePaintsChildrenAtTheirPositions)
{
  UI::TopWindow top;
  top.Create("Zeplor test", {320, 240});

  Panel background, red, hidden;
  background.Create(&top, {0, 0, 320, 240});
  background.SetBackgroundColor(COLOR_WHITE);
  red.Create(&background, {10, 20, 40, 50});
  red.SetBackgroundColor(Color(255, 0, 0));
  WindowStyle hidden_style;
  hidden_style.Hide();
  hidden.Create(&background, {0, 0, 320, 240}, hidden_style);
  hidden.SetBackgroundColor(Color(0, 0, 255));

  Canvas canvas(top.GetScreen()->GetSize());
  top.OnPaint(canvas);  // into the back buffer, not yet presented
  EXPECT_NO_GL_ERROR();

  EXPECT_TRUE(ReadCanvasPixel(15, 25, 240).Near(kRed));
  EXPECT_TRUE(ReadCanvasPixel(39, 49, 240).Near(kRed));
  EXPECT_TRUE(ReadCanvasPixel(40, 50, 240).Near(kWhite));
  EXPECT_TRUE(ReadCanvasPixel(5, 5, 240).Near(kWhite));
  EXPECT_EQ(hidden.paints, 0u);
  EXPECT_EQ(OpenGL::translate, (PixelPoint{0, 0})) << "restored";

  /* presenting repaints once */
  const unsigned before = background.paints;
  top.Invalidate();
  top.RefreshIfInvalidated();
  top.RefreshIfInvalidated();
  EXPECT_EQ(background.paints, before + 1);
  EXPECT_NO_GL_ERROR();
}

TEST_F(TopWindowGL, WaitWakesForAWorkersNotification)
{
  unsigned calls = 0;
  UI::Notify notify([&]{ ++calls; });
  UI::EventLoop loop(*queue);

  std::thread worker([&]{
    std::this_thread::sleep_for(20ms);
    for (unsigned i = 0; i < 10; ++i)
      notify.SendNotification();
  });

  SDL_Event event;
  bool got = false;
  /* with a video driver, SDL may also deliver events of its own */
  while (calls == 0 && (got = queue->Wait(event)))
    loop.Dispatch(event);
  worker.join();

  EXPECT_TRUE(got);
  EXPECT_EQ(calls, 1u);
}

using ContainerPaint = GLFixture;

TEST_F(ContainerPaint, BorderAndGradient)
{
  Surface surface({64, 64});

  SolidContainerWindow root;
  WindowStyle style;
  style.Border();
  root.Create(nullptr, {0, 0, 64, 64}, style);
  root.SetBackgroundGradient(COLOR_BLACK, COLOR_WHITE);
  root.OnPaint(surface.GetCanvas());
  EXPECT_NO_GL_ERROR();

  /* one band per row: band n has n·255/63 */
  EXPECT_TRUE(surface(10, 0).Near(kBlack));
  EXPECT_TRUE(surface(10, 32).Near(RGB{129, 129, 129}));
  EXPECT_TRUE(surface(10, 61).Near(RGB{246, 246, 246}));
  EXPECT_TRUE(surface(10, 10).Near(RGB{40, 40, 40}));

  /* the outline of (−1, −1)-(63, 63): the right column 62 and the
     bottom row 62 */
  EXPECT_TRUE(surface(62, 10).Near(kBlack));
  EXPECT_TRUE(surface(10, 62).Near(kBlack));
  EXPECT_TRUE(surface(61, 10).Near(RGB{40, 40, 40}));
}
