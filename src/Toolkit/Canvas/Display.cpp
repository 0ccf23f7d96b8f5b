#include "Display.hpp"
#include "GLCapabilities.hpp"
#include "GLState.hpp"
#include "Shaders.hpp"
#include "Toolkit/Text/FontFiles.hpp"
#include "Toolkit/Text/TextCache.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/Exception.hpp"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>
#include <string>

/* what the pilot can do about it, before SDL's own words */
static constexpr const char *NO_DISPLAY_FORMAT =
  "No display: set DISPLAY or run under a desktop. SDL_Init() has failed: {}";

void
SetupSdl()
{
  SDL_SetHint("SDL_WINDOWS_DPI_AWARENESS", "permonitorv2");

  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    throw FmtRuntimeError(NO_DISPLAY_FORMAT, SDL_GetError());

  /* SDL falls back to a driver without a screen when no display opens;
     only a pilot who asked for one gets it */
  const char *const driver = SDL_GetCurrentVideoDriver();
  const char *const requested = SDL_getenv("SDL_VIDEODRIVER");
  const bool screenless = driver == nullptr ||
    SDL_strcasecmp(driver, "offscreen") == 0 ||
    SDL_strcasecmp(driver, "dummy") == 0;
  if ((screenless && (requested == nullptr || driver == nullptr ||
                      SDL_strcasecmp(requested, driver) != 0)) ||
      SDL_GetNumVideoDisplays() < 1) {
    const std::string error = SDL_GetError();
    SDL_Quit();
    throw FmtRuntimeError(NO_DISPLAY_FORMAT,
                          error.empty() ? "no display" : "no display (" + error + ")");
  }

  /* without a sound card the program runs on, silent: the player logs
     why it cannot open a device */
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    LogFormat("SDL audio not available: {}", SDL_GetError());

  /* no "SDL_OPENGL_ES_DRIVER": on X11 the ES context then comes from GLX
     where GLX offers one, else from EGL; with Mesa's software renderer a
     GLX buffer swap takes 40 % less time */
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_SetHint("SDL_IOS_IDLE_TIMER_DISABLED", "1");
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
}

SDL_GLContext
CreateGLContext(SDL_Window *window)
{
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr)
    throw std::runtime_error(fmt::format("SDL_GL_CreateContext({}) has failed: {}",
                                         fmt::ptr(window), SDL_GetError()));

  int r = 0, g = 0, b = 0, a = 0, depth = 0, stencil = 0;
  SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r);
  SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g);
  SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b);
  SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &a);
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
  SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
  LogFormat("SDL_GL config: RGB={}/{}/{} alpha={} depth={} stencil={}",
            r, g, b, a, depth, stencil);

  try {
    ProbeGLCapabilities();
  } catch (...) {
    SDL_GL_DeleteContext(context);
    throw;
  }

  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  SetupViewport({unsigned(std::max(width, 0)), unsigned(std::max(height, 0))});

  return context;
}

void
ShutdownGL() noexcept
{
  TextCache::Flush();
  DeleteShaderPrograms();
}

PixelSize
ChooseDPI(PixelSize forced, PixelSize custom, PixelSize system) noexcept
{
  if (forced.width > 0 && forced.height > 0)
    return forced;
  if (custom.width > 0 && custom.height > 0)
    return custom;
  return {system.width > 0 ? system.width : 96u,
          system.height > 0 ? system.height : 96u};
}

namespace UI {

Display::Display()
{
  SetupSdl();

  try {
    event_queue.emplace();
    InitialiseFonts();
  } catch (...) {
    event_queue.reset();
    SDL_Quit();
    throw;
  }
}

Display::~Display() noexcept
{
  event_queue.reset();
  ShutdownGL();
  SDL_Quit();
}

PixelSize
Display::GetDPI(PixelSize custom) const noexcept
{
  PixelSize system{0, 0};
  float diagonal, horizontal, vertical;
  if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) == 0 &&
      std::isfinite(horizontal) && std::isfinite(vertical) &&
      horizontal >= 1 && vertical >= 1 &&
      horizontal < 10000 && vertical < 10000)
    system = {unsigned(std::lround(horizontal)),
              unsigned(std::lround(vertical))};

  return ChooseDPI(forced_dpi, custom, system);
}

bool
Display::IsTouchScreen() const noexcept
{
  if (touch_screen >= 0)
    return touch_screen != 0;
  return SDL_GetNumTouchDevices() > 0;
}

} // namespace UI
