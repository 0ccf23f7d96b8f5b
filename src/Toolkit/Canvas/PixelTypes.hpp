#pragma once

#include <algorithm>
#include <cstdint>

/** A canvas position; y grows downwards. */
struct PixelPoint {
  int32_t x = 0, y = 0;

  constexpr PixelPoint() noexcept = default;
  constexpr PixelPoint(int32_t _x, int32_t _y) noexcept :x(_x), y(_y) {}

  constexpr bool operator==(const PixelPoint &) const noexcept = default;

  constexpr PixelPoint operator+(PixelPoint o) const noexcept {
    return {x + o.x, y + o.y};
  }
  constexpr PixelPoint operator-(PixelPoint o) const noexcept {
    return {x - o.x, y - o.y};
  }
  constexpr PixelPoint &operator+=(PixelPoint o) noexcept {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr PixelPoint &operator-=(PixelPoint o) noexcept {
    x -= o.x;
    y -= o.y;
    return *this;
  }
};

struct PixelSize {
  uint32_t width = 0, height = 0;

  constexpr PixelSize() noexcept = default;
  constexpr PixelSize(uint32_t _width, uint32_t _height) noexcept
    :width(_width), height(_height) {}

  constexpr bool operator==(const PixelSize &) const noexcept = default;
};

/** Right and bottom are exclusive. */
struct PixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  constexpr PixelRect() noexcept = default;
  constexpr PixelRect(int32_t _left, int32_t _top,
                      int32_t _right, int32_t _bottom) noexcept
    :left(_left), top(_top), right(_right), bottom(_bottom) {}
  constexpr PixelRect(PixelPoint origin, PixelSize size) noexcept
    :left(origin.x), top(origin.y),
     right(origin.x + int32_t(size.width)),
     bottom(origin.y + int32_t(size.height)) {}
  constexpr explicit PixelRect(PixelSize size) noexcept
    :PixelRect(PixelPoint{0, 0}, size) {}

  /** The square of half-size @p n around @p p. */
  static constexpr PixelRect Around(PixelPoint p, int32_t n) noexcept {
    return PixelRect{p.x, p.y, p.x, p.y}.WithGrow(n);
  }

  constexpr bool operator==(const PixelRect &) const noexcept = default;

  constexpr int32_t GetWidth() const noexcept { return right - left; }
  constexpr int32_t GetHeight() const noexcept { return bottom - top; }
  constexpr PixelSize GetSize() const noexcept {
    return {uint32_t(GetWidth()), uint32_t(GetHeight())};
  }
  constexpr PixelPoint GetTopLeft() const noexcept { return {left, top}; }
  constexpr PixelPoint GetBottomRight() const noexcept {
    return {right, bottom};
  }
  constexpr bool IsEmpty() const noexcept {
    return left >= right || top >= bottom;
  }

  constexpr bool Contains(PixelPoint p) const noexcept {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }

  /** Whether both share at least one pixel. */
  constexpr bool Overlaps(const PixelRect &o) const noexcept {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }

  /** Moves every side outwards by @p n. */
  constexpr void Grow(int32_t n) noexcept {
    left -= n;
    top -= n;
    right += n;
    bottom += n;
  }

  constexpr PixelRect WithGrow(int32_t n) const noexcept {
    PixelRect r = *this;
    r.Grow(n);
    return r;
  }

  constexpr void Offset(PixelPoint d) noexcept {
    left += d.x;
    right += d.x;
    top += d.y;
    bottom += d.y;
  }

  /** The common part; empty (left >= right or top >= bottom) when none. */
  constexpr PixelRect Intersection(const PixelRect &o) const noexcept {
    return {std::max(left, o.left), std::max(top, o.top),
            std::min(right, o.right), std::min(bottom, o.bottom)};
  }
};

/**
 * The vertex format in which shapes are handed to GL (two GL_SHORT
 * components).  Canvas operations taking PixelPoint clip before they
 * narrow to this type; arrays of it are passed on as they are.
 */
struct BulkPixelPoint {
  int16_t x = 0, y = 0;

  constexpr BulkPixelPoint() noexcept = default;
  constexpr BulkPixelPoint(int16_t _x, int16_t _y) noexcept :x(_x), y(_y) {}

  constexpr bool operator==(const BulkPixelPoint &) const noexcept = default;

  constexpr operator PixelPoint() const noexcept { return {x, y}; }
};

template<typename T>
struct Point2D {
  T x{}, y{};

  constexpr Point2D() noexcept = default;
  constexpr Point2D(T _x, T _y) noexcept :x(_x), y(_y) {}

  constexpr bool operator==(const Point2D &) const noexcept = default;
};

using FloatPoint2D = Point2D<float>;
