#pragma once

#include "Foundation/Geo/FlatGeoPoint.hpp"

/** A box of the flat integer plane; its edges belong to it. */
struct FlatBoundingBox {
  FlatGeoPoint lower_left, upper_right;

  FlatBoundingBox() noexcept = default;

  constexpr FlatBoundingBox(int32_t x_min, int32_t y_min,
                            int32_t x_max, int32_t y_max) noexcept
    : lower_left(x_min, y_min), upper_right(x_max, y_max) {}

  constexpr FlatBoundingBox(FlatGeoPoint ll, FlatGeoPoint ur) noexcept
    : lower_left(ll), upper_right(ur) {}

  /** The box of a single point. */
  constexpr explicit FlatBoundingBox(FlatGeoPoint p) noexcept
    : lower_left(p), upper_right(p) {}

  constexpr int32_t GetWidth() const noexcept { return upper_right.x - lower_left.x; }
  constexpr int32_t GetHeight() const noexcept { return upper_right.y - lower_left.y; }

  constexpr bool IsInside(FlatGeoPoint p) const noexcept {
    return p.x >= lower_left.x && p.x <= upper_right.x &&
           p.y >= lower_left.y && p.y <= upper_right.y;
  }

  /** Boxes that only touch at an edge or a corner overlap. */
  constexpr bool Overlaps(const FlatBoundingBox &o) const noexcept {
    return !(lower_left.x > o.upper_right.x || upper_right.x < o.lower_left.x ||
             lower_left.y > o.upper_right.y || upper_right.y < o.lower_left.y);
  }

  constexpr void Expand(FlatGeoPoint p) noexcept {
    if (p.x < lower_left.x) lower_left.x = p.x;
    if (p.x > upper_right.x) upper_right.x = p.x;
    if (p.y < lower_left.y) lower_left.y = p.y;
    if (p.y > upper_right.y) upper_right.y = p.y;
  }

  /** Widens the box by @p units on every side. */
  constexpr void Grow(int32_t units) noexcept {
    lower_left.x -= units;
    lower_left.y -= units;
    upper_right.x += units;
    upper_right.y += units;
  }

  constexpr bool operator==(const FlatBoundingBox &) const noexcept = default;
};
