#include "TargetLogic.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "MovingMapProjection/WindowProjection.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TargetLogic {

static constexpr double PI = std::numbers::pi;

unsigned
ChooseIndex(int given, unsigned active, unsigned count) noexcept
{
  if (count == 0)
    return 0;
  const unsigned i = given >= 0 ? unsigned(given) : active;
  return std::min(i, count - 1);
}

unsigned
StepIndex(unsigned index, int delta, unsigned count) noexcept
{
  if (count == 0)
    return 0;
  if (delta > 0)
    return index + 1 >= count ? 0 : index + 1;
  return index == 0 || index >= count ? count - 1 : index - 1;
}

double
VisibleRadius(unsigned shape, double radius) noexcept
{
  if (shape > 11 || radius < 2000 / 1.3)
    return 2000;
  return 1.3 * radius;
}

std::optional<RangeRadial>
EditRange(RangeRadial current, double percent) noexcept
{
  const double range = percent / 100;
  if (range == current.range)
    return std::nullopt;

  RangeRadial result = current;
  if ((range < 0) != (current.range < 0))
    result.radial = current.radial.Radians() < 0
      ? current.radial + Angle::Radians(PI)
      : current.radial - Angle::Radians(PI);
  result.range = range;
  return result;
}

std::optional<RangeRadial>
EditRadial(RangeRadial current, double degrees, bool &renormalised) noexcept
{
  double radial = Angle::Degrees(degrees).Radians();
  renormalised = false;
  if (radial == current.radial.Radians())
    return std::nullopt;

  if (radial >= PI) {
    radial -= 2 * PI;
    renormalised = true;
  } else if (radial <= -PI) {
    radial += 2 * PI;
    renormalised = true;
  }

  RangeRadial result = current;
  if ((std::fabs(radial) > PI / 2) != (std::fabs(current.radial.Radians()) > PI / 2))
    result.range = -current.range;
  result.radial = Angle::Radians(radial);
  return result;
}

RangeRadial
ComputeRangeRadial(const GeoPoint &reference, const GeoPoint &previous,
                   const GeoPoint &target, const GeoPoint &min,
                   const GeoPoint &max, double hint) noexcept
{
  double radial = (reference.EllipsoidBearing(target) -
                   previous.EllipsoidBearing(reference)).Radians();
  radial = std::fmod(radial, 2 * PI);
  if (radial < 0)
    radial += 2 * PI;
  if (radial > PI)
    radial -= 2 * PI;

  double d = reference.EllipsoidDistance(target);
  if (std::fabs(radial) > PI / 2)
    d = -d;

  const double limit = reference.EllipsoidDistance(d < 0 ? min : max);
  double range = limit > 0 ? std::clamp(d / limit, -1., 1.) : 0.;
  if (hint == 0 && range == 0)
    radial = 0;
  return {range, Angle::Radians(radial)};
}

void
CentreProjection(WindowProjection &projection, const GeoPoint &centre,
                 double radius, PixelSize size) noexcept
{
  projection.SetScreenSize(size);
  projection.SetScreenOrigin({int(size.width / 2), int(size.height / 2)});
  projection.SetScreenAngle(Angle::Zero());
  projection.SetGeoLocation(centre);
  if (radius > 0 && std::min(size.width, size.height) > 0)
    projection.SetScaleToRadius(radius);
  projection.UpdateScreenBounds();
}

DeltaTColour
GetDeltaTColour(double delta, bool in_active_sector) noexcept
{
  if (delta < 0)
    return DeltaTColour::EARLY;
  if (in_active_sector && delta > 300)
    return DeltaTColour::CAN_TURN;
  return DeltaTColour::NORMAL;
}

bool
Drag::Press(PixelPoint p, bool on_target, bool inside) noexcept
{
  if (state != State::NONE)
    return true;
  if (on_target)
    state = inside ? State::INSIDE : State::OUTSIDE;
  else if (inside)
    state = State::TAP;
  else
    return false;
  start = current = p;
  return true;
}

void
Drag::Move(PixelPoint p, bool inside, int hit_radius) noexcept
{
  switch (state) {
  case State::TAP:
    if (std::abs(p.x - start.x) + std::abs(p.y - start.y) > hit_radius)
      state = State::NONE;
    break;
  case State::OUTSIDE:
  case State::INSIDE:
    if (inside) {
      current = p;
      state = State::INSIDE;
    }
    break;
  case State::NONE:
    break;
  }
}

bool
Drag::Release() noexcept
{
  const bool set = state == State::INSIDE || state == State::TAP;
  state = State::NONE;
  return set;
}

} // namespace TargetLogic
