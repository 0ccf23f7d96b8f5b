#pragma once

#include "Foundation/OS/Thread/StandbyThread.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "MovingMapProjection/WindowProjection.hpp"

#include <functional>

class TopographyStore;

/**
 * Keeps the shapes of all topography layers current for the map's view
 * on a thread of its own ("Topography", idle priority): one layer per
 * pass, until nothing changes, then the callback (the map's redraw
 * request).
 */
class TopographyThread final : public StandbyThread {
  TopographyStore &store;

  const std::function<void()> callback;

  /* the view to work for; guarded by the thread's lock */
  WindowProjection next_projection;

  /* the screen box (× 1.1) of the last trigger that did work */
  GeoBounds last_bounds = GeoBounds::Invalid();

  /* the map scale below which more content appears; -1 = none */
  double scale_threshold = -1;

public:
  /** @param callback called on the thread after each round of work; may be empty */
  TopographyThread(TopographyStore &_store, std::function<void()> _callback);

  /** Stops and joins the thread. */
  ~TopographyThread() noexcept override;

  /**
   * Asks for work when the view left the area of the last trigger or
   * crossed a layer's range.  UI thread.
   */
  void Trigger(const WindowProjection &projection);

  /** Ends the thread and waits for it. */
  void Stop() noexcept {
    StandbyThread::Stop();
  }

  /** Waits until no pass is pending or running (for tests and shutdown). */
  void WaitIdle() noexcept {
    std::unique_lock lock{mutex};
    WaitDone(lock);
  }

  /** The next scale threshold (-1: none); for tests. */
  double GetScaleThreshold() noexcept {
    const std::lock_guard lock{mutex};
    return scale_threshold;
  }

  /**
   * The map scale below which more of the store appears, for a view at
   * @p map_scale; -1 when zooming in brings nothing new.
   */
  [[gnu::pure]] static double
  CalcScaleThreshold(const TopographyStore &store, double map_scale) noexcept;

protected:
  void Tick(std::unique_lock<std::mutex> &lock) noexcept override;
};
