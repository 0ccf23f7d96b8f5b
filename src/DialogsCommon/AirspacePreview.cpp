#include "AirspacePreview.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/AirspaceLook.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace AirspacePreview {

unsigned
GetEntryIndex(const AbstractAirspace &airspace,
              const AirspaceRendererSettings &settings) noexcept
{
  const unsigned type = unsigned(airspace.GetType());
  if (type > 0 && type < settings.classes.size() &&
      settings.classes[type].display)
    return type;
  const unsigned c = unsigned(airspace.GetClass());
  return c < settings.classes.size() ? c : 0;
}

bool
PrepareFill(Canvas &canvas, unsigned entry,
            const AirspaceRendererSettings &settings,
            const AirspaceLook &look) noexcept
{
  if (settings.classes[entry].fill_mode == 2)
    return false;

  OpenGL::EnableAlphaBlend();
  canvas.Select(Brush(look.classes[entry].fill_color.WithAlpha(48)));
  canvas.SelectNullPen();
  return true;
}

void
UnprepareFill(Canvas &) noexcept
{
  glDisable(GL_BLEND);
}

bool
PrepareOutline(Canvas &canvas, unsigned entry,
               const AirspaceRendererSettings &settings,
               const AirspaceLook &look) noexcept
{
  if (settings.black_outline)
    canvas.SelectBlackPen();
  else if (settings.classes[entry].border_width == 0)
    return false;
  else
    canvas.Select(look.classes[entry].border_pen);

  canvas.SelectHollowBrush();
  return true;
}

std::vector<PixelPoint>
ProjectPolygon(const AbstractAirspace &airspace, PixelPoint center,
               unsigned radius)
{
  const auto &points = airspace.GetPoints();
  std::vector<PixelPoint> result;
  if (points.empty())
    return result;

  double south = std::numeric_limits<double>::max(), north = -south;
  double west = south, east = -south;
  for (const auto &p : points) {
    const GeoPoint &g = p.GetLocation();
    south = std::min(south, g.latitude.Radians());
    north = std::max(north, g.latitude.Radians());
    west = std::min(west, g.longitude.Radians());
    east = std::max(east, g.longitude.Radians());
  }

  constexpr double EARTH_RADIUS = 6371000;
  const double half_pi = std::numbers::pi / 2;
  const double centre_lat = std::clamp((south + north) / 2, -half_pi, half_pi);
  const double centre_lon = (west + east) / 2;
  const double cos_lat = std::cos(centre_lat);

  const double width = (east - west) * cos_lat * EARTH_RADIUS;
  const double height = (north - south) * EARTH_RADIUS;
  const double extent = std::max(width, height);
  const double scale = extent > 0 ? 2. * radius / extent : 0;

  result.reserve(points.size());
  for (const auto &p : points) {
    const GeoPoint &g = p.GetLocation();
    const double x = (g.longitude.Radians() - centre_lon) * cos_lat * EARTH_RADIUS;
    const double y = (std::clamp(g.latitude.Radians(), -half_pi, half_pi)
                      - centre_lat) * EARTH_RADIUS;
    result.push_back({int(std::int16_t(center.x + std::lround(x * scale))),
                      int(std::int16_t(center.y - std::lround(y * scale)))});
  }
  return result;
}

static void
DrawShape(Canvas &canvas, const AbstractAirspace &airspace, PixelPoint center,
          unsigned radius, const std::vector<PixelPoint> &polygon) noexcept
{
  if (airspace.GetShape() == AirspaceShape::CIRCLE)
    canvas.DrawCircle(center, radius);
  else if (polygon.size() >= 3)
    canvas.DrawPolygon(polygon.data(), polygon.size());
}

void
Draw(Canvas &canvas, const AbstractAirspace &airspace, PixelPoint center,
     unsigned radius, const AirspaceRendererSettings &settings,
     const AirspaceLook &look) noexcept
{
  const unsigned entry = GetEntryIndex(airspace, settings);

  std::vector<PixelPoint> polygon;
  if (airspace.GetShape() != AirspaceShape::CIRCLE) {
    try {
      polygon = ProjectPolygon(airspace, center, radius);
    } catch (...) {
      return;
    }
  }

  if (PrepareFill(canvas, entry, settings, look)) {
    DrawShape(canvas, airspace, center, radius, polygon);
    UnprepareFill(canvas);
  }

  if (PrepareOutline(canvas, entry, settings, look))
    DrawShape(canvas, airspace, center, radius, polygon);
}

} // namespace AirspacePreview
