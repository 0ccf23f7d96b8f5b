#include "Foundation/Geo/FlatProjection.hpp"

double
FlatProjection::SetCenter(const GeoPoint &_center) noexcept
{
  center = _center;

  /* the table cosine: projections are set up often and must stay cheap */
  const double c = FastCosine(center.latitude);
  if (c < 1.7453225356045797e-7) {
    /* at a pole */
    longitude_scale = 0.01;
    inverse_longitude_scale = 100;
  } else {
    longitude_scale = c * kLatitudeScale;
    inverse_longitude_scale = kInverseLatitudeScale / c;
  }

  const GeoPoint north(center.longitude,
                       center.latitude + Angle::Radians(kInverseLatitudeScale));
  const GeoPoint south(center.longitude,
                       center.latitude - Angle::Radians(kInverseLatitudeScale));
  approximate_scale = north.Distance(south) / 2;
  return approximate_scale;
}

void
BoundsProjection::Reset(const GeoPoint &pt) noexcept
{
  const GeoPoint invalid = GeoPoint::Invalid();
  SetCenter(invalid);
  bounds = GeoBounds(pt);
}

bool
BoundsProjection::Update() noexcept
{
  const GeoPoint new_center = bounds.GetCenter();
  if (new_center == GetCenter())
    return false;

  SetCenter(new_center);
  return true;
}
