#pragma once

#include "Foundation/Geo/Angle.hpp"

/**
 * An arc of directions running in the positive direction from start to
 * end, both included; it may wrap across ±180°.
 */
struct AngleRange {
  Angle start, end;

  AngleRange() noexcept = default;
  constexpr AngleRange(Angle _start, Angle _end) noexcept
    : start(_start), end(_end) {}

  /** A single direction. */
  constexpr explicit AngleRange(Angle value) noexcept
    : start(value), end(value) {}

  bool IsInside(Angle value) const noexcept {
    return value.IsBetween(start, end);
  }

  /** Extends the nearer side to include @p value; returns whether it grew. */
  bool Extend(Angle value) noexcept;

  /** Narrows to the overlap with @p other; returns whether they overlap. */
  bool IntersectWith(const AngleRange &other) noexcept;

  bool Contains(const AngleRange &other) const noexcept {
    return IsInside(other.start) && IsInside(other.end);
  }

  bool Overlaps(const AngleRange &other) const noexcept {
    return IsInside(other.start) || other.IsInside(start);
  }

  constexpr bool operator==(const AngleRange &) const noexcept = default;
};
