#pragma once

#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Job/AsyncJobRunner.hpp"
#include "Foundation/OS/Path.hpp"

#include <memory>

namespace UI { class Notify; }

/**
 * Loads the terrain of a map file in the background (OpenTerrain() on a
 * job thread) and notifies the UI thread when it is done.  One load per
 * object: a new load destroys the running one, whose result or error is
 * then discarded.  UI thread.
 */
class AsyncTerrainOverviewLoader final {
  class LoaderJob;

  AsyncJobRunner runner;

  /** the map file of the running load, for the pilot's error message */
  AllocatedPath map_path;

public:
  AsyncTerrainOverviewLoader() noexcept;

  /** Cancels a running load, waits for its thread and discards its
      result or error. */
  ~AsyncTerrainOverviewLoader() noexcept;

  AsyncTerrainOverviewLoader(const AsyncTerrainOverviewLoader &) = delete;
  AsyncTerrainOverviewLoader &operator=(const AsyncTerrainOverviewLoader &) = delete;

  /**
   * Starts the load.  @p env (progress and cancel) and @p notify, sent
   * when the load has ended uncancelled, must outlive this object.
   *
   * @param cache_directory where the terrain cache file lies; null for
   * none
   * @param decoder the decoding step; empty for the map file's raster
   */
  void Start(Path cache_directory, Path map_path, OperationEnvironment &env,
             UI::Notify *notify,
             RasterTerrain::TileDecoder decoder = {});

  /** Whether the load still runs (any thread). */
  bool IsBusy() const noexcept {
    return runner.IsBusy();
  }

  /**
   * Waits for the end of the load and hands over the terrain.
   *
   * @throws the load's error
   */
  std::unique_ptr<RasterTerrain> Wait();

  Path GetMapPath() const noexcept {
    return map_path;
  }
};

/**
 * The end of a load, in the notification's handler: waits for the
 * loader, destroys it and returns its terrain.  A failed load is logged
 * as "LoadTerrain failed" with its messages, shown to the pilot as an
 * error in the map file, and gives null (the old terrain stays).
 */
std::unique_ptr<RasterTerrain>
FinishTerrainLoader(std::unique_ptr<AsyncTerrainOverviewLoader> loader) noexcept;
