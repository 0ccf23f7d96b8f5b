#include "TopWindow.hpp"
#include "EventQueue.hpp"
#include "FramePresented.hpp"
#include "UTF8Decoder.hpp"
#include "Toolkit/Canvas/Canvas.hpp"

#include <SDL_mouse.h>
#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace UI {

/** A second press within this time and distance is a double click. */
static constexpr std::chrono::milliseconds DOUBLE_CLICK_TIME{500};
static constexpr unsigned DOUBLE_CLICK_DISTANCE = 50;

static constexpr unsigned
ManhattanDistance(PixelPoint a, PixelPoint b) noexcept
{
  return unsigned(std::abs(a.x - b.x)) + unsigned(std::abs(a.y - b.y));
}

TopWindow::~TopWindow() noexcept
{
  /* the children first, while their GL objects can still be freed */
  Destroy();

  screen.reset();

  if (native != nullptr)
    SDL_DestroyWindow(native);
}

void
TopWindow::CreateNative(const char *title, PixelSize size,
                        const TopWindowStyle &style)
{
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (style.full_screen)
    flags |= SDL_WINDOW_FULLSCREEN;
  if (style.resizable)
    flags |= SDL_WINDOW_RESIZABLE;

  const int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
  SDL_Window *w = SDL_CreateWindow(title, x, y, int(size.width),
                                   int(size.height), flags);
  if (w == nullptr)
    throw std::runtime_error(fmt::format("SDL_CreateWindow('{}', {}, {}, {}, {}, {:#x}) has failed: {}",
                                         title, x, y, size.width, size.height,
                                         flags, SDL_GetError()));

  if (style.resizable) {
    if (size.width < size.height)
      SDL_SetWindowMinimumSize(w, 240, 320);
    else
      SDL_SetWindowMinimumSize(w, 320, 240);
  }

  if (native != nullptr)
    SDL_DestroyWindow(native);
  native = w;
}

void
TopWindow::Create(const char *title, PixelSize size,
                  const TopWindowStyle &style)
{
  invalidated = true;

  CreateNative(title, size, style);

  try {
    /* the old context goes before the new one is made current */
    screen.reset();
    screen = std::make_unique<Screen>(*native);
  } catch (...) {
    SDL_DestroyWindow(native);
    native = nullptr;
    throw;
  }

  const PixelSize screen_size = screen->SetOrientation(style.orientation);
  Window::Create(nullptr, PixelRect{screen_size}, style);
}

void
TopWindow::SetScreen(std::unique_ptr<Screen> new_screen) noexcept
{
  screen = std::move(new_screen);
}

void
TopWindow::SetDisplayOrientation(ScreenOrientation o)
{
  if (screen == nullptr)
    return;

  const PixelSize old_screen_size = screen->GetSize();
  const PixelSize new_size = screen->SetOrientation(o);

  const PixelSize physical = screen->GetPhysicalSize();
  const bool known = physical.width > 0 && physical.height > 0;

  if ((!known || new_size == old_screen_size) && new_size == GetSize())
    /* a turn by 180°: the size stays, the picture does not */
    ++orientation_count;

  if (known)
    Resize(new_size);
}

void
TopWindow::Invalidate() noexcept
{
  if (!invalidated)
    invalidated_since = EventQueue::CurrentTime();
  invalidated = true;
}

void
TopWindow::OnResize(PixelSize)
{
}

bool
TopWindow::OnClose()
{
  Destroy();
  return true;
}

void
TopWindow::RefreshIfInvalidated()
{
  if (!invalidated)
    return;

  invalidated = false;
  Expose();
}

void
TopWindow::RefreshPaced() noexcept
{
  if (!invalidated)
    return;

  const UI::TimePoint now = EventQueue::CurrentTime();
  const UI::TimePoint due = std::max(invalidated_since + PACED_GATHER,
                                     last_expose + PACED_PERIOD);
  if (now >= due) {
    RefreshIfInvalidated();
    return;
  }

  paced_paint.SchedulePreserve(due - now);
}

