#pragma once

#include "Foundation/Geo/FlatPoint.hpp"
#include "Foundation/Geo/FlatProjection.hpp"
#include "Foundation/Math/ZeroFinder.hpp"

class AATPoint;

/**
 * An ellipse in the flat plane through a given point, with the two foci; its
 * parameter is measured in turns from that point.
 */
class FlatEllipse {
  FlatPoint f1, f2, ap;
  FlatPoint center;
  Angle theta;
  double a, b;
  /** The parameter of ap, 0..2π. */
  Angle theta_initial;

public:
  FlatEllipse(FlatPoint _f1, FlatPoint _f2, FlatPoint _ap) noexcept;

  double GetMajor() const noexcept { return a; }
  double GetMinor() const noexcept { return b; }
  const FlatPoint &GetCenter() const noexcept { return center; }

  /** The point at @p t turns from the one it was built through. */
  [[gnu::pure]] FlatPoint Parametric(double t) const noexcept;
};

/**
 * The isoline of an area point: the points whose distance previous → point → next
 * equals the target's, an ellipse with the neighbours' remaining locations as foci.
 */
class AATIsoline {
protected:
  FlatProjection projection;
  FlatEllipse ellipse;

public:
  /** The point must have both neighbours. */
  AATIsoline(const AATPoint &point, const FlatProjection &projection) noexcept;

  const FlatEllipse &GetEllipse() const noexcept { return ellipse; }

  /** The location at @p t turns from the target. */
  [[gnu::pure]] GeoPoint Parametric(double t) const noexcept;
};

/** The part of the isoline inside the area, between its two crossings with the boundary. */
class AATIsolineSegment : public AATIsoline {
  /** Turns from the target; both 0 when no crossing was found. */
  double t_up, t_down;

public:
  AATIsolineSegment(const AATPoint &point, const FlatProjection &projection) noexcept;

  double GetUp() const noexcept { return t_up; }
  double GetDown() const noexcept { return t_down; }

  /** Worth searching: the parameter span exceeds 0.002. */
  bool IsValid() const noexcept { return t_up - t_down > 0.002; }

  /** The location at @p t (0..1 over the segment, linearly). */
  [[gnu::pure]] GeoPoint Parametric(double t) const noexcept;
};

/** Finds where the isoline leaves the area: f = (1 inside, -1 outside) - |x|. */
class IsolineCrossingFinder final : public ZeroFinder {
  const AATPoint &point;
  const AATIsoline &isoline;

public:
  IsolineCrossingFinder(const AATPoint &_point, const AATIsoline &_isoline, double xmin,
                        double xmax) noexcept
    : ZeroFinder(xmin, xmax, 0.001), point(_point), isoline(_isoline) {}

  double f(double x) override;

  /** The search from the middle of the range. */
  double Solve() { return FindZero((xmin + xmax) / 2); }
};
