#pragma once

#include "ContainerWindow.hpp"
#include "Screen.hpp"
#include "Timer.hpp"
#include "Toolkit/Canvas/GLState.hpp"

#include <SDL_events.h>
#include <SDL_touch.h>
#include <SDL_video.h>

#include <chrono>
#include <cstdint>
#include <memory>

struct TopWindowStyle : WindowStyle {
  bool full_screen = false;
  bool resizable = false;
  ScreenOrientation orientation = ScreenOrientation::DEFAULT;

  constexpr TopWindowStyle() noexcept = default;
  constexpr TopWindowStyle(const WindowStyle &other) noexcept
    :WindowStyle(other) {}

  constexpr void FullScreen() noexcept { full_screen = true; }
  constexpr void Resizable() noexcept { resizable = true; }
};

namespace UI {

/**
 * The root of the window tree and the one window with a native (SDL)
 * window.  It turns SDL events into calls of the window operations,
 * synthesises double clicks and two-finger gestures, and repaints the
 * whole tree when something in it was invalidated.  UI thread only.
 */
class TopWindow : public ContainerWindow {
  SDL_Window *native = nullptr;
  std::unique_ptr<Screen> screen;

  bool invalidated = false;

  /** when the pending invalidation began, and the last paint began
      (the event queue's clock) */
  UI::TimePoint invalidated_since{}, last_expose{};

  /** the paint that RefreshPaced() put off */
  UI::Timer paced_paint{[this]{ RefreshIfInvalidated(); }};

  /** display orientation changes that kept the window size */
  uint32_t orientation_count = 0;

  /** the last press, a double-click candidate; the epoch = none */
  std::chrono::steady_clock::time_point last_press_time{};
  PixelPoint last_press_point;

  unsigned finger_count = 0;
  /** more than one finger was down since the first one went down */
  bool gesture_seen = false;
  /** a two-finger gesture is running */
  bool multi_touch_active = false;
  SDL_FingerID finger_ids[2]{};

  /** a mouse release held back while fingers are down */
  bool deferred_release = false;
  PixelPoint deferred_release_point;

  /** drawable pixels per window coordinate */
  float scale_x = 1, scale_y = 1;

public:
  TopWindow() noexcept = default;
  ~TopWindow() noexcept override;

  /**
   * Opens the native window with its GL context and creates the root
   * window over the whole screen in the style's orientation.  Throws the
   * errors of CreateNative() and of the GL context; nothing is kept then.
   */
  void Create(const char *title, PixelSize size,
              const TopWindowStyle &style = TopWindowStyle());

  SDL_Window *GetNativeWindow() const noexcept {
    return native;
  }

  /** The screen; null before Create(). */
  Screen *GetScreen() const noexcept {
    return screen.get();
  }

  bool IsInvalidated() const noexcept {
    return invalidated;
  }

  uint32_t GetOrientationCount() const noexcept {
    return orientation_count;
  }

  /** Drawable pixels per window coordinate (taken when shown). */
  void SetScale(float x, float y) noexcept {
    scale_x = x;
    scale_y = y;
  }

  /**
   * Rotates the screen and resizes the tree to match; a rotation that
   * keeps the size counts as an orientation change.
   */
  void SetDisplayOrientation(ScreenOrientation o);

  /** Translates one SDL event; true when it was handled. */
  bool OnEvent(const SDL_Event &event);

  /** Repaints if anything was invalidated. */
  void RefreshIfInvalidated();

  /**
   * While nobody works the screen, new data change it many times a
   * second (a fix, its calculation, InfoBoxes and gauges, each a
   * repaint of the whole screen).  Repaints once they had
   * PACED_GATHER to come together and PACED_PERIOD after the last
   * paint; until then a timer waits.
   */
  void RefreshPaced() noexcept;

  /** Whether repaints for new data are paced now (the moving map
      without a dialog); not while a dialog or a page is worked. */
  virtual bool IsPacedWhenIdle() const noexcept {
    return false;
  }

  static constexpr std::chrono::milliseconds PACED_GATHER{100};
  static constexpr std::chrono::milliseconds PACED_PERIOD{250};

  /** Paints the whole tree and presents it. */
  void Expose();

  /** Delivers a held-back release; false without one. */
  bool FlushDeferredMouseUp();

  /** Cancels captures down the tree (modal loops). */
  void CancelMode() noexcept {
    OnCancelMode();
  }

  /** SDL window coordinates to screen pixels in the orientation. */
  [[gnu::pure]] PixelPoint ToPixels(float x, float y) const noexcept;

  /** A close request; by default destroys the window. */
  virtual bool OnClose();

  /** Only marks the window; Expose() paints. */
  void Invalidate() noexcept override;

  void OnResize(PixelSize new_size) override;

protected:
  /**
   * SDL_CreateWindow() with OpenGL and high-DPI support at an undefined
   * position; a resizable window gets the smallest screen as its minimum.
   * Throws "SDL_CreateWindow('{}', {}, {}, {}, {}, {:#x}) has failed: {}".
   */
  void CreateNative(const char *title, PixelSize size,
                    const TopWindowStyle &style);

  /** Replaces the screen (and with it the GL context). */
  void SetScreen(std::unique_ptr<Screen> new_screen) noexcept;

  /* SDL's input state, overridable for tests */

  virtual std::chrono::steady_clock::time_point GetInputTime() const noexcept;
  virtual bool IsDirectTouchDevice(SDL_TouchID id) const noexcept;
  virtual int GetTouchFingerCount(SDL_TouchID id) const noexcept;
  /** Null when there is no such finger. */
  virtual const SDL_Finger *GetTouchFinger(SDL_TouchID id,
                                           int index) const noexcept;
  /** Fingers down on all direct touch devices. */
  virtual unsigned CountDirectTouchFingers() const noexcept;
  /** The native window's size in window coordinates. */
  virtual PixelSize GetWindowCoordinateSize() const noexcept;
  /** The mouse position in window coordinates. */
  virtual PixelPoint GetMousePosition() const noexcept;

private:

  /** Forgets the press when a release lands far from it. */
  void ApplyDoubleClickCancel(PixelPoint p) noexcept;

  bool OnWindowEvent(const SDL_WindowEvent &event);
  void OnScreenResized(PixelSize physical);
  bool OnTextInput(const char *text, std::size_t max_length);
  bool OnMouseButtonDown(const SDL_MouseButtonEvent &event);
  bool OnMouseButtonUp(const SDL_MouseButtonEvent &event);
  bool OnFingerEvent(const SDL_TouchFingerEvent &event);

  /** The focused window, or this one. */
  Window &GetFocusedTarget() noexcept;
};

} // namespace UI
