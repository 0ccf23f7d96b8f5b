#pragma once

#include "Terrain/RasterTerrain.hpp"

#include <functional>
#include <memory>

/**
 * What the program does around a change of terrain, outside this
 * library.  Empty functions are skipped.
 */
struct TerrainInstallActions {
  /** suspends the map's drawing and the calculation thread */
  std::function<void()> suspend_all;

  /** resumes them */
  std::function<void()> resume_all;

  /**
   * Takes the old terrain away from every user (full-screen widget, map
   * window with its terrain thread, glide computer and route planner)
   * before it is deleted.
   */
  std::function<void()> unset;

  /**
   * Gives the new terrain (null for none) to the map window, the glide
   * computer and the route planner, and asks for a refresh.
   */
  std::function<void(RasterTerrain *terrain)> install;

  /**
   * After a new terrain was installed: fills missing waypoint elevations,
   * re-applies the home waypoint and sets the airspaces' ground levels.
   */
  std::function<void(const RasterTerrain &terrain)> apply;
};

/**
 * Replaces the program's terrain by @p terrain (null removes it), between
 * suspending and resuming all threads: the users let go of the old one,
 * it is deleted, the new one is stored in @p slot and handed out.  UI
 * thread.  An action that throws ends the change there; the threads are
 * resumed all the same.
 */
void
InstallTerrain(std::unique_ptr<RasterTerrain> &slot,
               std::unique_ptr<RasterTerrain> terrain,
               const TerrainInstallActions &actions);

/**
 * Loads the terrain of the configured map file ("MapFile") on the
 * calling thread.
 *
 * @return null when no map file is configured, or after a failure,
 * which is reported to @p env as an error
 */
std::unique_ptr<RasterTerrain>
OpenTerrain(Path cache_directory, OperationEnvironment &env) noexcept;
