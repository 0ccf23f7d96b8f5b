#pragma once

/*
 * The main function of the benchmarks that draw: without a display they
 * run again under xvfb-run with Mesa's software renderer, so that
 * scripts/bench gives their figures on a machine without a screen.
 */

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace BenchXvfb {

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

} // namespace BenchXvfb

