#pragma once

#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/Thread/StandbyThread.hpp"

#include <functional>

class RasterTerrain;
class WindowProjection;

/**
 * Loads the terrain tiles around the map's view on an idle-priority
 * thread named "Terrain", at most 16 per pass, until none is missing,
 * then calls the completion callback.  Owned by the map window, one per
 * installed terrain; it must be destroyed before the terrain.
 */
class TerrainThread final : public StandbyThread {
public:
  /** A pan shorter than this (metres) reuses the loaded tiles. */
  static constexpr double MIN_PAN = 1000;

private:
  RasterTerrain &terrain;

  /** runs on the terrain thread; must only post a redraw request */
  std::function<void()> callback;

  /* the last completed update and the request (under #mutex) */
  GeoPoint last_location = GeoPoint::Invalid();
  double last_radius = 0;
  GeoPoint next_location = GeoPoint::Invalid();
  double next_radius = 0;

public:
  TerrainThread(RasterTerrain &_terrain,
                std::function<void()> _callback) noexcept;

  /** Stops the thread and waits for it. */
  ~TerrainThread() noexcept override;

  /**
   * UI thread: requests the tiles around the projection's screen centre,
   * within half its screen width, unless the last update already covers
   * them (the same or a smaller radius, a centre less than #MIN_PAN
   * away).  May throw when the thread cannot be started.
   */
  void Trigger(const WindowProjection &projection);

  /** The same with a centre and a radius in metres. */
  void Trigger(const GeoPoint &location, double radius);

  /** Stops the thread after the current pass and waits for it. */
  void Stop() noexcept {
    StandbyThread::Stop();
  }

  /** Waits until no update is pending or running. */
  void WaitDone() noexcept;

protected:
  void Tick(std::unique_lock<std::mutex> &lock) noexcept override;
};
