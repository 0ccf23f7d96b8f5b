#include "MovingMap/PCMetMarker.hpp"
#include "MovingMap/AircraftRenderer.hpp"

#include <cmath>

namespace {

/* central meridian, true-scale factor 1 + sin 60°, earth radius (km) */
constexpr double kCentralMeridian = 0.17453292519943295;
constexpr double kTrueScale = 1.8660254037844386;
constexpr double kEarthRadius = 6370.04;

int
RoundHalfAway(double v) noexcept
{
  return int(std::round(v));
}

} // namespace

PolarStereographicProjection::Point
PolarStereographicProjection::Project(GeoPoint location) const noexcept
{
  const double lambda = location.longitude.Radians() - kCentralMeridian;
  const double phi = location.latitude.Radians();
  const double m = kTrueScale / (1 + std::sin(phi)) * kEarthRadius * std::cos(phi);
  return {pole_x + m * std::sin(lambda) / pixel_size,
          pole_y + m * std::cos(lambda) / pixel_size};
}

Angle
PolarStereographicProjection::GetNorthRotation(GeoPoint location) noexcept
{
  return location.longitude - Angle::Radians(kCentralMeridian);
}

std::optional<PCMetMarker>
LocatePCMetMarker(const PolarStereographicProjection &projection,
                  PixelSize bitmap_size, const ImageZoomView::Layout &layout,
                  GeoPoint location, Angle heading,
                  PCMetMarkerState &state) noexcept
{
  if (!location.IsValid()) {
    state.shown = false;
    return std::nullopt;
  }

  const auto p = projection.Project(location);
  state.x = RoundHalfAway(p.x);
  state.y = RoundHalfAway(p.y);
  state.shown = true;
  state.heading = heading;

  if (!projection.IsInside(p) || projection.image_width == 0 ||
      projection.image_height == 0)
    return std::nullopt;

  /* the shown bitmap may be of another size than the table's */
  const int sx = layout.left +
    RoundHalfAway((bitmap_size.width * p.x / projection.image_width -
                   layout.source_x) * layout.scale_x);
  const int sy = layout.top +
    RoundHalfAway((bitmap_size.height * p.y / projection.image_height -
                   layout.source_y) * layout.scale_y);
  if (sx < layout.left || sx >= layout.right ||
      sy < layout.top || sy >= layout.bottom)
    return std::nullopt;

  return PCMetMarker{{sx, sy},
                     heading - PolarStereographicProjection::GetNorthRotation(location)};
}

void
PaintPCMetMarker(Canvas &canvas, const ImageZoomView::Layout &layout,
                 const PolarStereographicProjection *projection,
                 PixelSize bitmap_size, GeoPoint location, Angle heading,
                 const MapSettings &settings, const AircraftLook &look,
                 PCMetMarkerState &state) noexcept
{
  if (projection == nullptr)
    return;

  if (const auto marker = LocatePCMetMarker(*projection, bitmap_size, layout,
                                            location, heading, state))
    DrawAircraft(canvas, settings, look, marker->angle, marker->pixel);
}
