#pragma once

#include "Task/Route/AStar.hpp"
#include "Task/Route/RouteLink.hpp"
#include "Task/Route/RoutePolars.hpp"
#include "Foundation/Geo/FlatProjection.hpp"

#include <queue>
#include <span>
#include <unordered_set>
#include <vector>

/**
 * Finds a glide path between two points with an A* search on the flat
 * plane.  The origin is the low end (the point to arrive at, with the
 * altitude to arrive with), the destination the high end (the aircraft).
 * Subclasses add the obstacles.
 */
class RoutePlanner {
public:
  /** x × 104729 + y in wrapping unsigned arithmetic. */
  struct RoutePointHasher {
    static constexpr uint32_t Hash(FlatGeoPoint p) noexcept {
      return uint32_t(p.x) * 104729u + uint32_t(p.y);
    }

    std::size_t operator()(const AFlatGeoPoint &p) const noexcept {
      return Hash(p);
    }
  };

  using Solution = std::vector<AGeoPoint>;

protected:
  FlatProjection projection;
  RoutePolars rpolars_route;

  /** the lowest and highest altitude met in the last search; -1 after a reset */
  int h_min = -1, h_max = -1;

  AStar<AFlatGeoPoint, RoutePointHasher> planner;

  /** the convex hull of the detour points used so far (anticlockwise) */
  std::vector<FlatGeoPoint> search_hull;

  std::unordered_set<RouteLinkBase, RouteLinkBase::Hasher> processed;

  std::queue<RouteLink> links;

  Solution solution;

  bool have_last = false;
  AGeoPoint origin_last, destination_last;

  AFlatGeoPoint origin, destination;

  bool dirty = true;

public:
  RoutePlanner() noexcept;
  virtual ~RoutePlanner() noexcept = default;

  RoutePlanner(const RoutePlanner &) = delete;
  RoutePlanner &operator=(const RoutePlanner &) = delete;

  virtual void Reset() noexcept;

  /**
   * @return true when the search reached the destination (also along
   * the straight line); otherwise the solution is the straight line
   */
  bool Solve(const AGeoPoint &origin, const AGeoPoint &destination,
             const RoutePlannerConfig &config, int ceiling);

  /** The polyline from the origin to the destination. */
  const Solution &GetSolution() const noexcept { return solution; }

  RoutePolars &GetRoutePolars() noexcept { return rpolars_route; }
  const RoutePolars &GetRoutePolars() const noexcept { return rpolars_route; }

  const FlatProjection &GetProjection() const noexcept { return projection; }

  int GetHeightMin() const noexcept { return h_min; }
  int GetHeightMax() const noexcept { return h_max; }

  /** The detour points accepted by the last search (its hull). */
  const std::vector<FlatGeoPoint> &GetSearchHull() const noexcept {
    return search_hull;
  }

  /**
   * Turns the nodes of a path (origin first) into the solution: a point
   * where a climb is needed is inserted in front of each higher point,
   * and the end points at the origin's and destination's places take
   * those exact locations.
   */
  static Solution BuildPolyline(std::span<const AFlatGeoPoint> path,
                                const RoutePolars &polars,
                                const FlatProjection &projection,
                                const AGeoPoint &origin,
                                const AGeoPoint &destination);

protected:
  virtual bool IsTrivial() const noexcept { return !dirty; }

  /** Is the link free of obstacles?  May remember the obstacle for AddNearby(). */
  virtual bool CheckClearance(const RouteLink &link) noexcept = 0;

  /** Adds detours around the obstacle CheckClearance() found on @p link. */
  virtual void AddNearby(const RouteLink &link) = 0;

  virtual void OnSolve(const AGeoPoint &origin, const AGeoPoint &destination) noexcept;

  virtual bool CheckSecondary([[maybe_unused]] const RouteLink &link) {
    return true;
  }

  /** Inserts the link into the processed set; false when it was there. */
  bool IsNew(const RouteLinkBase &link) {
    return processed.insert(link).second;
  }

  void AddCandidate(const RouteLink &link);
  void AddShortcut(const AFlatGeoPoint &p);

  bool IsInsideSearchHull(FlatGeoPoint p) const noexcept;
  void AddToSearchHull(FlatGeoPoint p);

  /** Queues a detour link when it is new. */
  void Enqueue(const RouteLink &link) {
    if (IsNew(link))
      links.push(link);
  }

private:
  void CheckLink(const RouteLink &link);
  void BuildSolution();
  void ClearSearch() noexcept;
};

/** Convex hull (anticlockwise, no collinear points) of flat points. */
std::vector<FlatGeoPoint>
FlatConvexHull(std::vector<FlatGeoPoint> points);

/** Is @p p inside or on the border of the anticlockwise convex @p hull? */
[[gnu::pure]] bool
FlatHullContains(std::span<const FlatGeoPoint> hull, FlatGeoPoint p) noexcept;
