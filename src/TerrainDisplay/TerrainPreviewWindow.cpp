#include "TerrainDisplay/TerrainPreviewWindow.hpp"
#include "TerrainDisplay/TerrainRenderer.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"

TerrainPreviewWindow::TerrainPreviewWindow(TerrainRenderer &_renderer,
                                           ProjectionSource projection,
                                           SunSource sun) noexcept
  :renderer(_renderer), get_projection(std::move(projection)),
   get_sun(std::move(sun))
{
}

WindowProjection
TerrainPreviewWindow::CenterProjection(const WindowProjection &map,
                                       PixelSize size) noexcept
{
  WindowProjection p = map;
  p.SetGeoLocation(map.GetGeoScreenCenter());
  p.SetScreenSize(size);
  p.SetScreenOrigin({int(size.width / 2), int(size.height / 2)});
  p.UpdateScreenBounds();
  return p;
}

Angle
TerrainPreviewWindow::LightAzimuth(unsigned slope_shading,
                                   std::optional<Angle> sun) noexcept
{
  if (slope_shading == SLOPE_SHADING_SUN && sun)
    return *sun;
  return Angle::Degrees(-45);
}

void
TerrainPreviewWindow::OnPaint(Canvas &canvas)
{
  const WindowProjection *map = get_projection ? get_projection() : nullptr;
  if (map == nullptr || !map->IsValid()) {
    canvas.Clear(canvas.GetBackgroundColor());
    return;
  }

  const WindowProjection projection =
    CenterProjection(*map, canvas.GetSize());
  const Angle azimuth =
    LightAzimuth(renderer.GetSettings().slope_shading,
                 get_sun ? get_sun() : std::nullopt);

  canvas.Clear(COLOR_WHITE);
  if (renderer.Generate(projection, azimuth)) {
    /* the matrix is larger than the window */
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (!scissor) {
      SetScissor(canvas.GetRect());
      glEnable(GL_SCISSOR_TEST);
    }
    renderer.Draw(canvas, projection, 1);
    if (!scissor)
      glDisable(GL_SCISSOR_TEST);
  }

  if (topography != nullptr)
    topography->Draw(canvas, projection);
}
