#include "Foundation/Geo/AngleRange.hpp"

bool
AngleRange::Extend(Angle value) noexcept
{
  const Angle width = (end - start).AsBearing();
  /* how far value lies before the start, going forwards */
  const Angle ahead = (start - value).AsBearing();
  if ((width + ahead).Radians() >= Angle::kFullTurn)
    return false;

  if (ahead < (value - end).AsBearing())
    start = value;
  else
    end = value;
  return true;
}

bool
AngleRange::IntersectWith(const AngleRange &other) noexcept
{
  bool result;
  if (IsInside(other.start)) {
    start = other.start;
    result = true;
  } else
    result = other.IsInside(start);

  if (IsInside(other.end)) {
    end = other.end;
    return true;
  }

  return other.IsInside(end) || result;
}
