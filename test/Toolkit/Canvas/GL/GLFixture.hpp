#pragma once

#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Canvas/GLCapabilities.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/Shaders.hpp"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

/** GL reports no error since the last check. */
#define EXPECT_NO_GL_ERROR() EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR))

struct RGB {
  int r, g, b;

  bool operator==(const RGB &) const = default;

  /** Each channel within @p tolerance. */
  bool Near(RGB o, int tolerance = 2) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
      std::abs(b - o.b) <= tolerance;
  }

  friend std::ostream &operator<<(std::ostream &os, RGB c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
  }
};

inline constexpr RGB kBlack{0, 0, 0}, kWhite{255, 255, 255},
  kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

/** A pixel of the bound frame buffer in GL's coordinates (y up). */
inline RGB
ReadGLPixel(int x, int y)
{
  uint8_t p[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

/**
 * A pixel of a canvas of @p height drawn with the Default orientation
 * into the bound frame buffer (canvas y down).
 */
inline RGB
ReadCanvasPixel(int x, int y, unsigned height)
{
  return ReadGLPixel(x, int(height) - 1 - y);
}

/** An off-screen buffer of @p size, cleared white and active while it exists. */
class Surface {
  BufferCanvas buffer;

public:
  explicit Surface(PixelSize size) noexcept :buffer(size, GL_RGBA) {
    buffer.Begin();
    buffer.Clear(COLOR_WHITE);
  }

  ~Surface() noexcept {
    buffer.End();
  }

  Canvas &GetCanvas() noexcept { return buffer; }

  RGB operator()(int x, int y) const {
    return ReadCanvasPixel(x, y, buffer.GetHeight());
  }

  /** One row as text: '#' where the pixel is near @p colour, '.' elsewhere. */
  std::string Row(int y, RGB colour) const {
    std::string s;
    for (unsigned x = 0; x < buffer.GetWidth(); ++x)
      s += (*this)(int(x), y).Near(colour) ? '#' : '.';
    return s;
  }
};

/**
 * A hidden SDL window with the program's GL context, probed and with all
 * shader programs, for the lifetime of one test.
 */
class GLFixture : public ::testing::Test {
protected:
  PixelSize window_size{320, 240};
  SDL_Window *window = nullptr;
  SDL_GLContext context = nullptr;

  void SetUp() override {
    SetupSdl();
    window = SDL_CreateWindow("test", 0, 0, int(window_size.width),
                              int(window_size.height),
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    context = CreateGLContext(window);
    /* other tests may have changed the process-wide state */
    SetScreenOrientation(ScreenOrientation::DEFAULT);
    OpenGL::translate = {0, 0};
    UploadTranslate();
    EXPECT_NO_GL_ERROR();
  }

  void TearDown() override {
    ShutdownGL();
    if (context != nullptr)
      SDL_GL_DeleteContext(context);
    if (window != nullptr)
      SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

/** The same with a window of 800 × 480 pixels. */
class GLFixture800 : public GLFixture {
protected:
  GLFixture800() noexcept {
    window_size = {800, 480};
  }
};
