#include "TerrainDisplay/TerrainRenderer.hpp"
#include "TerrainDisplay/TerrainRamps.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"

#include <cmath>

namespace {

/* light changes below this are not worth a new CPU image */
constexpr double kLightThreshold = 0.17453292519943295;

constexpr unsigned kMaxContourInterval = 1u << 15;

} // namespace

TerrainFrameState
TerrainFrameState::Current() noexcept
{
  return {IsUserIdle(750), IsUserIdle(1500), HasEPaper(), IsSlowCPU(),
          Layout::scale, Layout::dpi_scale_160 / 1024.};
}

bool
IsSameView(const WindowProjection &a, const WindowProjection &b) noexcept
{
  return a.GetGeoLocation() == b.GetGeoLocation() &&
    a.GetScale() == b.GetScale() &&
    a.GetScreenAngle() == b.GetScreenAngle() &&
    a.GetScreenRect() == b.GetScreenRect() &&
    a.GetScreenOrigin() == b.GetScreenOrigin();
}

TerrainRenderer::TerrainRenderer(const RasterTerrain &_terrain) noexcept
  :terrain(_terrain)
{
  settings.SetDefaults();
  raster_renderer.SetLayoutScale(Layout::scale);
}

void
TerrainRenderer::SetSettings(const TerrainRendererSettings &_settings) noexcept
{
  if (settings.enable != _settings.enable ||
      settings.slope_shading != _settings.slope_shading ||
      settings.contrast != _settings.contrast ||
      settings.brightness != _settings.brightness ||
      settings.ramp != _settings.ramp ||
      settings.contours != _settings.contours)
    have_projection = false;

  settings = _settings;
}

unsigned
TerrainRenderer::CalcContourInterval(TerrainContours mode, double pen_scale,
                                     double pixels_per_metre,
                                     unsigned quantisation) noexcept
{
  unsigned e;
  double f;
  switch (mode) {
  case TerrainContours::OFF:
    return 0;
  case TerrainContours::FIXED_256:
    return 256;
  case TerrainContours::FIXED_128:
    return 128;
  case TerrainContours::FIXED_64:
    return 64;
  case TerrainContours::MOUNTAINS:
    e = 8;
    f = 1.5;
    break;
  case TerrainContours::HIGHLANDS:
    e = 6;
    f = 0.75;
    break;
  case TerrainContours::LOWLANDS:
    e = 4;
    f = 0.5;
    break;
  case TerrainContours::SUPERFINE:
    e = 3;
    f = 0.5;
    break;
  default:
    return 0;
  }

  if (!(pixels_per_metre > 0))
    return kMaxContourInterval;

  const double x = pen_scale / pixels_per_metre *
    (quantisation < 4 ? 1. : quantisation / 2.);
  /* bounded before the conversion: far out, x is huge */
  const double limit = std::min(x * f, double(kMaxContourInterval) * 2);

  unsigned interval = 1u << e;
  while (interval < kMaxContourInterval && double(interval) < std::trunc(limit))
    interval *= 2;
  return interval;
}

bool
TerrainRenderer::Generate(const WindowProjection &projection,
                          Angle sun_azimuth)
{
  return Generate(projection, sun_azimuth, TerrainFrameState::Current());
}

bool
TerrainRenderer::Generate(const WindowProjection &projection,
                          Angle sun_azimuth, const TerrainFrameState &state)
{
  regenerated = false;
  const bool idle_750 = state.idle_750;

  RasterRenderer &r = raster_renderer;
  r.SetLayoutScale(state.layout_scale);
  r.SetQuantisation(RasterRenderer::ChooseQuantisation(state.epaper,
                                                       state.slow_cpu,
                                                       state.idle_1500,
                                                       idle_750,
                                                       state.layout_scale));
  const unsigned q = r.GetQuantisation();
  const bool quantisation_unchanged = q == r.GetQuantisationEffective();

  const TerrainLight light =
    RasterRenderer::CalcLight(settings.brightness, sun_azimuth);
  r.SetLight(light);

  const bool light_changed = !r.IsGPUActive() &&
    std::fabs((sun_azimuth - last_sun_azimuth).AsDelta().Radians()) > kLightThreshold;

  contour_interval =
    CalcContourInterval(TerrainContours(settings.contours), state.pen_scale,
                        projection.GetScale(), q);

  unsigned serial;
  GeoBounds raster_bounds;
  {
    const RasterTerrain::Lease map{terrain};
    serial = map->GetTileCache().GetSerial();
    raster_bounds = map->GetBounds();
  }

  const bool terrain_changed = !have_serial || serial != terrain_serial;
  const bool do_refresh = have_serial && serial != terrain_serial &&
    idle_750;

  const bool contours_settled = contour_interval == 0 || r.IsGPUActive() ||
    q > 2 || projection.GetScale() == last_map_scale;

  if (have_projection && quantisation_unchanged &&
      IsSameView(projection, compare_projection) && !light_changed &&
      !do_refresh && contours_settled)
    return true;

  const GeoBounds &screen = projection.GetScreenBounds();
  if (!screen.IsValid() || !raster_bounds.IsValid() ||
      !screen.Overlaps(raster_bounds))
    return false;

  if (have_projection && quantisation_unchanged && idle_750 &&
      r.GetBounds().IsValid() && r.GetBounds().Contains(screen) &&
      r.GetBounds().GetWidth().Radians() <= 2 * screen.GetWidth().Radians() &&
      r.GetBounds().GetHeight().Radians() <= 2 * screen.GetHeight().Radians() &&
      !light_changed && !do_refresh && have_serial)
    return true;

  compare_projection = projection;
  have_projection = true;
  last_sun_azimuth = sun_azimuth;

  if (int(settings.ramp) != last_color_ramp) {
    r.ColorTable(GetTerrainRamp(settings.ramp));
    last_color_ramp = int(settings.ramp);
  }

  r.SetContourInterval(contour_interval, state.pen_scale);

  bool scanned;
  {
    const RasterTerrain::Lease map{terrain};
    scanned = r.ScanMap(*map, projection, terrain_changed);
    terrain_serial = map->GetTileCache().GetSerial();
    have_serial = true;
  }

  if (!scanned)
    return false;

  /* on the shader this only hands over the settings */
  r.GenerateImage(settings.slope_shading != 0, 4, settings.contrast, light);
  regenerated = true;

  last_map_scale = projection.GetScale();
  return true;
}
