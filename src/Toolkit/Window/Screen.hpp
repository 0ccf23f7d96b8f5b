#pragma once

#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <SDL_video.h>

namespace UI {

/**
 * What the top window draws on: the native window's GL context, the
 * drawable's size and the display orientation.  A screen made without a
 * native window keeps the sizes only (no GL).
 */
class Screen {
  SDL_Window *const window;
  SDL_GLContext context = nullptr;

  /** the drawable, in pixels */
  PixelSize physical_size;
  ScreenOrientation orientation = ScreenOrientation::DEFAULT;

  /** the logical screen (the drawable after rotation) */
  PixelSize size;

public:
  /**
   * Creates the GL context for @p window (CreateGLContext() with its
   * errors) and takes the drawable's size.
   */
  explicit Screen(SDL_Window &window);

  /** Sizes only, without a native window. */
  explicit Screen(PixelSize physical) noexcept;

  ~Screen() noexcept;

  Screen(const Screen &) = delete;
  Screen &operator=(const Screen &) = delete;

  bool HasGL() const noexcept {
    return context != nullptr;
  }

  PixelSize GetPhysicalSize() const noexcept {
    return physical_size;
  }

  /** The logical size, after rotation. */
  PixelSize GetSize() const noexcept {
    return size;
  }

  ScreenOrientation GetOrientation() const noexcept {
    return orientation;
  }

  /**
   * A new drawable size; sets the viewport up again.  Returns whether
   * the logical size changed.
   */
  bool Resize(PixelSize new_physical) noexcept;

  /** Rotates the logical screen; returns its new size. */
  PixelSize SetOrientation(ScreenOrientation o) noexcept;

  /** Presents the frame drawn since the last one. */
  void Flip() noexcept;

private:
  void Update() noexcept;
};

} // namespace UI