void
TopWindow::Expose()
{
  if (screen == nullptr)
    return;

  last_expose = EventQueue::CurrentTime();
  const auto begin = std::chrono::steady_clock::now();
  Canvas canvas(screen->GetSize());
  OnPaint(canvas);
  screen->Flip();
  frame_presented(begin, std::chrono::steady_clock::now());
}

PixelPoint
TopWindow::ToPixels(float x, float y) const noexcept
{
  int px = int(x * scale_x), py = int(y * scale_y);

  if (screen == nullptr)
    return {px, py};

  /* the rotation of the drawable's pixels into the logical screen */
  const PixelSize s = screen->GetPhysicalSize();
  if (s.width == 0 || s.height == 0)
    return {px, py};

  const int w = int(s.width), h = int(s.height);
  switch (screen->GetOrientation()) {
  case ScreenOrientation::PORTRAIT:
    return {h - py, px};

  case ScreenOrientation::REVERSE_PORTRAIT:
    return {py, w - px};

  case ScreenOrientation::REVERSE_LANDSCAPE:
    return {w - px, h - py};

  default:
    return {px, py};
  }
}

Window &
TopWindow::GetFocusedTarget() noexcept
{
  Window *w = GetFocusedWindow();
  return w != nullptr ? *w : *this;
}

void
TopWindow::ApplyDoubleClickCancel(PixelPoint p) noexcept
{
  if (last_press_time != std::chrono::steady_clock::time_point{} &&
      ManhattanDistance(p, last_press_point) > DOUBLE_CLICK_DISTANCE)
    last_press_time = {};
}

bool
TopWindow::FlushDeferredMouseUp()
{
  if (!deferred_release)
    return false;

  deferred_release = false;
  ApplyDoubleClickCancel(deferred_release_point);
  return OnMouseUp(deferred_release_point);
}

void
TopWindow::OnScreenResized(PixelSize physical)
{
  if (screen == nullptr)
    return;

  if (screen->Resize(physical))
    Resize(screen->GetSize());
}

bool
TopWindow::OnWindowEvent(const SDL_WindowEvent &event)
{
  switch (event.event) {
  case SDL_WINDOWEVENT_SHOWN:
  case SDL_WINDOWEVENT_MOVED:
  case SDL_WINDOWEVENT_MAXIMIZED:
  case SDL_WINDOWEVENT_RESTORED: {
    SDL_Window *w = SDL_GetWindowFromID(event.windowID);
    if (w == nullptr)
      return true;

    int width = -1, height = -1;
    SDL_GetWindowSize(w, &width, &height);
    if (width >= 0 && height >= 0) {
      int drawable_width = 0, drawable_height = 0;
      SDL_GL_GetDrawableSize(w, &drawable_width, &drawable_height);
      if (width > 0 && height > 0 && drawable_width > 0 &&
          drawable_height > 0) {
        scale_x = float(drawable_width) / float(width);
        scale_y = float(drawable_height) / float(height);
      }

      OnScreenResized({unsigned(drawable_width > 0 ? drawable_width : 0),
                       unsigned(drawable_height > 0 ? drawable_height : 0)});
    }

    RefreshIfInvalidated();
    return true;
  }

  case SDL_WINDOWEVENT_EXPOSED:
    invalidated = false;
    Expose();
    return true;

  case SDL_WINDOWEVENT_RESIZED: {
    const int width = int(float(event.data1) * scale_x);
    const int height = int(float(event.data2) * scale_y);
    OnScreenResized({unsigned(width > 0 ? width : 0),
                     unsigned(height > 0 ? height : 0)});
    RefreshIfInvalidated();
    return true;
  }

  default:
    return false;
  }
}

bool
TopWindow::OnTextInput(const char *text, std::size_t max_length)
{
  Window &target = GetFocusedTarget();
  if (!target.IsEnabled())
    return false;

  std::string_view s(text, strnlen(text, max_length));
  if (s.empty())
    return false;

  bool handled = false;
  while (const auto ch = NextUTF8Character(s))
    handled = target.OnCharacter(unsigned(*ch)) || handled;

  return handled;
}

