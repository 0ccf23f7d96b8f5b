#pragma once

/*
 * What the JPEG 2000 benchmarks share: the generated terrain raster
 * (4096 × 4096 signed 16-bit heights, compressed losslessly in 256 × 256
 * tiles by OpenJPEG's encoder opj_compress, Debian package
 * libopenjp2-tools, and kept as "zeplor-terrain-4096-s16-t256.jp2" in the
 * temporary folder for later runs) and its copy compressed with the
 * irreversible 9/7 transformation, a helper that runs a tool, and a
 * read-only decoder stream over a file loaded into memory.
 */

#include "Terrain/JPEG2000/Stream.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace J2kBench {

constexpr unsigned SIZE = 4096, TILE = 256;

/** Hills, ridges and valleys with some roughness, -40 m to about 3000 m. */
inline int16_t
Height(unsigned x, unsigned y) noexcept
{
  const double fx = x / double(SIZE), fy = y / double(SIZE);
  double h = 1200 + 900 * std::sin(fx * 7.1 + 0.3) * std::cos(fy * 5.3 - 0.2);
  h += 500 * std::sin((fx + fy) * 23.0) * std::sin(fx * 11.0 - fy * 17.0);
  h += 150 * std::sin(fx * 97.0 + std::sin(fy * 41.0) * 3.0);
  h += double((x * 7919u + y * 104729u) % 17u) - 8.0;
  return int16_t(std::lround(std::max(h, -40.0)));
}

/** Runs a program found on the path; true when it exited with 0.
    @p quiet sends its standard output to /dev/null. */
inline bool
Run(const std::vector<std::string> &args, bool quiet = false)
{
  std::vector<char *> argv;
  for (const auto &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet)
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  pid_t pid;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr,
                                 argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0)
    return false;
  int status;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
    WEXITSTATUS(status) == 0;
}

/** The path of the generated terrain file, made on the first run;
    exits the program when the encoder is missing. */
inline std::string
GenerateInput()
{
  const auto dir = std::filesystem::temp_directory_path();
  const std::string path = (dir / "zeplor-terrain-4096-s16-t256.jp2").string();
  if (std::filesystem::exists(path))
    return path;

  const std::string raw = (dir / "zeplor-terrain-4096-s16.rawl").string();
  {
    std::vector<int16_t> row(SIZE);
    std::ofstream out(raw, std::ios::binary | std::ios::trunc);
    for (unsigned y = 0; y < SIZE; ++y) {
      for (unsigned x = 0; x < SIZE; ++x)
        row[x] = Height(x, y);
      /* little endian, as ".rawl" says */
      out.write(reinterpret_cast<const char *>(row.data()), SIZE * 2);
    }
  }

  const std::string tmp = path + ".tmp.jp2";
  const bool ok = Run({"opj_compress", "-i", raw, "-o", tmp,
                       "-F", "4096,4096,1,16,s", "-t", "256,256",
                       "-threads", "4"}, true);
  std::filesystem::remove(raw);
  if (!ok) {
    fprintf(stderr, "opj_compress failed (is libopenjp2-tools installed?)\n");
    std::exit(1);
  }
  std::filesystem::rename(tmp, path);
  return path;
}

/**
 * The same raster compressed with the irreversible 9/7 transformation
 * ("zeplor-terrain-4096-s16-t256-97.jp2" in the temporary folder, made
 * from OpenJPEG's decode of GenerateInput()'s file on the first run);
 * exits the program when the tools are missing.
 */
inline std::string
GenerateIrreversibleInput()
{
  const auto dir = std::filesystem::temp_directory_path();
  const std::string path = (dir / "zeplor-terrain-4096-s16-t256-97.jp2").string();
  if (std::filesystem::exists(path))
    return path;

  const std::string source = GenerateInput();
  const std::string raw = (dir / "zeplor-terrain-4096-s16-97.rawl").string();
  const std::string tmp = path + ".tmp.jp2";
  const bool ok =
    Run({"opj_decompress", "-i", source, "-o", raw}, true) &&
    Run({"opj_compress", "-i", raw, "-o", tmp, "-F", "4096,4096,1,16,s",
         "-I", "-t", "256,256", "-threads", "4"}, true);
  std::filesystem::remove(raw);
  if (!ok) {
    fprintf(stderr, "opj_decompress or opj_compress failed (is libopenjp2-tools installed?)\n");
    std::exit(1);
  }
  std::filesystem::rename(tmp, path);
  return path;
}

/* a read-only decoder stream over the loaded file, buffered as the map
   file's stream is */
struct Span {
  const uint8_t *data;
  long size, position;
};

inline int
SpanRead(void *object, char *buffer, int count)
{
  auto &s = *static_cast<Span *>(object);
  const long n = std::min<long>(count, s.size - s.position);
  std::memcpy(buffer, s.data + s.position, n);
  s.position += n;
  return int(n);
}

inline int
SpanWrite(void *, const char *, int)
{
  return -1;
}

inline long
SpanSeek(void *object, long offset, int origin)
{
  auto &s = *static_cast<Span *>(object);
  const long base = origin == 0 ? 0 : origin == 1 ? s.position : s.size;
  if (base + offset < 0)
    return -1;
  s.position = base + offset;
  return s.position;
}

inline int
SpanClose(void *)
{
  return 0;
}

inline constexpr J2kStreamOps span_ops{SpanRead, SpanWrite, SpanSeek, SpanClose};

} // namespace J2kBench
