#include "TerrainShadingThread.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Foundation/OS/LogFile.hpp"

TerrainShadingThread::TerrainShadingThread(const RasterTerrain &terrain,
                                           std::function<void()> _callback) noexcept
  :StandbyThread("TerrainShade"),
   renderer(terrain), callback(std::move(_callback))
{
  /* no GL on this thread: the CPU image only */
  renderer.GetRasterRenderer().SetGPUAllowed(false);
}

TerrainShadingThread::~TerrainShadingThread() noexcept
{
  Stop();
}

void
TerrainShadingThread::Update(const WindowProjection &projection,
                             const TerrainRendererSettings &settings,
                             Angle light)
{
  const std::lock_guard lock{mutex};

  /* the idleness and the layout are the UI thread's to read */
  request = {projection, settings, light, TerrainFrameState::Current()};
  have_request = true;

  if (ready_new) {
    std::swap(shown, ready);
    shown_contour_interval = ready_contour_interval;
    ready_new = false;
    texture_changed = true;
  }

  StandbyThread::Trigger();
}

void
TerrainShadingThread::Draw(const WindowProjection &projection) noexcept
{
  RasterRenderer::DrawImage(shown, texture, texture_changed, projection);
}

void
TerrainShadingThread::WaitDone() noexcept
{
  std::unique_lock lock{mutex};
  StandbyThread::WaitDone(lock);
}

void
TerrainShadingThread::Tick(std::unique_lock<std::mutex> &lock) noexcept
{
  bool published = false;

  /* only the newest view counts: views asked for meanwhile are skipped */
  while (have_request && !IsStopped()) {
    const Request r = request;
    have_request = false;
    lock.unlock();

    RasterImage image;
    bool changed = false;
    try {
      renderer.SetSettings(r.settings);
      const bool visible = renderer.Generate(r.projection, r.light, r.state);
      if (!visible) {
        changed = published_visible;
      } else if (renderer.WasRegenerated() || !published_visible) {
        renderer.GetRasterRenderer().CopyImage(image);
        changed = true;
      }
      if (changed)
        published_visible = visible;
    } catch (...) {
      LogError(std::current_exception());
    }

    lock.lock();
    if (changed) {
      ready = std::move(image);
      ready_contour_interval = renderer.GetContourInterval();
      ready_new = true;
      published = true;
    }
  }

  if (published && callback) {
    lock.unlock();
    callback();
    lock.lock();
  }
}
