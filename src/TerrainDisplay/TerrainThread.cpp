#include "TerrainThread.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "MovingMapProjection/WindowProjection.hpp"

/** the centre and radius (metres) of the area a projection shows */
static std::pair<GeoPoint, double>
GetViewArea(const WindowProjection &projection) noexcept
{
  return {
    projection.GetGeoScreenCenter(),
    projection.GetScreenWidth() / projection.GetScale() * 0.5,
  };
}

TerrainThread::TerrainThread(RasterTerrain &_terrain,
                             std::function<void()> _callback) noexcept
  :StandbyThread("Terrain"),
   terrain(_terrain), callback(std::move(_callback)) {}

TerrainThread::~TerrainThread() noexcept
{
  Stop();
}

void
TerrainThread::Trigger(const WindowProjection &projection)
{
  const auto [location, radius] = GetViewArea(projection);
  Trigger(location, radius);
}

void
TerrainThread::Trigger(const GeoPoint &location, double radius)
{
  if (!location.IsValid() || !(radius >= 0))
    return;

  const std::lock_guard lock{mutex};

  if (!last_location.IsValid() || radius > last_radius ||
      location.Distance(last_location) >= MIN_PAN) {
    next_location = location;
    next_radius = radius;
    StandbyThread::Trigger();
  }
}

void
TerrainThread::WaitDone() noexcept
{
  std::unique_lock lock{mutex};
  StandbyThread::WaitDone(lock);
}

void
TerrainThread::Tick(std::unique_lock<std::mutex> &lock) noexcept
{
  SetIdlePriority();

  if (next_location.IsValid()) {
    /* the first pass always runs; more follow while tiles are missing,
       each for the newest request */
    bool more;
    do {
      const GeoPoint location = next_location;
      const double radius = next_radius;

      lock.unlock();
      more = terrain.UpdateTiles(location, radius);
      lock.lock();

      last_location = location;
      last_radius = radius;
    } while (more && next_location.IsValid() && !IsStopped());
  }

  if (callback) {
    lock.unlock();
    callback();
    lock.lock();
  }
}
