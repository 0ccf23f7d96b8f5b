#include "MovingMapProjection/WindowProjection.hpp"

#include "Foundation/Math/ConstexprMath.hpp"

#include <limits>

namespace {

constexpr unsigned kSineTableSize = 4096;

constexpr std::array<int16_t, kSineTableSize>
MakeSineTable() noexcept
{
  std::array<int16_t, kSineTableSize> t{};
  for (unsigned i = 0; i < kSineTableSize; ++i)
    t[i] = static_cast<int16_t>(
      ConstexprMath::Round(
        1024 * ConstexprMath::Sin(2 * 3.141592653589793 * i / kSineTableSize)));
  return t;
}

/* entry i = round(1024 × sin(2π i / 4096)) */
constexpr std::array<int16_t, kSineTableSize> kSineTable = MakeSineTable();

static_assert(kSineTable[0] == 0 && kSineTable[1] == 2 && kSineTable[2] == 3 &&
              kSineTable[7] == 11 && kSineTable[1024] == 1024);

/**
 * Rounds half away from zero.  Far off the screen at a large scale the
 * value leaves the 32-bit range: it is kept in 64 bits (clamped to
 * ±2^50, so that the rotation's products still fit) so that the rotated
 * point keeps its direction; NaN gives 0.
 */
constexpr int64_t
RoundWide(double value) noexcept
{
  constexpr double kLimit = 0x1p50;

  if (!(value == value))
    return 0;

  value += value < 0 ? -0.49999999999999994 : 0.49999999999999994;
  if (value <= -kLimit)
    return -int64_t(kLimit);
  if (value >= kLimit)
    return int64_t(kLimit);
  return static_cast<int64_t>(value);
}

constexpr int32_t
ClampToInt32(int64_t value) noexcept
{
  if (value < std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  if (value > std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

/* the angle in 4096ths of a turn, rounded; small negative angles stay
   positive through the offset of ten turns */
unsigned
SineIndex(double radians) noexcept
{
  if (!std::isfinite(radians))
    return 0;

  double x = radians * 651.8986469043604 + 40960.5;
  if (std::fabs(x) >= 0x1p62)
    /* out of the range of a 64-bit conversion: whole multiples of 4096
       do not change the index */
    x = std::fmod(x, double(kSineTableSize));
  return static_cast<unsigned>(static_cast<int64_t>(x)) & (kSineTableSize - 1);
}

} // namespace

void
WindowProjection::SetScreenAngle(Angle angle) noexcept
{
  screen_rotation = angle;
  const unsigned i = SineIndex(angle.Radians());
  rotation_sin = kSineTable[i];
  rotation_cos = kSineTable[(i + 1024) & (kSineTableSize - 1)];
}

void
WindowProjection::SetScale(double _scale) noexcept
{
  scale = _scale;
  arc_scale = kEarthRadius * scale;
  inv_arc_scale = kInverseEarthRadius / scale;
  UpdateCenterY();
}

void
WindowProjection::SetMapScale(double map_scale) noexcept
{
  SetScale((GetMinScreenDistance() / 8) / map_scale);
}

void
WindowProjection::SetScaleToRadius(double radius) noexcept
{
  SetScale(GetMinScreenDistance() * 0.5 / radius);
}

void
WindowProjection::SetZoomLevel(double z) noexcept
{
  const double p = 40.74366543152521 * std::exp2(z);
  scale = p * kInverseEarthRadius / geo_location.latitude.cos();
  arc_scale = kEarthRadius * scale;
  inv_arc_scale = kInverseEarthRadius / scale;
  UpdateCenterY();
  mercator_scale = p;
  UpdateSeries();
}

void
WindowProjection::UpdateCenterY() noexcept
{
  if (geo_location.IsValid()) {
    center_y = Mercator(geo_location.latitude.Radians());
    mercator_scale = arc_scale * geo_location.latitude.cos();
    UpdateSeries();
  } else {
    center_y = 0;
    mercator_scale = arc_scale;
  }
}

void
WindowProjection::UpdateSeries() noexcept
{
  const double phi0 = geo_location.latitude.Radians();
  const double t = std::tan(phi0);
  const double s = 1 / std::cos(phi0);
  const double t2 = t * t;

  /* the first four Taylor terms of k × (M(φ0 + d) − M(φ0)) */
  series_c0 = s * mercator_scale;
  series_c1 = t * series_c0 * 0.5;
  series_c2 = (2 * t2 + 1) * series_c0 * (1. / 6);
  series_c3 = t * series_c0 * (6 * t2 + 5) * (1. / 24);

  /* where the first neglected term reaches 0.02 pixels */
  const double e = std::pow(2.4 / ((24 * t2 * t2 + 28 * t2 + 5) * series_c0), 0.2);

  if (std::fabs(phi0) > 1.3962634015954636)
    series_limit = 0;
  else
    series_limit = std::min(e, 0.017453292519943295);
}

PixelPoint
WindowProjection::GeoToScreen(const GeoPoint &location) const noexcept
{
  const double k = mercator_scale;
  const double phi0 = geo_location.latitude.Radians();
  const double phi = location.latitude.Radians();

  /* positive for points west of the centre */
  const int64_t X =
    RoundWide(k * (geo_location.longitude - location.longitude).AsDelta().Radians());

  /* positive for points south of the centre */
  const double d = phi - phi0;
  const int64_t Y = std::fabs(d) <= series_limit
    ? RoundWide((((series_c3 * d + series_c2) * d + series_c1) * d + series_c0) *
                   (phi0 - phi))
    : RoundWide((center_y - Mercator(phi)) * k);

  /* 64-bit products: far off the screen the 32-bit ones overflow */
  const int64_t C = rotation_cos, S = rotation_sin;
  return {
    ClampToInt32(screen_origin.x - ((C * X - S * Y + 512) >> 10)),
    ClampToInt32(screen_origin.y + ((S * X + C * Y + 512) >> 10)),
  };
}

GeoPoint
WindowProjection::ScreenToGeo(PixelPoint p) const noexcept
{
  const int64_t dx = int64_t(p.x) - screen_origin.x;
  const int64_t dy = int64_t(p.y) - screen_origin.y;
  const int64_t C = rotation_cos, S = rotation_sin;

  const int64_t u = (C * dx - S * dy + 512) >> 10;
  const int64_t v = (S * dx + C * dy + 512) >> 10;

  const double inv_k = 1 / mercator_scale;
  const double lon = double(u) * inv_k + geo_location.longitude.Radians();
  const double m = center_y - double(v) * inv_k;

  double lat;
  if (m < -3.141592653589793)
    lat = -kInverseMercatorLimit;
  else if (m > 3.141592653589793)
    lat = kInverseMercatorLimit;
  else
    lat = std::clamp(std::atan(std::sinh(m)),
                     -Angle::kQuarterTurn, Angle::kQuarterTurn);

  return GeoPoint(Angle::Radians(lon).AsDelta(), Angle::Radians(lat));
}

std::optional<PixelPoint>
WindowProjection::GeoToScreenIfVisible(const GeoPoint &location) const noexcept
{
  if (!location.longitude.IsBetween(screen_bounds.GetWest(),
                                    screen_bounds.GetEast()) ||
      !location.latitude.IsBetween(screen_bounds.GetSouth(),
                                   screen_bounds.GetNorth()))
    return std::nullopt;

  const PixelPoint p = GeoToScreen(location);
  if (!screen_rect.Contains(p))
    return std::nullopt;

  return p;
}

GeoPoint
WindowProjection::GetGeoScreenCenter() const noexcept
{
  return ScreenToGeo((screen_rect.left + screen_rect.right) / 2,
                     (screen_rect.top + screen_rect.bottom) / 2);
}

std::array<GeoPoint, 4>
WindowProjection::GetScreenCorners() const noexcept
{
  return {
    ScreenToGeo(screen_rect.left, screen_rect.top),
    ScreenToGeo(screen_rect.right, screen_rect.top),
    ScreenToGeo(screen_rect.left, screen_rect.bottom),
    ScreenToGeo(screen_rect.right, screen_rect.bottom),
  };
}

void
WindowProjection::UpdateScreenBounds() noexcept
{
  if (!geo_location.IsValid())
    return;

  GeoBounds b = GeoBounds::Invalid();
  for (const GeoPoint &corner : GetScreenCorners())
    b.Extend(GeoPoint(corner.longitude.AsDelta(),
                      Angle::Radians(std::clamp(corner.latitude.Radians(),
                                                -Angle::kQuarterTurn,
                                                Angle::kQuarterTurn))));
  screen_bounds = b;
}

bool
WindowProjection::IsCloseTo(const WindowProjection &other, int max_offset,
                            double max_angle_degrees) const noexcept
{
  if (std::fabs(scale - other.scale) > 0.0001 * scale)
    return false;

  const unsigned max_side = std::max(GetScreenWidth(), GetScreenHeight());
  if (std::fabs(mercator_scale - other.mercator_scale) >
      0.5 * mercator_scale / max_side)
    return false;

  if ((screen_rotation - other.screen_rotation).AsDelta().AbsoluteDegrees() >
      max_angle_degrees)
    return false;

  const PixelPoint c = GeoToScreen(other.GetGeoScreenCenter());
  const int64_t cx = (int64_t(screen_rect.left) + screen_rect.right) / 2;
  const int64_t cy = (int64_t(screen_rect.top) + screen_rect.bottom) / 2;
  return std::llabs(c.x - cx) <= max_offset && std::llabs(c.y - cy) <= max_offset;
}
