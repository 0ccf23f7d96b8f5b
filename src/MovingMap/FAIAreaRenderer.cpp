#include "FAIAreaRenderer.hpp"
#include "GeoClip.hpp"
#include "VertexClip.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "FlightData/FlyingState.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Task/Shapes/FAITriangleArea.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"

#include <GLES2/gl2.h>

#include <array>
#include <vector>

bool
ShowsFAITriangleAreas(const MapSettings &settings,
                      const FlyingState &flight) noexcept
{
  return settings.show_fai_triangle_areas &&
    flight.release_location.IsValid() && flight.far_location.IsValid();
}

void
DrawFAITriangleArea(Canvas &canvas, const WindowProjection &projection,
                    const GeoPoint &a, const GeoPoint &b, bool right,
                    bool reduced_threshold)
{
  std::array<GeoPoint, FAI_TRIANGLE_AREA_MAX_POINTS> area;
  const GeoPoint *end = GenerateFAITriangleArea(area, a, b, right,
                                                reduced_threshold);
  const std::size_t n = std::size_t(end - area.data());
  if (n < 3)
    return;

  const GeoClip clip(projection.GetScreenBounds().Scale(1.1));
  std::vector<GeoPoint> clipped;
  const std::size_t m = clip.ClipPolygon(clipped, area.data(), n);
  if (m < 3)
    return;

  std::vector<BulkPixelPoint> screen;
  screen.reserve(m);
  for (std::size_t i = 0; i < m; ++i)
    screen.push_back(MapVertexClip::Saturate(projection.GeoToScreen(clipped[i])));
  canvas.DrawPolygon(screen.data(), screen.size());
}

void
DrawFAITriangleAreas(Canvas &canvas, const WindowProjection &projection,
                     const MapSettings &settings, const FlyingState &flight)
{
  if (!ShowsFAITriangleAreas(settings, flight))
    return;

  canvas.Select(Pen(1, Color(0, 0, 0, 90)));
  canvas.Select(Brush(Color(255, 255, 0, 60)));
  OpenGL::EnableAlphaBlend();
  const bool reduced = settings.fai_triangle_threshold != 0;
  DrawFAITriangleArea(canvas, projection, flight.release_location,
                      flight.far_location, false, reduced);
  DrawFAITriangleArea(canvas, projection, flight.release_location,
                      flight.far_location, true, reduced);
  glDisable(GL_BLEND);
}
