#pragma once

#include "Foundation/Geo/SearchPointVector.hpp"
#include "Task/ObservationZones/ObservationZone.hpp"

struct AircraftState;

/**
 * The places of a task point that the distance searches choose from: the
 * waypoint alone, the convex hull of the fixes inside the zone, the zone's
 * boundary, and the points the searches chose.
 */
class SampledTaskPoint {
  bool boundary_scored;
  bool past = false;

  SearchPointVector nominal_points;
  SearchPointVector sampled_points;
  SearchPointVector boundary_points;

  SearchPoint search_max_total;
  SearchPoint search_max;
  SearchPoint search_min;

public:
  /** At most this many samples are kept; beyond, the hull is thinned. */
  static constexpr std::size_t kMaxSamples = 64;

  SampledTaskPoint(const GeoPoint &location, bool _boundary_scored) noexcept;

  /** Scored by the farthest point reached in the zone rather than from its centre. */
  bool IsBoundaryScored() const noexcept { return boundary_scored; }

  /** Set by the ordered task for points already flown. */
  bool IsPast() const noexcept { return past; }
  void SetPast(bool _past) noexcept { past = _past; }

  bool HasSampled() const noexcept { return !sampled_points.empty(); }

  const SearchPointVector &GetNominalPoints() const noexcept { return nominal_points; }
  const SearchPointVector &GetSamplePoints() const noexcept { return sampled_points; }
  const SearchPointVector &GetBoundaryPoints() const noexcept { return boundary_points; }

  /**
   * Adds a fix known to be inside the zone: nothing when it lies inside the
   * sample hull, else the hull grows (and is thinned beyond 64 points).
   * Returns whether the samples changed.
   */
  bool AddInsideSample(const AircraftState &state, const FlatProjection &projection);

  /** Empties the samples. */
  void ResetSampled() noexcept { sampled_points.clear(); }

  /** Leaves only the given fix in the samples. */
  void ClearSampleAllButLast(const AircraftState &state, const FlatProjection &projection);

  /**
   * Takes a new zone boundary (projected) and puts the maximum and the minimum
   * point back on the nominal point.
   */
  void UpdateOZ(const FlatProjection &projection, const OZBoundary &boundary);

  /** Recomputes the flat positions after the projection changed. */
  void UpdateProjection(const FlatProjection &projection) noexcept;

  const SearchPoint &GetSearchMax() const noexcept { return search_max; }
  const SearchPoint &GetSearchMin() const noexcept { return search_min; }
  const SearchPoint &GetSearchMaxTotal() const noexcept { return search_max_total; }
  void SetSearchMax(const SearchPoint &p) noexcept { search_max = p; }
  void SetSearchMin(const SearchPoint &p) noexcept { search_min = p; }
  void SetSearchMaxTotal(const SearchPoint &p) noexcept { search_max_total = p; }

  const GeoPoint &GetLocationMax() const noexcept { return search_max.GetLocation(); }
  const GeoPoint &GetLocationMin() const noexcept { return search_min.GetLocation(); }
};
