#include "WindowTestUtil.hpp"
#include "Toolkit/Window/UTF8Decoder.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

/** A top window of 640 × 480 with one child over all of it. */
class TopWindowTest : public ::testing::Test {
protected:
  CallLog log;
  TestTopWindow top{log};
  RecordingWindow child{"c", log};

  void SetUp() override {
    child.Create(&top, {0, 0, 1000, 1000});
    log.clear();
  }

  bool Send(const SDL_Event &event) {
    return top.OnEvent(event);
  }

  /** Press and release at one point. */
  void Click(int x, int y) {
    Send(MouseDown(x, y));
    Send(MouseUp(x, y));
  }
};

SDL_Event
TextEvent(const char *text)
{
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
  return e;
}

SDL_Event
WindowEvent(Uint8 which, int data1 = 0, int data2 = 0)
{
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  e.window.windowID = 4711;  // no such window
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

} // namespace

TEST(TopWindowTranslation, DoubleClickTimeAndDistance)
{
  struct Case {
    std::chrono::milliseconds interval;
    int dx;
    bool is_double;
  };
  const Case cases[] = {
    {400ms, 30, true},
    {400ms, 50, true},    // at most 50 pixels (Manhattan)
    {400ms, 51, false},
    {499ms, 0, true},
    {500ms, 0, false},    // within, not at, 500 ms
    {600ms, 0, false},
  };

  for (const Case &c : cases) {
    CallLog log;
    TestTopWindow top(log);
    RecordingWindow child("c", log);
    child.Create(&top, {0, 0, 640, 480});
    log.clear();

    top.OnEvent(MouseDown(100, 100));
    top.OnEvent(MouseUp(100, 100));
    top.Advance(c.interval);
    top.OnEvent(MouseDown(100 + c.dx, 100));

    const std::string second = (c.is_double ? "c double " : "c down ") +
      std::to_string(100 + c.dx) + ",100";
    EXPECT_EQ(log, (CallLog{"c down 100,100", "c up 100,100", second}))
      << c.interval.count() << " ms, " << c.dx << " px";
  }
}

TEST_F(TopWindowTest, FarReleaseCancelsTheDoubleClick)
{
  Send(MouseDown(100, 100));
  Send(MouseUp(160, 100));  // 60 pixels away
  top.Advance(100ms);
  Send(MouseDown(100, 100));
  EXPECT_EQ(log, (CallLog{"c down 100,100", "c up 160,100",
                          "c down 100,100"}));
}

TEST_F(TopWindowTest, ThreeQuickPresses)
{
  for (unsigned i = 0; i < 3; ++i) {
    Click(10, 10);
    top.Advance(100ms);
  }

  EXPECT_EQ(log, (CallLog{"c down 10,10", "c up 10,10",
                          "c double 10,10", "c up 10,10",
                          "c double 10,10", "c up 10,10"}));
}

TEST_F(TopWindowTest, TextInputGivesOneCallPerCharacter)
{
  child.SetFocus();
  EXPECT_TRUE(Send(TextEvent("a\xc3\xa9\xe2\x82\xac")));  // "aé€"
  EXPECT_EQ(log, (CallLog{"c char 97", "c char 233", "c char 8364"}));

  log.clear();
  EXPECT_FALSE(Send(TextEvent("")));
  EXPECT_TRUE(log.empty());

  child.handles = false;
  EXPECT_FALSE(Send(TextEvent("x")));

  /* nothing focused: the top window, which wants no characters */
  child.handles = true;
  top.ClearFocus();
  log.clear();
  EXPECT_FALSE(Send(TextEvent("x")));
  EXPECT_TRUE(log.empty());
}

TEST(UTF8Decoder, LengthFromTheLeadByte)
{
  std::string_view s = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  std::vector<char32_t> chars;
  while (const auto ch = NextUTF8Character(s))
    chars.push_back(*ch);
  EXPECT_EQ(chars, (std::vector<char32_t>{0x61, 0xe9, 0x20ac, 0x1f600}));

  /* a sequence running past the end yields nothing, and stops */
  std::string_view cut = "b\xe2\x82";
  EXPECT_EQ(NextUTF8Character(cut), std::optional<char32_t>{U'b'});
  EXPECT_EQ(NextUTF8Character(cut), std::nullopt);
  EXPECT_TRUE(cut.empty());

  /* not validated: a stray continuation byte leads six bytes */
  std::string_view stray = "\x80\x80\x80\x80\x80\x80z";
  EXPECT_TRUE(NextUTF8Character(stray).has_value());
  EXPECT_EQ(stray, "z");
}

