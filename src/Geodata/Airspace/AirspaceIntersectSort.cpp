#include "AirspaceIntersectSort.hpp"
#include "AbstractAirspace.hpp"
#include "GreatCircle.hpp"

AirspaceIntersectionVector
AirspaceIntersectSort::All()
{
  AirspaceIntersectionVector result;

  GeoPoint previous = start;
  bool first = true, waiting = false;

  while (!queue.empty()) {
    const Entry entry = queue.top();
    queue.pop();

    const GeoPoint test = first
      ? start
      : GreatCircleMiddle(previous, entry.point);
    first = false;

    if (airspace.Inside(test)) {
      result.emplace_back(previous, entry.point);
      waiting = false;
    } else {
      if (entry.fraction >= 1)
        break;
      waiting = true;
    }

    previous = entry.point;
  }

  /* entered, and the exit lies beyond the segment's end */
  if (waiting)
    result.emplace_back(previous, previous);

  return result;
}
