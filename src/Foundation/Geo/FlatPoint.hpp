#pragma once

#include "Foundation/Geo/Angle.hpp"

#include <cmath>

/** A point of the flat plane in double precision (units as FlatGeoPoint). */
struct FlatPoint {
  double x, y;

  FlatPoint() noexcept = default;
  constexpr FlatPoint(double _x, double _y) noexcept : x(_x), y(_y) {}

  constexpr FlatPoint operator+(FlatPoint o) const noexcept { return {x + o.x, y + o.y}; }
  constexpr FlatPoint operator-(FlatPoint o) const noexcept { return {x - o.x, y - o.y}; }
  constexpr FlatPoint operator*(double f) const noexcept { return {x * f, y * f}; }

  double Magnitude() const noexcept { return std::hypot(x, y); }

  /** Rotated by @p angle (from x towards y). */
  FlatPoint Rotate(Angle angle) const noexcept {
    const auto [s, c] = angle.SinCos();
    return {x * c - y * s, x * s + y * c};
  }

  constexpr bool operator==(const FlatPoint &) const noexcept = default;
};

struct FlatLine {
  FlatPoint start, end;

  FlatLine() noexcept = default;
  constexpr FlatLine(FlatPoint _start, FlatPoint _end) noexcept
    : start(_start), end(_end) {}

  /** Direction from the x axis (east) towards the y axis (north), in (-π, π]. */
  Angle GetAngle() const noexcept {
    return Angle::FromXY(end.x - start.x, end.y - start.y);
  }
};