TEST_F(TopWindowTest, KeysGoToTheFocusedWindow)
{
  child.SetFocus();
  EXPECT_TRUE(Send(KeyEvent(SDL_KEYDOWN, SDLK_RETURN)));
  EXPECT_TRUE(Send(KeyEvent(SDL_KEYUP, SDLK_RETURN)));
  EXPECT_EQ(log, (CallLog{"c keydown 13", "c keyup 13"}));

  /* nothing focused: the top window */
  log.clear();
  top.ClearFocus();
  EXPECT_TRUE(Send(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE)));
  EXPECT_EQ(log, (CallLog{"top keydown 27"}));

  /* a disabled focused window gets nothing */
  log.clear();
  child.SetFocus();
  child.SetEnabled(false);
  EXPECT_FALSE(Send(KeyEvent(SDL_KEYDOWN, SDLK_RETURN)));
  EXPECT_FALSE(Send(KeyEvent(SDL_KEYUP, SDLK_RETURN)));
  EXPECT_FALSE(Send(TextEvent("x")));
  EXPECT_TRUE(log.empty());
}

TEST_F(TopWindowTest, TwoFingerGesture)
{
  constexpr SDL_TouchID device = 7;
  auto &fingers = top.fingers[device];

  fingers.push_back(SDL_Finger{1, 0.25f, 0.5f, 1.f});
  EXPECT_FALSE(Send(FingerEvent(SDL_FINGERDOWN, device, 1)));
  EXPECT_TRUE(Send(MouseDown(160, 240, SDL_TOUCH_MOUSEID)));
  child.SetCapture();  // as a map does when pressed

  fingers.push_back(SDL_Finger{2, 0.75f, 0.5f, 1.f});
  EXPECT_TRUE(Send(FingerEvent(SDL_FINGERDOWN, device, 2)));

  /* the mouse emulated from the fingers is ignored meanwhile */
  EXPECT_TRUE(Send(MouseMotion(300, 300, SDL_TOUCH_MOUSEID)));

  fingers[1].x = 0.8f;
  EXPECT_TRUE(Send(FingerEvent(SDL_FINGERMOTION, device, 2)));

  /* the emulated release comes while a finger is still down */
  EXPECT_TRUE(Send(MouseUp(170, 240, SDL_TOUCH_MOUSEID)));

  /* SDL still lists a lifted finger in its own event */
  EXPECT_TRUE(Send(FingerEvent(SDL_FINGERUP, device, 2)));
  fingers.pop_back();

  EXPECT_TRUE(Send(FingerEvent(SDL_FINGERUP, device, 1)));
  fingers.clear();

  EXPECT_EQ(log, (CallLog{
        "c down 160,240",
        "c touchdown",
        "c touchmove 160,240 480,240",
        "c touchmove 160,240 512,240",
        "c touchup",
        "c up 170,240",  // delivered when the last finger lifted
      }));
}

TEST_F(TopWindowTest, DeferredReleaseGoesOutBeforeTheNextPress)
{
  constexpr SDL_TouchID device = 3;
  auto &fingers = top.fingers[device];
  child.SetCapture();

  fingers = {SDL_Finger{1, 0.1f, 0.1f, 1.f}, SDL_Finger{2, 0.2f, 0.2f, 1.f}};
  Send(FingerEvent(SDL_FINGERDOWN, device, 2));
  EXPECT_TRUE(Send(MouseUp(64, 48, SDL_TOUCH_MOUSEID)));
  log.clear();

  Send(MouseDown(10, 10));
  EXPECT_EQ(log, (CallLog{"c up 64,48", "c down 10,10"}));
}

