#pragma once

#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Toolkit/Window/TopWindow.hpp"

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

/** Calls in the order they arrived, as short texts. */
using CallLog = std::vector<std::string>;

inline std::string
Text(PixelPoint p)
{
  return std::to_string(p.x) + "," + std::to_string(p.y);
}

/**
 * A painting window that notes what reaches it.  Pointer handlers answer
 * #handles; the name prefixes each entry of the shared log.
 */
class RecordingWindow : public PaintWindow {
  std::string name;
  CallLog &log;

public:
  bool handles = true;
  unsigned paints = 0, resizes = 0, destroys = 0;
  /** whether the window was enabled when its modes were cancelled */
  bool enabled_at_cancel = false;
  bool captured_at_cancel = false;

  RecordingWindow(std::string _name, CallLog &_log)
    :name(std::move(_name)), log(_log) {}

  void Note(const std::string &s) {
    log.push_back(name + " " + s);
  }

  void OnPaint(Canvas &) override { ++paints; Note("paint"); }
  void OnResize(PixelSize s) override {
    ++resizes;
    Note("resize " + std::to_string(s.width) + "x" + std::to_string(s.height));
  }
  void OnDestroy() noexcept override {
    ++destroys;
    PaintWindow::OnDestroy();
  }
  bool OnMouseMove(PixelPoint p, unsigned) override {
    Note("move " + Text(p));
    return handles;
  }
  bool OnMouseDown(PixelPoint p) override {
    Note("down " + Text(p));
    return handles;
  }
  bool OnMouseUp(PixelPoint p) override {
    Note("up " + Text(p));
    return handles;
  }
  bool OnMouseDouble(PixelPoint p) override {
    Note("double " + Text(p));
    return handles;
  }
  bool OnMouseWheel(PixelPoint p, int delta) override {
    Note("wheel " + Text(p) + " " + std::to_string(delta));
    return handles;
  }
  bool OnMultiTouchDown() override {
    Note("touchdown");
    return handles;
  }
  bool OnMultiTouchMove(PixelPoint a, PixelPoint b) override {
    Note("touchmove " + Text(a) + " " + Text(b));
    return handles;
  }
  bool OnMultiTouchUp() override {
    Note("touchup");
    return handles;
  }
  bool OnKeyDown(unsigned key) override {
    Note("keydown " + std::to_string(key));
    return handles;
  }
  bool OnKeyUp(unsigned key) override {
    Note("keyup " + std::to_string(key));
    return handles;
  }
  bool OnCharacter(unsigned ch) override {
    Note("char " + std::to_string(ch));
    return handles;
  }
  void OnCancelMode() noexcept override {
    enabled_at_cancel = IsEnabled();
    captured_at_cancel = HasCapture();
    PaintWindow::OnCancelMode();
  }
};

/** A container that notes its own paints. */
class RecordingContainer : public ContainerWindow {
public:
  unsigned paints = 0;

  void OnPaint(Canvas &canvas) override {
    ++paints;
    ContainerWindow::OnPaint(canvas);
  }
};

/**
 * A top window without a native window (no display needed), with a
 * settable input clock and fake touch devices.
 */
class TestTopWindow : public UI::TopWindow {
public:
  CallLog &log;
  std::chrono::steady_clock::time_point now =
    std::chrono::steady_clock::time_point{} + std::chrono::hours{1};
  /** fingers down per direct touch device */
  std::map<SDL_TouchID, std::vector<SDL_Finger>> fingers;
  PixelPoint mouse{0, 0};
  unsigned top_paints = 0;

  explicit TestTopWindow(CallLog &_log, PixelSize size = {640, 480})
    :log(_log) {
    SetScreen(std::make_unique<UI::Screen>(size));
    Window::Create(nullptr, PixelRect{size});
  }

  ~TestTopWindow() noexcept override {
    Destroy();
  }

  using UI::TopWindow::SetScreen;

  void OnPaint(Canvas &canvas) override {
    ++top_paints;
    UI::TopWindow::OnPaint(canvas);
  }

  bool OnKeyDown(unsigned key) override {
    log.push_back("top keydown " + std::to_string(key));
    return true;
  }

  void Advance(std::chrono::milliseconds ms) {
    now += ms;
  }

protected:
  std::chrono::steady_clock::time_point GetInputTime() const noexcept override {
    return now;
  }

  bool IsDirectTouchDevice(SDL_TouchID id) const noexcept override {
    return fingers.find(id) != fingers.end();
  }

  int GetTouchFingerCount(SDL_TouchID id) const noexcept override {
    auto i = fingers.find(id);
    return i == fingers.end() ? 0 : int(i->second.size());
  }

  const SDL_Finger *GetTouchFinger(SDL_TouchID id,
                                   int index) const noexcept override {
    auto i = fingers.find(id);
    if (i == fingers.end() || index < 0 || index >= int(i->second.size()))
      return nullptr;
    return &i->second[index];
  }

  unsigned CountDirectTouchFingers() const noexcept override {
    unsigned n = 0;
    for (const auto &[id, list] : fingers)
      n += unsigned(list.size());
    return n;
  }

  PixelPoint GetMousePosition() const noexcept override {
    return mouse;
  }
};

/** The event queue with a clock the test moves by hand. */
class FakeClock {
public:
  UI::TimePoint now = UI::TimePoint{} + std::chrono::hours{1};

  EventQueue::ClockFunction Function() {
    return [this]{ return now; };
  }
};

/* synthesised SDL events */

inline SDL_Event
MouseButtonEvent(Uint32 type, int x, int y, Uint32 which = 0)
{
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

inline SDL_Event
MouseDown(int x, int y, Uint32 which = 0)
{
  return MouseButtonEvent(SDL_MOUSEBUTTONDOWN, x, y, which);
}

inline SDL_Event
MouseUp(int x, int y, Uint32 which = 0)
{
  return MouseButtonEvent(SDL_MOUSEBUTTONUP, x, y, which);
}

inline SDL_Event
MouseMotion(int x, int y, Uint32 which = 0)
{
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

inline SDL_Event
KeyEvent(Uint32 type, SDL_Keycode key)
{
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  return e;
}

inline SDL_Event
FingerEvent(Uint32 type, SDL_TouchID touch, SDL_FingerID finger)
{
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = finger;
  return e;
}
