#pragma once

#include "PixelTypes.hpp"
#include "Toolkit/Window/EventQueue.hpp"

#include <SDL.h>

#include <optional>

/**
 * Brings SDL up for the program: its hints, audio and video, and the
 * attributes of the OpenGL ES 2.0 context to come (double buffering, a
 * stencil buffer).  Throws "SDL_Init() has failed: {}".
 */
void
SetupSdl();

/**
 * Creates the GL context for @p window, logs what SDL delivered, probes
 * the driver, compiles the shader programs and sets the viewport up for
 * the drawable.  Throws "SDL_GL_CreateContext({}) has failed: {}" or the
 * error of a required shader program.
 */
SDL_GLContext
CreateGLContext(SDL_Window *window);

/** Releases the shader programs (and what else holds GL objects). */
void
ShutdownGL() noexcept;

namespace UI {

/**
 * The display: SDL with its hints and the UI event queue, for the
 * lifetime of the object.  The GL context is created later, for the top
 * window.
 */
class Display {
  /* made before any window and gone before SDL quits */
  std::optional<EventQueue> event_queue;

  PixelSize forced_dpi{0, 0};
  int touch_screen = -1;

public:
  Display();
  ~Display() noexcept;

  Display(const Display &) = delete;
  Display &operator=(const Display &) = delete;

  /** A DPI given on the command line; wins over everything else. */
  void ForceDPI(unsigned x, unsigned y) noexcept {
    forced_dpi = {x, y};
  }

  /**
   * Horizontal and vertical DPI: the forced value, else @p custom when
   * both axes are set, else the system's (96 when it reports none, as on
   * a virtual X server).
   */
  PixelSize GetDPI(PixelSize custom = {0, 0}) const noexcept;

  /** Overrides the detection (command line). */
  void SetTouchScreen(bool value) noexcept {
    touch_screen = value;
  }

  /** As set, else whether SDL knows a touch device. */
  bool IsTouchScreen() const noexcept;
};

} // namespace UI

/** The DPI choice of UI::Display::GetDPI() for given values (0 = unset). */
[[gnu::const]] PixelSize
ChooseDPI(PixelSize forced, PixelSize custom, PixelSize system) noexcept;