TEST_F(TopWindowTest, FingersOfIndirectDevicesAreIgnored)
{
  /* not registered as a direct device */
  EXPECT_FALSE(Send(FingerEvent(SDL_FINGERDOWN, 99, 1)));
  EXPECT_TRUE(log.empty());
}

TEST_F(TopWindowTest, ResizeAtScaleTwo)
{
  top.SetScale(2, 2);
  top.RefreshIfInvalidated();
  const unsigned paints = top.top_paints;

  EXPECT_TRUE(Send(WindowEvent(SDL_WINDOWEVENT_RESIZED, 400, 300)));
  EXPECT_EQ(top.GetScreen()->GetPhysicalSize(), (PixelSize{800, 600}));
  EXPECT_EQ(top.GetScreen()->GetSize(), (PixelSize{800, 600}));
  EXPECT_EQ(top.GetSize(), (PixelSize{800, 600}));
  EXPECT_EQ(top.top_paints, paints + 1);
  EXPECT_FALSE(top.IsInvalidated());

  /* pointer positions are scaled as well */
  Send(MouseDown(100, 50));
  EXPECT_EQ(log.back(), "c down 200,100");
  top.mouse = {10, 20};
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -1;
  Send(wheel);
  EXPECT_EQ(log.back(), "c wheel 20,40 -1");
}

TEST_F(TopWindowTest, OrientationMapsPointerPositions)
{
  struct Case {
    ScreenOrientation orientation;
    PixelSize size;
    PixelPoint expected;
  };
  /* the drawable is 640 × 480; a press at (100, 50) */
  const Case cases[] = {
    {ScreenOrientation::DEFAULT, {640, 480}, {100, 50}},
    {ScreenOrientation::PORTRAIT, {480, 640}, {430, 100}},
    {ScreenOrientation::LANDSCAPE, {640, 480}, {100, 50}},
    {ScreenOrientation::REVERSE_PORTRAIT, {480, 640}, {50, 540}},
    {ScreenOrientation::REVERSE_LANDSCAPE, {640, 480}, {540, 430}},
  };

  for (const Case &c : cases) {
    top.SetDisplayOrientation(c.orientation);
    EXPECT_EQ(top.GetSize(), c.size);
    log.clear();
    top.Advance(1s);
    Send(MouseDown(100, 50));
    EXPECT_EQ(log, (CallLog{"c down " + Text(c.expected)}));
  }
}

TEST_F(TopWindowTest, HalfTurnCountsAsOrientationChange)
{
  const uint32_t before = top.GetOrientationCount();
  top.SetDisplayOrientation(ScreenOrientation::REVERSE_LANDSCAPE);
  EXPECT_EQ(top.GetOrientationCount(), before + 1);
  EXPECT_EQ(top.GetSize(), (PixelSize{640, 480}));

  top.SetDisplayOrientation(ScreenOrientation::PORTRAIT);
  EXPECT_EQ(top.GetOrientationCount(), before + 1);
  EXPECT_EQ(top.GetSize(), (PixelSize{480, 640}));
}

TEST_F(TopWindowTest, WindowEvents)
{
  /* unknown windows are ignored but handled */
  EXPECT_TRUE(Send(WindowEvent(SDL_WINDOWEVENT_SHOWN)));
  EXPECT_FALSE(Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)));
  EXPECT_FALSE(Send(WindowEvent(SDL_WINDOWEVENT_HIDDEN)));

  /* exposed: paints even when nothing was invalidated */
  top.RefreshIfInvalidated();
  const unsigned paints = top.top_paints;
  EXPECT_TRUE(Send(WindowEvent(SDL_WINDOWEVENT_EXPOSED)));
  EXPECT_EQ(top.top_paints, paints + 1);
  EXPECT_EQ(child.paints, paints + 1);

  SDL_Event other{};
  other.type = SDL_JOYAXISMOTION;
  EXPECT_FALSE(Send(other));
}

TEST_F(TopWindowTest, QuitClosesTheWindow)
{
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_TRUE(Send(quit));
  EXPECT_FALSE(top.IsDefined());
  EXPECT_FALSE(child.IsDefined());
  EXPECT_EQ(child.GetParent(), nullptr);
}
