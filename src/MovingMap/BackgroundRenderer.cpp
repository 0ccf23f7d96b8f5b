#include "MovingMap/BackgroundRenderer.hpp"
#include "Terrain/Display/TerrainRenderer.hpp"
#include "Terrain/Display/TerrainShadingThread.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Canvas/Canvas.hpp"

BackgroundRenderer::BackgroundRenderer() noexcept = default;
BackgroundRenderer::~BackgroundRenderer() noexcept = default;

void
BackgroundRenderer::SetTerrain(const RasterTerrain *_terrain) noexcept
{
  terrain = _terrain;
  /* the shading thread reads the old terrain until it has stopped */
  shading.reset();
  renderer.reset();
}

void
BackgroundRenderer::SetCPUOnly(bool _cpu_only) noexcept
{
  cpu_only = _cpu_only;
  renderer.reset();
}

void
BackgroundRenderer::SetThreaded(std::function<void()> shaded) noexcept
{
  shading.reset();
  renderer.reset();
  shaded_callback = std::move(shaded);
}

void
BackgroundRenderer::WaitShaded() noexcept
{
  if (shading != nullptr)
    shading->WaitDone();
}

unsigned
BackgroundRenderer::GetContourInterval() const noexcept
{
  if (shading != nullptr)
    return shading->GetContourInterval();
  return renderer != nullptr ? renderer->GetContourInterval() : 0;
}

Angle
BackgroundRenderer::CalcShadingAngle(unsigned slope_shading, Angle screen_angle,
                                     std::optional<Angle> wind_bearing,
                                     std::optional<Angle> sun_azimuth) noexcept
{
  const Angle fallback = Angle::Radians(-0.7853981633974483);
  switch (slope_shading) {
  case 4:
    return screen_angle - Angle::Radians(0.7853981633974483);
  case 3:
    return wind_bearing.value_or(fallback);
  case 2:
    return sun_azimuth.value_or(fallback);
  default:
    return fallback;
  }
}

void
BackgroundRenderer::Draw(Canvas &canvas, const WindowProjection &projection,
                         const TerrainRendererSettings &settings)
{
  canvas.Clear(COLOR_WHITE);

  if (!settings.enable || terrain == nullptr)
    return;

  if (shaded_callback) {
    try {
      if (shading == nullptr)
        shading = std::make_unique<TerrainShadingThread>(*terrain,
                                                         shaded_callback);
      shading->Update(projection, settings, shading_angle);
    } catch (...) {
      /* no thread to be had: the image taken so far stays */
      LogError(std::current_exception());
    }
    if (shading != nullptr)
      shading->Draw(projection);
    return;
  }

  if (renderer == nullptr) {
    renderer = std::make_unique<TerrainRenderer>(*terrain);
    if (cpu_only)
      renderer->GetRasterRenderer().SetGPUAllowed(false);
  }

  renderer->SetSettings(settings);
  if (renderer->Generate(projection, shading_angle))
    renderer->Draw(canvas, projection, 1);
}
