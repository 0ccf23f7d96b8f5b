#pragma once

#include "Airspace.hpp"
#include "AirspaceVisitor.hpp"
#include "FlatGeometryAdapter.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/Geo/FlatProjection.hpp"

#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include <cstdint>
#include <deque>
#include <ranges>
#include <vector>

struct AircraftState;
struct InterceptPerformance;
class RasterTerrain;

/**
 * The airspace database: every airspace in an R*-tree over integer boxes
 * of a local flat projection.  Airspaces added are indexed only by the
 * next Optimise().  There is no lock: writers suspend the readers first.
 */
class Airspaces {
  struct Indexable {
    using result_type = const FlatBoundingBox &;

    result_type operator()(const Airspace &a) const noexcept {
      return a.GetBoundingBox();
    }
  };

public:
  using Tree = boost::geometry::index::rtree<Airspace,
                                             boost::geometry::index::rstar<16, 4, 4, 32>,
                                             Indexable>;

private:
  /** the QNH last applied; 0 after Add() */
  AtmosphericPressure qnh = AtmosphericPressure::Zero();

  /** the day mask last applied; 255 after Add() */
  std::uint8_t day_mask = 0xff;

  Tree tree;

  BoundsProjection projection;

  /** added since the last Optimise() */
  std::deque<AirspacePtr> pending;

  unsigned serial = 0;

public:
  Airspaces() noexcept;
  ~Airspaces() noexcept;

  Airspaces(const Airspaces &) = delete;
  Airspaces &operator=(const Airspaces &) = delete;

  /** Queues an airspace for the next Optimise(); null is ignored. */
  void Add(AirspacePtr airspace);

  /** Indexes the queued airspaces, recentring the projection (and
      indexing everything again when its centre moved). */
  void Optimise();

  /** Drops every airspace; serial, QNH and day mask stay. */
  void Clear() noexcept;

  /**
   * Exchanges the airspaces, the index, the projection and the applied
   * QNH and day mask with @p other in one step.  Each database keeps its
   * own serial and advances it, so readers of either one see a change.
   */
  void Swap(Airspaces &other) noexcept;

  bool IsEmpty() const noexcept {
    return tree.empty() && pending.empty();
  }

  /** the number of indexed airspaces */
  std::size_t GetSize() const noexcept {
    return tree.size();
  }

  /** Changes whenever the set of airspaces changed. */
  unsigned GetSerial() const noexcept {
    return serial;
  }

  /** The projection that Intersects(), ClosestPoint() and
      DistanceToBorder() of these airspaces must receive. */
  const FlatProjection &GetProjection() const noexcept {
    return projection;
  }

  AtmosphericPressure GetQNH() const noexcept {
    return qnh;
  }

  std::uint8_t GetDayMask() const noexcept {
    return day_mask;
  }

  /** Every indexed value in index order (not the pending ones). */
  auto QueryAll() const noexcept {
    return std::ranges::subrange(tree.begin(), tree.end());
  }

  /**
   * Calls @p f with every value whose box meets the square of half-width
   * @p range metres around @p location.  A box test only.
   */
  template<typename F>
  void QueryWithinRange(const GeoPoint &location, double range, F &&f) const {
    tree.query(boost::geometry::index::intersects(RangeBox(location, range)),
               boost::make_function_output_iterator(std::ref(f)));
  }

  [[gnu::pure]] std::vector<Airspace>
  QueryWithinRange(const GeoPoint &location, double range) const;

  /** Calls @p f with every value whose airspace contains @p location. */
  template<typename F>
  void QueryInside(const GeoPoint &location, F &&f) const {
    namespace bgi = boost::geometry::index;
    tree.query(bgi::intersects(projection.ProjectInteger(location)) &&
               bgi::satisfies([&location](const Airspace &a) {
                 return a.GetAirspace().Inside(location);
               }),
               boost::make_function_output_iterator(std::ref(f)));
  }

  [[gnu::pure]] std::vector<Airspace>
  QueryInside(const GeoPoint &location) const;

  /** The same, inside the vertical band as well. */
  [[gnu::pure]] std::vector<Airspace>
  QueryInside(const AircraftState &state) const;

  /** Calls @p f with every value whose box meets the flat segment. */
  template<typename F>
  void QueryIntersecting(const GeoPoint &start, const GeoPoint &end, F &&f) const {
    namespace bgi = boost::geometry::index;
    const FlatGeoPoint a = projection.ProjectInteger(start);
    const FlatGeoPoint b = projection.ProjectInteger(end);
    FlatBoundingBox box(a);
    box.Expand(b);
    tree.query(bgi::intersects(box) &&
               bgi::satisfies([a, b](const Airspace &v) {
                 return SegmentMeetsBox(a, b, v.GetBoundingBox());
               }),
               boost::make_function_output_iterator(std::ref(f)));
  }

  [[gnu::pure]] std::vector<Airspace>
  QueryIntersecting(const GeoPoint &start, const GeoPoint &end) const;

  /**
   * Visits every airspace that the segment crosses, with its crossings;
   * with @p include_inside also every one that holds both ends, with the
   * one pair (start, end).
   */
  void VisitIntersecting(const GeoPoint &start, const GeoPoint &end,
                         bool include_inside,
                         AirspaceIntersectionVisitor &visitor) const;

  /** Applies a QNH to the flight levels; nothing when it is the same
      whole hectopascal as last time. */
  void SetFlightLevels(AtmosphericPressure pressure) noexcept;

  /** Applies a weekday mask; nothing when it did not change. */
  void SetActivity(std::uint8_t mask) noexcept;

  void ClearClearance() const noexcept;

  /** Takes the terrain height under each airspace that has a limit above
      ground; no data counts as 0 m. */
  void SetGroundLevels(const RasterTerrain &terrain) noexcept;

  /**
   * Makes this copy hold the values of @p master within @p range of
   * @p location that pass @p predicate.
   *
   * @return whether the copy changed
   */
  bool SynchroniseInRange(const Airspaces &master, const GeoPoint &location,
                          double range, const AirspacePredicate &predicate);

  std::vector<Airspace> CopyValues() const;

  /**
   * The airspace that the aircraft can reach first within @p max_time
   * seconds, or null.
   */
  ConstAirspacePtr FindSoonest(const AircraftState &state,
                               const InterceptPerformance &performance,
                               const AirspacePredicate &predicate,
                               double max_time) const;

  /** Does the segment a-b meet the box (edges included)? */
  [[gnu::pure]] static bool SegmentMeetsBox(FlatGeoPoint a, FlatGeoPoint b,
                                             const FlatBoundingBox &box) noexcept;

private:
  [[gnu::pure]] FlatBoundingBox RangeBox(const GeoPoint &location,
                                         double range) const noexcept;
};
