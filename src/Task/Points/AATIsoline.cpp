#include "Task/Points/AATIsoline.hpp"
#include "Task/Points/AATPoint.hpp"

#include <algorithm>
#include <cmath>

FlatEllipse::FlatEllipse(FlatPoint _f1, FlatPoint _f2, FlatPoint _ap) noexcept
  : f1(_f1), f2(_f2), ap(_ap),
    center((_f1 + _f2) * 0.5),
    theta(Angle::FromXY(_f2.x - _f1.x, _f2.y - _f1.y))
{
  const double c = (f2 - f1).Magnitude() / 2;
  a = ((ap - f1).Magnitude() + (ap - f2).Magnitude()) / 2;
  /* a point on the focal segment makes a flat ellipse */
  b = std::sqrt(std::max(a * a - c * c, 0.));

  const FlatPoint p = (ap - center).Rotate(-theta);
  theta_initial = Angle::FromXY(p.x * b, p.y * a).AsBearing();
}

FlatPoint
FlatEllipse::Parametric(double t) const noexcept
{
  const Angle at = Angle::FullCircle() * t + theta_initial;
  const auto [s, c] = at.SinCos();
  return center + FlatPoint(a * c, b * s).Rotate(theta);
}

static FlatEllipse
MakeEllipse(const AATPoint &point, const FlatProjection &projection) noexcept
{
  const OrderedTaskPoint *previous = point.GetPrevious(), *next = point.GetNext();
  const GeoPoint &target = point.GetTargetLocation();
  return FlatEllipse(projection.ProjectDouble(previous != nullptr
                                              ? previous->GetLocationRemaining() : target),
                     projection.ProjectDouble(next != nullptr
                                              ? next->GetLocationRemaining() : target),
                     projection.ProjectDouble(target));
}

AATIsoline::AATIsoline(const AATPoint &point, const FlatProjection &_projection) noexcept
  : projection(_projection), ellipse(MakeEllipse(point, _projection)) {}

GeoPoint
AATIsoline::Parametric(double t) const noexcept
{
  return projection.UnprojectDouble(ellipse.Parametric(t));
}

double
IsolineCrossingFinder::f(double x)
{
  const bool inside = point.GetObservationZone().IsInSector(isoline.Parametric(x));
  return (inside ? 1. : -1.) - std::fabs(x);
}

AATIsolineSegment::AATIsolineSegment(const AATPoint &point,
                                     const FlatProjection &_projection) noexcept
  : AATIsoline(point, _projection)
{
  IsolineCrossingFinder up(point, *this, 0, 0.5);
  IsolineCrossingFinder down(point, *this, -0.5, 0);
  t_up = up.Solve();
  t_down = down.Solve();

  if (!std::isfinite(t_up) || !std::isfinite(t_down) || t_up < -0.5 || t_down < -0.5)
    t_up = t_down = 0;
}

GeoPoint
AATIsolineSegment::Parametric(double t) const noexcept
{
  return AATIsoline::Parametric(t_down + t * (t_up - t_down));
}
