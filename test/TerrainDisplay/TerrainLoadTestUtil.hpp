#pragma once

#include "Terrain/FakeCodeStream.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Terrain/TerrainTileLoader.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace TerrainLoadTest {

inline int
Bumpy(unsigned x, unsigned y)
{
  return int((x * 13 + y * y) % 5000) - 100;
}

using TestUtil::LogWatch;

/** Polls @p condition every millisecond for up to @p limit. */
inline bool
WaitFor(const std::function<bool()> &condition,
        std::chrono::milliseconds limit = std::chrono::seconds{20})
{
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds{1});
  }
  return true;
}

/**
 * A decoding step over a fake code stream (64-pixel tiles unless told
 * otherwise); counts its
 * runs and may run a hook first (on the decoding thread).
 */
struct CountingDecoder {
  FakeCodeStream stream;
  std::atomic<unsigned> runs{0};
  std::function<void(TerrainTileLoader &)> before;

  explicit CountingDecoder(unsigned width, unsigned height,
                           std::string comment = "Zeplor 5 10 45 47",
                           unsigned tile_size = 64)
    :stream(width, height, tile_size, tile_size, Bumpy, std::move(comment)) {}

  RasterTerrain::TileDecoder Get() {
    return [this](TerrainTileLoader &loader) {
      ++runs;
      if (before)
        before(loader);
      if (!stream.Decode(loader))
        throw std::runtime_error("jpc_dec_decode() failed");
      loader.CheckError();
    };
  }
};

} // namespace TerrainLoadTest
