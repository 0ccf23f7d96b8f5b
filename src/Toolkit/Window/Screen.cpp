#include "Screen.hpp"
#include "Toolkit/Canvas/Display.hpp"

namespace UI {

static PixelSize
GetDrawableSize(SDL_Window &window) noexcept
{
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(&window, &width, &height);
  return {unsigned(width > 0 ? width : 0), unsigned(height > 0 ? height : 0)};
}

Screen::Screen(SDL_Window &_window)
  :window(&_window),
   context(CreateGLContext(&_window)),
   physical_size(GetDrawableSize(_window))
{
  Update();
}

Screen::Screen(PixelSize physical) noexcept
  :window(nullptr), physical_size(physical)
{
  Update();
}

Screen::~Screen() noexcept
{
  if (context != nullptr)
    SDL_GL_DeleteContext(context);
}

void
Screen::Update() noexcept
{
  if (context != nullptr) {
    OpenGL::orientation = orientation;
    size = SetupViewport(physical_size);
  } else {
    size = AreAxesSwapped(orientation)
      ? PixelSize{physical_size.height, physical_size.width}
      : physical_size;
  }
}

bool
Screen::Resize(PixelSize new_physical) noexcept
{
  const PixelSize old_size = size;
  physical_size = new_physical;
  Update();
  return size != old_size;
}

PixelSize
Screen::SetOrientation(ScreenOrientation o) noexcept
{
  orientation = o;
  Update();
  return size;
}

void
Screen::Flip() noexcept
{
  if (window != nullptr && context != nullptr)
    SDL_GL_SwapWindow(window);
}

} // namespace UI
