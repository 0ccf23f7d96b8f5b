#pragma once

#include "Task/Route/RouteLink.hpp"
#include "TaskGlide/RoutePlannerConfig.hpp"

#include <array>
#include <climits>
#include <cstdint>

struct GlideSettings;
struct SpeedVector;
class GlidePolar;
class FlatProjection;
class RasterHeightMap;

/** One direction of a route polar. */
struct RoutePolarEntry {
  /** seconds per metre along the ground */
  double time;
  /** metres of height lost per metre */
  double gradient;
  /** 1/gradient, 0 when gradient <= 0 */
  double inv_gradient;
  bool valid;
};

/**
 * Glide performance in 49 directions (anticlockwise from east) with the
 * wind: entries 0 … 48 the straight glide, 49 … 97 the cruise-climb.
 * Turns links into flight times and sets up terrain queries along them.
 */
class RoutePolars {
public:
  static constexpr unsigned ROUTEPOLAR_POINTS = 49;

  /** (trunc(128·cos(2πi/49)), trunc(128·sin(2πi/49))) */
  static const std::array<FlatGeoPoint, ROUTEPOLAR_POINTS> &GetDirections() noexcept;

private:
  std::array<RoutePolarEntry, 2 * ROUTEPOLAR_POINTS> polar_glide{};
  /** seconds per metre of height, 0 when mc <= 0 */
  double climb_penalty = 0;
  int working_floor = 0;
  RoutePlannerConfig config{};
  int cruise_altitude = 0;
  int ceiling = INT_MAX;

public:
  RoutePolars() noexcept { config.SetDefaults(); }

  void Initialise(const GlideSettings &settings, const GlidePolar &polar,
                  const SpeedVector &wind, int working_height) noexcept;

  void SetConfig(const RoutePlannerConfig &_config, int _cruise_altitude,
                 int _ceiling) noexcept;

  const RoutePlannerConfig &GetConfig() const noexcept { return config; }
  int GetCruiseAltitude() const noexcept { return cruise_altitude; }
  int GetCeiling() const noexcept { return ceiling; }
  int GetWorkingFloor() const noexcept { return working_floor; }
  double GetClimbPenalty() const noexcept { return climb_penalty; }

  const RoutePolarEntry &GetEntry(unsigned i) const noexcept {
    return polar_glide[i];
  }

  /** Climbing is allowed and worth something (mc > 0). */
  bool CanClimb() const noexcept {
    return config.allow_climb && climb_penalty > 0;
  }

  /** Metres of height lost gliding along the link. */
  double CalcGlideHeight(const RouteLink &link) const noexcept {
    return polar_glide[link.polar_index].gradient * link.d;
  }

  /** Can the link be flown (see the class comment)? */
  [[gnu::pure]] bool IsAchievable(const RouteLink &link,
                                  bool check_ceiling) const noexcept;

  /** The flight time of the link in whole seconds; -1 when unusable. */
  [[gnu::pure]] int CalcTime(const RouteLink &link) const noexcept;

  /**
   * A link from @p link's first point towards its second point, turned
   * a little to @p side (±1), its end snapped to multiples of 4.
   */
  [[gnu::pure]] RouteLink NeighbourLink(const RouteLink &link, int side,
                                        const FlatProjection &projection) const noexcept;

  /**
   * The end of the glide in direction @p i (wrapping) from @p origin,
   * cut short at the first terrain in its way.
   */
  [[gnu::pure]] FlatGeoPoint ReachIntercept(int i, const AFlatGeoPoint &origin,
                                            const RasterHeightMap *map,
                                            const FlatProjection &projection) const noexcept;

  /**
   * The first terrain obstacle (with the safety margin) on the glide
   * from @p link's first point up to its second point.
   *
   * @return true with @p result set when there is one
   */
  bool Intersection(const RouteLink &link, const RasterHeightMap &map,
                    const FlatProjection &projection,
                    AFlatGeoPoint &result) const noexcept;

  /** The second point's altitude for a link whose first point glides
      up to it: first altitude + gradient × d (rounded up), limited when
      climbing. */
  [[gnu::pure]] int CalcSecondAltitude(const RouteLink &link) const noexcept;
};
