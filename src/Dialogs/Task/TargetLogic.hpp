#pragma once

#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <optional>

class WindowProjection;

/** The rules of the target dialog, without its windows. */
namespace TargetLogic {

/** The point shown first: @p given when not negative, else the active one,
    within the task. */
[[gnu::const]] unsigned
ChooseIndex(int given, unsigned active, unsigned count) noexcept;

/** One step, wrapping at both ends. */
[[gnu::const]] unsigned
StepIndex(unsigned index, int delta, unsigned count) noexcept;

/** The radius the map shows around a zone of @p radius metres (negative:
    no radius); shapes above 11 get the fixed view. */
[[gnu::const]] double
VisibleRadius(unsigned shape, double radius) noexcept;

struct RangeRadial {
  /** -1 ... 1 */
  double range;
  Angle radial;
};

/**
 * "Distance" set to @p percent: none when nothing changes; a change of
 * sign turns the radial by half a turn.
 */
std::optional<RangeRadial>
EditRange(RangeRadial current, double percent) noexcept;

/**
 * "Radial" set to @p degrees: none when nothing changes; the radial
 * normalised to (-180°, 180°) (@p renormalised tells when that changed
 * it); crossing a quarter turn negates the range.
 */
std::optional<RangeRadial>
EditRadial(RangeRadial current, double degrees, bool &renormalised) noexcept;

/**
 * The range and radial of @p target in an area with reference
 * @p reference, entered from @p previous, whose nearest and farthest
 * points are @p min and @p max.
 */
[[gnu::pure]] RangeRadial
ComputeRangeRadial(const GeoPoint &reference, const GeoPoint &previous,
                   const GeoPoint &target, const GeoPoint &min,
                   const GeoPoint &max, double hint) noexcept;

/** Centres @p projection north up on @p centre so that @p radius metres
    span half of the smaller side of @p size. */
void
CentreProjection(WindowProjection &projection, const GeoPoint &centre,
                 double radius, PixelSize size) noexcept;

/** How "Delta T" is coloured. */
enum class DeltaTColour { NORMAL, EARLY, CAN_TURN };

/**
 * Red when the estimated task time is below the minimum time; blue in
 * the sector of the active point when the arrival would still be more
 * than 5 minutes late.
 */
[[gnu::const]] DeltaTColour
GetDeltaTColour(double delta_seconds, bool in_active_sector) noexcept;

/** The drag on the target map. */
class Drag {
public:
  enum class State { NONE, OUTSIDE, INSIDE, TAP };

private:
  State state = State::NONE;
  PixelPoint start{0, 0}, current{0, 0};

public:
  State GetState() const noexcept { return state; }
  PixelPoint GetCurrent() const noexcept { return current; }
  bool IsActive() const noexcept { return state != State::NONE; }

  /** @return whether the press is taken (then the pointer is captured) */
  bool Press(PixelPoint p, bool on_target, bool inside) noexcept;
  void Move(PixelPoint p, bool inside, int hit_radius) noexcept;
  /** @return whether the target goes to GetCurrent() */
  bool Release() noexcept;
  void Cancel() noexcept { state = State::NONE; }
};

} // namespace TargetLogic