bool
TopWindow::OnMouseButtonDown(const SDL_MouseButtonEvent &event)
{
  FlushDeferredMouseUp();

  const PixelPoint p = ToPixels(float(event.x), float(event.y));
  const auto now = GetInputTime();

  const bool is_double =
    last_press_time != std::chrono::steady_clock::time_point{} &&
    last_press_time + DOUBLE_CLICK_TIME > now &&
    ManhattanDistance(p, last_press_point) <= DOUBLE_CLICK_DISTANCE;

  last_press_time = now;
  last_press_point = p;

  return is_double ? OnMouseDouble(p) : OnMouseDown(p);
}

bool
TopWindow::OnMouseButtonUp(const SDL_MouseButtonEvent &event)
{
  const PixelPoint p = ToPixels(float(event.x), float(event.y));

  if (event.which == SDL_TOUCH_MOUSEID && gesture_seen) {
    if (CountDirectTouchFingers() > 0) {
      /* the gesture is still running: deliver when the last finger
         lifts (or at the next press) */
      deferred_release = true;
      deferred_release_point = p;
      return true;
    }

    gesture_seen = false;
  }

  ApplyDoubleClickCancel(p);
  return OnMouseUp(p);
}

bool
TopWindow::OnFingerEvent(const SDL_TouchFingerEvent &event)
{
  if (!IsDirectTouchDevice(event.touchId))
    return false;

  int n = GetTouchFingerCount(event.touchId);

  if (event.type == SDL_FINGERUP) {
    /* SDL still lists the lifted finger */
    for (int i = 0; i < n; ++i) {
      const SDL_Finger *f = GetTouchFinger(event.touchId, i);
      if (f != nullptr && f->id == event.fingerId) {
        --n;
        break;
      }
    }
  }

  if (n < 1) {
    finger_count = 0;
    n = 0;
  } else {
    finger_count = unsigned(n);
    if (n > 1)
      gesture_seen = true;
  }

  if (n <= 1 && event.type == SDL_FINGERDOWN) {
    gesture_seen = false;
    multi_touch_active = false;
  }

  if (event.type == SDL_FINGERUP) {
    bool result = false;
    if (n == 1 && multi_touch_active) {
      result = OnMultiTouchUp();
      multi_touch_active = false;
    }

    if (finger_count != 0)
      return result;

    gesture_seen = false;
    multi_touch_active = false;
    return FlushDeferredMouseUp() || result;
  }

  if (n <= 1) {
    multi_touch_active = false;
    return false;
  }

  if (!multi_touch_active) {
    if (event.type != SDL_FINGERDOWN || n != 2)
      return false;

    const SDL_Finger *f0 = GetTouchFinger(event.touchId, 0);
    const SDL_Finger *f1 = GetTouchFinger(event.touchId, 1);
    if (f0 == nullptr || f1 == nullptr) {
      gesture_seen = false;
      return false;
    }

    const SDL_FingerID id0 = f0->id, id1 = f1->id;
    if (!OnMultiTouchDown()) {
      gesture_seen = false;
      return false;
    }

    finger_ids[0] = id0;
    finger_ids[1] = id1;
    multi_touch_active = true;
  }

  const SDL_Finger *found[2] = {nullptr, nullptr};
  const int count = GetTouchFingerCount(event.touchId);
  for (int i = 0; i < count; ++i) {
    const SDL_Finger *f = GetTouchFinger(event.touchId, i);
    if (f == nullptr)
      continue;
    if (f->id == finger_ids[0])
      found[0] = f;
    else if (f->id == finger_ids[1])
      found[1] = f;
  }

  if (found[0] == nullptr || found[1] == nullptr)
    return false;

  const PixelSize window_size = GetWindowCoordinateSize();
  const auto convert = [&](const SDL_Finger &f){
    return ToPixels(f.x * float(window_size.width),
                    f.y * float(window_size.height));
  };

  return OnMultiTouchMove(convert(*found[0]), convert(*found[1]));
}

