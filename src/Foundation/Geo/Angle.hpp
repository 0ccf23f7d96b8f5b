#pragma once

#include "Foundation/Math/ConstexprMath.hpp"

#include <array>
#include <cmath>
#include <compare>
#include <cstdint>
#include <utility>

/**
 * An angle in radians.  Directions and differences of directions are
 * normalised with the program's own full turn 6.28318530718, which is a
 * little larger than 2π at double precision; stored data and every
 * comparison of directions depend on that value.
 */
class Angle {
  double value;

  constexpr explicit Angle(double radians) noexcept : value(radians) {}

public:
  static constexpr double kPi = 3.141592653589793;
  /** The program's full turn (not 2π at double precision). */
  static constexpr double kFullTurn = 6.28318530718;
  /** Latitude limit used by the clamps of the geodesy routines. */
  static constexpr double kQuarterTurn = 1.5707963268;
  static constexpr double kDegreesToRadians = kPi / 180.;
  static constexpr double kRadiansToDegrees = 57.2957795131;
  /** From this magnitude on, a remainder replaces repeated addition. */
  static constexpr double kRemainderThreshold = 6433.98175455232;

  /** Uninitialised, like a plain double. */
  Angle() noexcept = default;

  static constexpr Angle Zero() noexcept { return Angle(0.); }
  static constexpr Angle Radians(double r) noexcept { return Angle(r); }
  static constexpr Angle Degrees(double d) noexcept {
    return Angle(d * kDegreesToRadians);
  }
  static constexpr Angle HalfCircle() noexcept { return Angle(kPi); }
  static constexpr Angle FullCircle() noexcept { return Angle(kFullTurn); }
  static constexpr Angle QuarterCircle() noexcept { return Angle(kQuarterTurn); }

  static Angle FromXY(double x, double y) noexcept {
    return Angle(std::atan2(y, x));
  }
  static Angle asin(double x) noexcept { return Angle(std::asin(x)); }
  static Angle acos(double x) noexcept { return Angle(std::acos(x)); }

  constexpr double Radians() const noexcept { return value; }
  constexpr double Degrees() const noexcept { return value * kRadiansToDegrees; }

  double AbsoluteRadians() const noexcept { return std::fabs(value); }
  double AbsoluteDegrees() const noexcept {
    return std::fabs(value) * kRadiansToDegrees;
  }
  Angle Absolute() const noexcept { return Angle(std::fabs(value)); }

  double sin() const noexcept { return std::sin(value); }
  double cos() const noexcept { return std::cos(value); }
  double tan() const noexcept { return std::tan(value); }

  /** Sine and cosine from one library call. */
  std::pair<double, double> SinCos() const noexcept {
    double s, c;
    ::sincos(value, &s, &c);
    return {s, c};
  }

  /** Normalised to [0, 6.28318530718); infinity gives 0, NaN stays NaN. */
  Angle AsBearing() const noexcept {
    /* inline for the common case: inner loops normalise a lot */
    if (value >= 0 && value < kFullTurn)
      return *this;
    return NormaliseBearing();
  }

  /** Normalised to (-π, π]; infinity gives 0, NaN stays NaN. */
  Angle AsDelta() const noexcept {
    if (value > -kPi && value <= kPi)
      return *this;
    return NormaliseDelta();
  }

  /** The opposite direction as a bearing. */
  Angle Reciprocal() const noexcept {
    return Angle(value + kPi).AsBearing();
  }

  /**
   * On the arc running from @p start in the positive direction to
   * @p end, both ends included.  NaN gives false.
   */
  bool IsBetween(Angle start, Angle end) const noexcept {
    const Angle width = (end - start).AsBearing();
    const Angle d = (*this - start).AsBearing();
    return d.value <= width.value;
  }

  /** Whether the normalised difference to @p reference is within ±tolerance. */
  bool IsInRange(Angle reference, Angle tolerance) const noexcept {
    const double d = (*this - reference).AsDelta().value;
    return d >= -tolerance.value && d <= tolerance.value;
  }

  bool CompareRoughly(Angle other, Angle tolerance) const noexcept {
    return IsInRange(other, tolerance);
  }

  /**
   * The angle at fraction @p t of the shorter arc to @p b (not
   * normalised).
   */
  Angle Fraction(Angle b, double t) const noexcept {
    if (value == b.value)
      return b;
    return Angle(value + t * (b - *this).AsDelta().value);
  }

  /**
   * The bisector of the larger arc between this direction and @p b: the
   * side facing away from the smaller arc.
   */
  Angle HalfAngle(Angle b) const noexcept;

  constexpr Angle Half() const noexcept { return Angle(value * 0.5); }

private:
  [[gnu::pure]] Angle NormaliseBearing() const noexcept;
  [[gnu::pure]] Angle NormaliseDelta() const noexcept;

public:

  constexpr Angle operator-() const noexcept { return Angle(-value); }
  constexpr Angle operator+(Angle o) const noexcept { return Angle(value + o.value); }
  constexpr Angle operator-(Angle o) const noexcept { return Angle(value - o.value); }
  constexpr Angle operator*(double f) const noexcept { return Angle(value * f); }
  constexpr Angle operator/(double f) const noexcept { return Angle(value / f); }
  constexpr double operator/(Angle o) const noexcept { return value / o.value; }
  constexpr Angle &operator+=(Angle o) noexcept { value += o.value; return *this; }
  constexpr Angle &operator-=(Angle o) noexcept { value -= o.value; return *this; }
  constexpr Angle &operator*=(double f) noexcept { value *= f; return *this; }
  constexpr Angle &operator/=(double f) noexcept { value /= f; return *this; }

  constexpr bool operator==(const Angle &) const noexcept = default;
  constexpr auto operator<=>(const Angle &) const noexcept = default;
};

constexpr Angle operator*(double f, Angle a) noexcept { return a * f; }

namespace FastTrig {

constexpr unsigned kTableSize = 4096;

constexpr std::array<double, kTableSize> MakeSineTable() noexcept {
  std::array<double, kTableSize> t{};
  for (unsigned i = 0; i < kTableSize; ++i)
    t[i] = ConstexprMath::Sin(i * Angle::kFullTurn / kTableSize);
  return t;
}

/** Entry i is sin(i × 6.28318530718 / 4096). */
inline constexpr std::array<double, kTableSize> kSineTable = MakeSineTable();

/** 4096 / 6.28318530718 */
constexpr double kIndexScale = 651.8986469043604;
/** 10 × 4096 + 0.5: rounds to the nearest entry and keeps small negative angles positive. */
constexpr double kIndexOffset = 40960.5;

constexpr unsigned Index(double radians) noexcept {
  return static_cast<unsigned>(
           static_cast<int64_t>(radians * kIndexScale + kIndexOffset)) &
         (kTableSize - 1);
}

} // namespace FastTrig

/** Table sine without interpolation. */
constexpr double FastSine(double radians) noexcept {
  return FastTrig::kSineTable[FastTrig::Index(radians)];
}

/** Table cosine without interpolation. */
constexpr double FastCosine(double radians) noexcept {
  return FastTrig::kSineTable[(FastTrig::Index(radians) + 1024) &
                              (FastTrig::kTableSize - 1)];
}

constexpr double FastSine(Angle a) noexcept { return FastSine(a.Radians()); }
constexpr double FastCosine(Angle a) noexcept { return FastCosine(a.Radians()); }
