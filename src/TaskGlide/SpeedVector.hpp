#pragma once

#include "Foundation/Geo/Angle.hpp"

/** A speed with a direction, e.g. a wind: the bearing it blows from and its speed in m/s. */
struct SpeedVector {
  Angle bearing;
  /** m/s */
  double norm;

  /** Uninitialised. */
  SpeedVector() noexcept = default;

  constexpr SpeedVector(Angle _bearing, double _norm) noexcept
    : bearing(_bearing), norm(_norm) {}

  static constexpr SpeedVector Zero() noexcept { return SpeedVector(Angle::Zero(), 0.); }

  constexpr bool IsZero() const noexcept { return norm == 0; }
  constexpr bool IsNonZero() const noexcept { return norm != 0; }

  constexpr bool operator==(const SpeedVector &) const noexcept = default;
};