/* A PC keyboard's Menu key comes from X11 as SDLK_APPLICATION; the
   windows and the input events know it as SDLK_MENU. */
static unsigned
TranslateKeyCode(SDL_Keycode sym) noexcept
{
  return unsigned(sym == SDLK_APPLICATION ? SDLK_MENU : sym);
}

bool
TopWindow::OnEvent(const SDL_Event &event)
{
  switch (event.type) {
  case SDL_QUIT:
    return OnClose();

  case SDL_WINDOWEVENT:
    return OnWindowEvent(event.window);

  case SDL_KEYDOWN: {
    Window &target = GetFocusedTarget();
    return target.IsEnabled() &&
      target.OnKeyDown(TranslateKeyCode(event.key.keysym.sym));
  }

  case SDL_KEYUP: {
    Window &target = GetFocusedTarget();
    return target.IsEnabled() &&
      target.OnKeyUp(TranslateKeyCode(event.key.keysym.sym));
  }

  case SDL_TEXTINPUT:
    return OnTextInput(event.text.text, sizeof(event.text.text));

  case SDL_MOUSEMOTION:
    if (event.motion.which == SDL_TOUCH_MOUSEID && finger_count > 1)
      /* emulated from a finger of a running gesture */
      return true;

    return OnMouseMove(ToPixels(float(event.motion.x),
                                float(event.motion.y)), 0);

  case SDL_MOUSEBUTTONDOWN:
    return OnMouseButtonDown(event.button);

  case SDL_MOUSEBUTTONUP:
    return OnMouseButtonUp(event.button);

  case SDL_MOUSEWHEEL: {
    const PixelPoint m = GetMousePosition();
    const PixelPoint p{int(float(m.x) * scale_x), int(float(m.y) * scale_y)};
    return OnMouseWheel(p, event.wheel.y);
  }

  case SDL_FINGERDOWN:
  case SDL_FINGERUP:
  case SDL_FINGERMOTION:
    return OnFingerEvent(event.tfinger);

  default:
    return false;
  }
}

/* SDL's input state */

std::chrono::steady_clock::time_point
TopWindow::GetInputTime() const noexcept
{
  return std::chrono::steady_clock::now();
}

bool
TopWindow::IsDirectTouchDevice(SDL_TouchID id) const noexcept
{
  return SDL_GetTouchDeviceType(id) == SDL_TOUCH_DEVICE_DIRECT;
}

int
TopWindow::GetTouchFingerCount(SDL_TouchID id) const noexcept
{
  return SDL_GetNumTouchFingers(id);
}

const SDL_Finger *
TopWindow::GetTouchFinger(SDL_TouchID id, int index) const noexcept
{
  return SDL_GetTouchFinger(id, index);
}

unsigned
TopWindow::CountDirectTouchFingers() const noexcept
{
  unsigned total = 0;
  const int devices = SDL_GetNumTouchDevices();
  for (int i = 0; i < devices; ++i) {
    const SDL_TouchID id = SDL_GetTouchDevice(i);
    if (SDL_GetTouchDeviceType(id) != SDL_TOUCH_DEVICE_DIRECT)
      continue;

    const int n = SDL_GetNumTouchFingers(id);
    if (n > 0)
      total += unsigned(n);
  }

  return total;
}

PixelSize
TopWindow::GetWindowCoordinateSize() const noexcept
{
  if (native != nullptr) {
    int width = 0, height = 0;
    SDL_GetWindowSize(native, &width, &height);
    return {unsigned(width > 0 ? width : 0), unsigned(height > 0 ? height : 0)};
  }

  if (screen != nullptr) {
    const PixelSize p = screen->GetPhysicalSize();
    return {unsigned(float(p.width) / scale_x),
            unsigned(float(p.height) / scale_y)};
  }

  return {0, 0};
}

PixelPoint
TopWindow::GetMousePosition() const noexcept
{
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  return {x, y};
}

} // namespace UI
