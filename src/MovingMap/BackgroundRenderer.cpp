#include "MovingMap/BackgroundRenderer.hpp"
#include "TerrainDisplay/TerrainRenderer.hpp"
#include "TerrainDisplay/TerrainShadingThread.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"

#include <bit>

BackgroundRenderer::BackgroundRenderer() noexcept = default;
BackgroundRenderer::~BackgroundRenderer() noexcept = default;

void
BackgroundRenderer::SetTerrain(const RasterTerrain *_terrain) noexcept
{
  terrain = _terrain;
  /* the shading thread reads the old terrain until it has stopped */
  shading.reset();
  renderer.reset();
  layer.Invalidate();
}

void
BackgroundRenderer::SetCPUOnly(bool _cpu_only) noexcept
{
  cpu_only = _cpu_only;
  renderer.reset();
  layer.Invalidate();
}

void
BackgroundRenderer::SetThreaded(std::function<void()> shaded) noexcept
{
  shading.reset();
  renderer.reset();
  layer.Invalidate();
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

std::uint64_t
BackgroundRenderer::ContentHash(const TerrainRendererSettings &settings) const noexcept
{
  LayerHash h;
  h.Add(settings.enable);
  h.Add(settings.slope_shading);
  h.Add(std::uint64_t(std::int64_t(settings.contrast)));
  h.Add(std::uint64_t(std::int64_t(settings.brightness)));
  h.Add(settings.ramp);
  h.Add(settings.contours);
  h.Add(std::bit_cast<std::uint64_t>(shading_angle.Radians()));
  /* what the terrain renderer would choose for this frame */
  h.Add(RasterRenderer::ChooseQuantisation(HasEPaper(), IsSlowCPU(),
                                           IsUserIdle(1500), IsUserIdle(750),
                                           Layout::scale));
  {
    const RasterTerrain::Lease map{*terrain};
    h.Add(map->GetTileCache().GetSerial());
  }
  return h.value;
}

bool
BackgroundRenderer::DrawTerrain(Canvas &canvas,
                                const WindowProjection &projection)
{
  if (!renderer->Generate(projection, shading_angle))
    return false;
  renderer->Draw(canvas, projection, 1);
  return true;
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

  /* the shader colours every pixel again in each frame, which on a
     software renderer is most of the frame: a still or panning view
     keeps the shaded terrain in a layer instead (the CPU image is cheap
     to draw) */
  if (!renderer->GetRasterRenderer().IsGPUActive()) {
    ++counters.directs;
    DrawTerrain(canvas, projection);
    return;
  }

  bool drawn = false;
  const auto draw = [this, &drawn](Canvas &c, const WindowProjection &p) {
    c.Clear(COLOR_WHITE);
    drawn |= DrawTerrain(c, p);
  };
  /* a light that turns with each new wind estimate would render the
     layer in every frame: while the content keeps changing, the terrain
     is drawn directly, as while the view zooms or turns */
  const std::uint64_t hash = ContentHash(settings);
  const bool changing = hash != previous_hash && hash != layer.GetHash();
  previous_hash = hash;

  switch (layer.Decide(projection, hash)) {
  case CachedLayer::Action::DIRECT:
    ++counters.directs;
    DrawTerrain(canvas, projection);
    return;

  case CachedLayer::Action::RENDER:
    if (changing) {
      /* the layer stays invalid: rendered if the next frame is alike */
      ++counters.directs;
      DrawTerrain(canvas, projection);
      return;
    }

    ++counters.renders;
    layer.Render(projection, draw);
    layer_blank = !drawn;
    break;

  case CachedLayer::Action::SCROLL:
    ++counters.scrolls;
    layer.Scroll(projection, draw);
    layer_blank = layer_blank && !drawn;
    break;

  case CachedLayer::Action::REUSE:
    ++counters.reuses;
    break;
  }

  /* no terrain in the layer's reach: the canvas is white already */
  if (!layer_blank)
    layer.Draw(canvas, projection);
}
