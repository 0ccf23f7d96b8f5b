#pragma once

#include "Task/Route/TerrainRoute.hpp"
#include "Geodata/Airspace/Airspaces.hpp"

/**
 * The route planner's filter for copying airspaces: those whose band
 * meets h_min … h_max and that hold neither end of the route (a route
 * may start or end inside an airspace).
 */
class AirspacePredicateHeightRangeExcludeTwo {
  int h_min, h_max;
  AGeoPoint p1, p2;

public:
  AirspacePredicateHeightRangeExcludeTwo(int _h_min, int _h_max,
                                         const AGeoPoint &_p1,
                                         const AGeoPoint &_p2) noexcept
    :h_min(_h_min), h_max(_h_max), p1(_p1), p2(_p2) {}

  [[gnu::pure]] bool operator()(const AbstractAirspace &airspace) const noexcept;
};

/** The route planner with airspace (and terrain) as obstacles. */
class AirspaceRoute : public TerrainRoute {
  /** the route's own copy of the airspaces near the route */
  Airspaces m_airspaces;

  /** the airspace that blocked the last link checked, with the crossing */
  ConstAirspacePtr hit_airspace;
  AFlatGeoPoint hit_point{0, 0, 0};

public:
  void Reset() noexcept override;

  /**
   * Copies the airspaces near the route from @p master that lie in the
   * search's altitude band, pass @p condition and hold neither end.
   */
  void Synchronise(const Airspaces &master, const AirspacePredicate &condition,
                   const AGeoPoint &origin, const AGeoPoint &destination);

  const Airspaces &GetAirspaces() const noexcept { return m_airspaces; }

  /**
   * The airspace outline used for detours: its convex hull in the flat
   * plane, each vertex pushed 5 units outwards; cached in the airspace.
   */
  const SearchPointVector &GetClearance(const AbstractAirspace &airspace) const;

  /**
   * The airspace blocking @p link first (nearest its first point), or
   * null; @p point receives the crossing with its altitude.
   */
  ConstAirspacePtr FirstIntersecting(const RouteLink &link,
                                     AFlatGeoPoint &point) const;

protected:
  bool IsTrivial() const noexcept override;
  bool CheckClearance(const RouteLink &link) noexcept override;
  void AddNearby(const RouteLink &link) override;
  void OnSolve(const AGeoPoint &origin, const AGeoPoint &destination) noexcept override;
  bool CheckSecondary(const RouteLink &link) override;

private:
  void AddAirspaceDetour(const RouteLink &blocked, FlatGeoPoint p);
};
