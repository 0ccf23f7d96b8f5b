#pragma once

#include "AirspaceIntersection.hpp"

#include <queue>
#include <vector>

class AbstractAirspace;

/**
 * Turns the points at which a segment crosses an airspace's border into
 * (entry, exit) pairs: the crossings are sorted along the segment, and
 * the middle of each piece between two of them tells whether that piece
 * lies inside.
 */
class AirspaceIntersectSort {
  struct Entry {
    /** 0 at the segment's start, 1 at its end */
    double fraction;
    GeoPoint point;
  };

public:
  /** The queue's ordering: the smallest fraction first. */
  struct Rank {
    bool operator()(const Entry &a, const Entry &b) const noexcept {
      return a.fraction > b.fraction;
    }
  };

private:
  std::priority_queue<Entry, std::vector<Entry>, Rank> queue;
  const GeoPoint &start;
  const AbstractAirspace &airspace;

public:
  AirspaceIntersectSort(const GeoPoint &_start,
                        const AbstractAirspace &_airspace) noexcept
    :start(_start), airspace(_airspace) {}

  void Add(double fraction, const GeoPoint &point) {
    queue.push({fraction, point});
  }

  bool IsEmpty() const noexcept {
    return queue.empty();
  }

  /** Pairs the crossings; empties the queue. */
  AirspaceIntersectionVector All();
};
