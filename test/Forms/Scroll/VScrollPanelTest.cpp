#include "Forms/Scroll/VScrollPanel.hpp"
#include "Forms/Scroll/SwipeRecognizer.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "Forms/UIGlobals.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

/** Left or right by the horizontal distance of the trail. */
class FakeRecognizer final : public SwipeRecognizer {
  PixelPoint start{}, last{};
  unsigned threshold = 0;

public:
  void Start(PixelPoint p, unsigned _threshold) noexcept override {
    start = last = p;
    threshold = _threshold;
  }
  void Add(PixelPoint p) noexcept override { last = p; }
  std::string_view Finish() noexcept override {
    const int dx = last.x - start.x;
    if (dx <= -int(threshold) && std::abs(last.y - start.y) < 20)
      return "L";
    if (dx >= int(threshold) && std::abs(last.y - start.y) < 20)
      return "R";
    return "";
  }
};

struct Listener final : VScrollPanelListener {
  std::vector<std::string> gestures;
  unsigned changes = 0;
  VScrollPanel *panel = nullptr;
  /** the panel held the pointer when a gesture arrived */
  bool captured_at_gesture = false;

  void OnVScrollPanelChange() noexcept override { ++changes; }
  void OnVScrollPanelLayoutChange() noexcept override {}
  bool OnVScrollPanelGesture(std::string_view g) noexcept override {
    gestures.emplace_back(g);
    captured_at_gesture |= panel->HasCapture();
    return true;
  }
  bool WantsVScrollPanelGestures(PixelPoint) const noexcept override {
    return true;
  }
};

struct Fixture {
  LayoutValues layout;
  UiTest::Driver ui;
  decltype(make_swipe_recognizer)::Scoped recognizer_hook{
    make_swipe_recognizer, []() -> std::unique_ptr<SwipeRecognizer> {
      return std::make_unique<FakeRecognizer>();
    }};
  Listener listener;
  VScrollPanel panel;

  explicit Fixture(unsigned virtual_height, bool smooth = false,
                   UiTest::Options options = {})
    :ui(options),
     panel(ui.GetMainWindow(), ui.GetLook(), {0, 0, 200, 100}, {},
           listener) {
    listener.panel = &panel;
    panel.SetSmoothScrolling(smooth);
    panel.SetVirtualHeight(virtual_height);
  }

  /** Lets the timers run for @p d in 16 ms steps. */
  void Run(std::chrono::milliseconds d) {
    for (auto t = 0ms; t < d; t += 16ms) {
      ui.Advance(16ms);
      ui.Drain();
    }
  }
};

bool
KeyCheck(const Window &w, unsigned key)
{
  return w.OnKeyCheck(key);
}

} // namespace

TEST(VScrollPanel, ContentThatFits)
{
  Fixture f(80);
  EXPECT_FALSE(f.panel.IsScrollBarShown());
  EXPECT_FALSE(KeyCheck(f.panel, SDLK_DOWN));
  EXPECT_FALSE(KeyCheck(f.panel, SDLK_PAGEDOWN));
  f.panel.ScrollBy(50);
  f.panel.SetOrigin(30);
  EXPECT_EQ(f.panel.GetOrigin(), 0);
  EXPECT_EQ(f.panel.GetContentRect(), (PixelRect{0, 0, 200, 100}));
  EXPECT_FALSE(f.panel.CanScrollDown());

  /* a taller content shows the bar; the origin is limited */
  f.panel.SetVirtualHeight(300);
  EXPECT_TRUE(f.panel.IsScrollBarShown());
  EXPECT_TRUE(KeyCheck(f.panel, SDLK_DOWN));
  f.panel.SetOrigin(1000);
  EXPECT_EQ(f.panel.GetOrigin(), 200);
  EXPECT_FALSE(f.panel.CanScrollDown());
  EXPECT_LT(f.panel.GetContentRect().right, 200);
  EXPECT_EQ(f.panel.GetVirtualRect().top, -200);

  /* shrinking the content pulls the origin back */
  f.panel.SetVirtualHeight(150);
  EXPECT_EQ(f.panel.GetOrigin(), 50);
}

