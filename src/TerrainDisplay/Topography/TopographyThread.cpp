#include "TerrainDisplay/Topography/TopographyThread.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "Foundation/OS/Thread/Thread.hpp"

#include <algorithm>

TopographyThread::TopographyThread(TopographyStore &_store,
                                   std::function<void()> _callback)
  :StandbyThread("Topography"), store(_store), callback(std::move(_callback))
{
}

TopographyThread::~TopographyThread() noexcept
{
  StandbyThread::Stop();
}

double
TopographyThread::CalcScaleThreshold(const TopographyStore &store,
                                     double map_scale) noexcept
{
  double threshold = -1;
  for (std::size_t i = 0; i < store.size(); ++i) {
    const TopographyFile &file = store[i];
    const double range = file.GetScaleThreshold();
    const double label_range = file.GetLabelThreshold();

    double t;
    if (map_scale <= range)
      /* drawn: more appears only when its labels are still hidden */
      t = map_scale > label_range ? label_range : -1;
    else
      t = map_scale > label_range && label_range > range ? label_range : range;

    threshold = std::max(threshold, t);
  }

  return threshold;
}

void
TopographyThread::Trigger(const WindowProjection &projection)
{
  const GeoBounds &screen = projection.GetScreenBounds();
  const double map_scale = projection.GetMapScale();

  const std::lock_guard lock{mutex};

  if (last_bounds.IsValid() && screen.IsValid() &&
      last_bounds.Contains(screen) &&
      (scale_threshold < 0 || scale_threshold <= map_scale))
    return;

  last_bounds = screen.IsValid() ? screen.Scale(1.1) : GeoBounds::Invalid();
  scale_threshold = CalcScaleThreshold(store, map_scale);

  next_projection = projection;
  StandbyThread::Trigger();
}

void
TopographyThread::Tick(std::unique_lock<std::mutex> &lock) noexcept
{
  SetIdlePriority();

  bool changed = true;
  while (next_projection.GetScreenBounds().IsValid() && changed &&
         !IsStopped()) {
    const WindowProjection projection = next_projection;
    lock.unlock();
    changed = store.ScanVisibility(projection, 1) > 0;
    lock.lock();
  }

  if (callback) {
    lock.unlock();
    callback();
    lock.lock();
  }
}
