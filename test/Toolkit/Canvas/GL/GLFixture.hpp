#pragma once

#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Canvas/Shaders.hpp"

#include <gtest/gtest.h>

class GLFixture : public ::testing::Test {
protected:
  SDL_Window *window = nullptr;
  SDL_GLContext context = nullptr;

  void SetUp() override {
    SetupSdl();
    window = SDL_CreateWindow("test", 0, 0, 320, 240,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    context = CreateGLContext(window);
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