TEST(VScrollPanel, DragFromButtonScrollsAndCancelsThePress)
{
  UiTest::Options options;
  options.touch = true;
  Fixture f(1000, false, options);
  unsigned clicks = 0;
  Button button(f.panel, f.ui.GetLook().button, "OK", {20, 20, 120, 60},
                {}, [&]{ ++clicks; });

  f.ui.MouseDown({50, 50}, true);
  f.ui.Then([&]{ EXPECT_TRUE(button.IsPressed()); });
  /* below the touch limit the button keeps the press */
  f.ui.MouseMove({50, 20}, true);
  f.ui.Then([&]{
    EXPECT_EQ(f.panel.GetOrigin(), 0);
  });
  f.ui.MouseMove({50, -10}, true);
  f.ui.MouseUp({50, -10}, true);
  f.ui.Drain();

  EXPECT_EQ(f.panel.GetOrigin(), 60);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(clicks, 0u);
  EXPECT_TRUE(f.listener.gestures.empty());

  /* a plain tap still clicks */
  f.panel.SetOrigin(0);
  f.ui.Click({50, 50}, true);
  f.ui.Drain();
  EXPECT_EQ(clicks, 1u);
}

TEST(VScrollPanel, SwipesArriveAfterTheRelease)
{
  Fixture f(1000);

  f.ui.MouseDown({150, 50});
  f.ui.MouseMove({120, 52});
  f.ui.MouseMove({90, 52});
  f.ui.Then([&]{ EXPECT_TRUE(f.listener.gestures.empty()); });
  f.ui.MouseUp({90, 52});
  f.ui.Drain();

  EXPECT_EQ(f.listener.gestures, (std::vector<std::string>{"L"}));
  EXPECT_FALSE(f.listener.captured_at_gesture);
  /* a swipe does not scroll */
  EXPECT_EQ(f.panel.GetOrigin(), 0);

  /* a vertical drag is no swipe */
  f.ui.MouseDown({100, 80});
  f.ui.MouseMove({100, 50});
  f.ui.MouseMove({100, 20});
  f.ui.MouseUp({100, 20});
  f.ui.Drain();
  EXPECT_EQ(f.listener.gestures.size(), 1u);
  EXPECT_EQ(f.panel.GetOrigin(), 60);
}

TEST(VScrollPanel, SmoothPageDownsAddUp)
{
  Fixture f(1000, true);
  f.panel.SetFocus();
  const int page = 100 - int(f.panel.GetLineHeight());

  f.ui.Key(SDLK_PAGEDOWN);
  f.ui.Key(SDLK_PAGEDOWN);
  f.ui.Drain();
  /* not there at once */
  EXPECT_LT(f.panel.GetOrigin(), 2 * page);
  f.Run(1000ms);
  EXPECT_EQ(f.panel.GetOrigin(), 2 * page);

  f.ui.Key(SDLK_HOME);
  f.ui.Drain();
  EXPECT_EQ(f.panel.GetOrigin(), 0);
  f.ui.Key(SDLK_END);
  f.ui.Drain();
  EXPECT_EQ(f.panel.GetOrigin(), 900);
}

TEST(VScrollPanel, ScrollRectIntoView)
{
  const struct {
    int origin;
    PixelRect rc;
    int expected;
  } cases[] = {
    /* below the window: its bottom comes to the bottom edge */
    {0, {0, 150, 100, 180}, 80},
    /* already visible */
    {0, {0, 20, 100, 60}, 0},
    /* above the window: its top shows */
    {300, {0, -40, 100, -10}, 260},
    /* taller than the window: the top wins */
    {0, {0, 50, 100, 300}, 50},
    /* not past the end */
    {850, {0, 90, 100, 300}, 900},
  };

  for (const auto &c : cases) {
    Fixture f(1000);
    f.panel.SetOrigin(c.origin);
    f.panel.ScrollTo(c.rc);
    EXPECT_EQ(f.panel.GetOrigin(), c.expected)
      << c.origin << " " << c.rc.top << ".." << c.rc.bottom;
  }
}

TEST(VScrollPanel, FocusInViewStopsAPendingSmoothScroll)
{
  /* the focus runs up past rows above the view and back into it before
     the smooth scroll has moved: the last row asked for stays in view */
  Fixture f(1000, true);
  f.panel.SetOrigin(300);
  f.panel.ScrollTo(PixelRect{0, -60, 100, -30});
  f.panel.ScrollTo(PixelRect{0, 20, 100, 50});
  f.Run(1000ms);
  EXPECT_EQ(f.panel.GetOrigin(), 300);
}
