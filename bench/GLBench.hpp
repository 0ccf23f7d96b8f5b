#pragma once

/*
 * What the benchmarks that draw share: a hidden window with the program's
 * GL context, and a main function that runs them again under xvfb-run
 * with Mesa's software renderer when there is no display, so that
 * scripts/bench gives their figures on a machine without a screen.
 */

#include "Toolkit/Canvas/Display.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace GLBench {

/** A hidden window of the given size with the program's GL context. */
class GLSession {
  SDL_Window *window = nullptr;
  SDL_GLContext context = nullptr;

public:
  GLSession(const char *title, int width, int height) {
    SetupSdl();
    window = SDL_CreateWindow(title, 0, 0, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window != nullptr)
      context = CreateGLContext(window);
  }

  ~GLSession() {
    ShutdownGL();
    if (context != nullptr)
      SDL_GL_DeleteContext(context);
    if (window != nullptr)
      SDL_DestroyWindow(window);
    SDL_Quit();
  }

  GLSession(const GLSession &) = delete;
  GLSession &operator=(const GLSession &) = delete;

  bool IsReady() const noexcept { return context != nullptr; }
};

/**
 * Opens the one GL session of this program at its first call (it lasts
 * until exit); false, with the benchmark marked as skipped, when there
 * is no display or no context.
 */
inline bool
StartGL(benchmark::State &state, const char *title, int width, int height)
{
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no X display (xvfb-run not found)");
    return false;
  }
  static GLSession session{title, width, height};
  if (!session.IsReady()) {
    state.SkipWithError("no GL context");
    return false;
  }
  return true;
}

/** Returns only when the program already has a display, or when
    xvfb-run cannot be started (the GL benchmarks then report that they
    were skipped). */
inline void
RunUnderXvfb(int argc, char **argv)
{
  if (std::getenv("DISPLAY") != nullptr ||
      std::getenv("ZEPLOR_BENCH_XVFB") != nullptr)
    return;

  /* the real path: argv[0] may name a wrapper script */
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0)
    return;
  self[n] = 0;

  setenv("ZEPLOR_BENCH_XVFB", "1", 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);

  std::vector<char *> args{const_cast<char *>("xvfb-run"),
                           const_cast<char *>("-a"),
                           const_cast<char *>("-s"),
                           const_cast<char *>("-screen 0 1280x800x24"),
                           self};
  for (int i = 1; i < argc; ++i)
    args.push_back(argv[i]);
  args.push_back(nullptr);

  std::fflush(stdout);
  execvp("xvfb-run", args.data());
}

inline int
Main(int argc, char **argv)
{
  RunUnderXvfb(argc, argv);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace GLBench

