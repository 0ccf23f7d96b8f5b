#pragma once

#include "AirspaceAltitude.hpp"
#include "AirspaceIntersection.hpp"
#include "AirspaceInterceptSolution.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "FlightData/Settings/AirspaceClass.hpp"
#include "Foundation/Geo/SearchPointVector.hpp"
#include "Foundation/Util/RadioFrequency.hpp"
#include "Foundation/Util/TransponderCode.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct AircraftState;
struct InterceptPerformance;
class FlatProjection;

enum class AirspaceShape : std::uint8_t {
  CIRCLE = 0,
  POLYGON = 1,
};

/**
 * One airspace: its outline, vertical limits, class and type, radio data
 * and the days on which it is active.  After the builder has set its
 * properties only the altitudes (QNH and ground level), the activity and
 * the route planner's cache change.
 */
class AbstractAirspace {
public:
  /** The value of type that marks an airspace made from a NOTAM. */
  static constexpr AirspaceClass NOTAM_TYPE = AirspaceClass::NOTAM;

  static constexpr std::uint8_t ALL_DAYS = 0xff;

private:
  AirspaceShape shape;
  AirspaceClass airspace_class = AirspaceClass::OTHER;
  /** 0 false, 1 true, 2 unknown */
  std::uint8_t convex;
  bool active = true;

  AirspaceAltitude base = AirspaceAltitude::MSL(0);
  AirspaceAltitude top = AirspaceAltitude::MSL(0);

  std::string name;
  /** Unknown (0) when no type was given */
  AirspaceClass type = AirspaceClass::OTHER;
  /** the radio station; for a NOTAM airspace the NOTAM's key */
  std::string station;

  RadioFrequency radio_frequency = RadioFrequency::Null();
  std::uint16_t transponder_code = NO_TRANSPONDER_CODE_VALUE;

  /** bit d: active on day of week d (0 = Sunday) */
  std::uint8_t days = ALL_DAYS;

protected:
  /** a closed ring: the last point equals the first */
  SearchPointVector border;

private:
  /** the route planner's cache */
  mutable SearchPointVector route_clearance;

protected:
  AbstractAirspace(AirspaceShape _shape, std::uint8_t _convex) noexcept
    :shape(_shape), convex(_convex) {}

public:
  virtual ~AbstractAirspace() noexcept = default;

  AbstractAirspace(const AbstractAirspace &) = delete;
  AbstractAirspace &operator=(const AbstractAirspace &) = delete;

  /** The database's projection and the ground level are keyed on it. */
  [[gnu::pure]] virtual GeoPoint GetReferenceLocation() const noexcept = 0;

  [[gnu::pure]] virtual GeoPoint GetCenter() const noexcept = 0;

  [[gnu::pure]] virtual bool Inside(const GeoPoint &location) const noexcept = 0;

  /**
   * The pieces of the segment from @p start to @p end that lie inside,
   * as (entry, exit) pairs along the segment.
   */
  [[gnu::pure]] virtual AirspaceIntersectionVector
  Intersects(const GeoPoint &start, const GeoPoint &end,
             const FlatProjection &projection) const = 0;

  [[gnu::pure]] virtual GeoPoint
  ClosestPoint(const GeoPoint &location,
               const FlatProjection &projection) const noexcept = 0;

  /** metres */
  [[gnu::pure]] virtual double
  DistanceToBorder(const GeoPoint &location,
                   const FlatProjection &projection) const noexcept = 0;

  /** Inside the vertical band and the outline. */
  [[gnu::pure]] bool Inside(const AircraftState &state) const noexcept;

  [[gnu::pure]] bool InsideBand(const AircraftState &state) const noexcept;

  /**
   * The earliest point at which the aircraft can be inside, over all
   * crossings of the segment from the aircraft to @p end.
   */
  [[gnu::pure]] AirspaceInterceptSolution
  Intercept(const AircraftState &state, const GeoPoint &end,
            const FlatProjection &projection,
            const InterceptPerformance &performance) const;

  /**
   * The same for one (entry, exit) pair, or for one point when both are
   * equal.
   */
  [[gnu::pure]] AirspaceInterceptSolution
  InterceptSegment(const AircraftState &state,
                   const InterceptPerformance &performance,
                   const GeoPoint &start, const GeoPoint &end) const noexcept;

  AirspaceShape GetShape() const noexcept { return shape; }
  std::uint8_t GetConvex() const noexcept { return convex; }

  AirspaceClass GetClass() const noexcept { return airspace_class; }
  AirspaceClass GetType() const noexcept { return type; }

  /** The type when there is one, else the class. */
  AirspaceClass GetClassOrType() const noexcept {
    return type != AirspaceClass::OTHER ? type : airspace_class;
  }

  const std::string &GetName() const noexcept { return name; }
  const std::string &GetStation() const noexcept { return station; }
  RadioFrequency GetRadioFrequency() const noexcept { return radio_frequency; }
  std::uint16_t GetTransponderCode() const noexcept { return transponder_code; }

  const AirspaceAltitude &GetBase() const noexcept { return base; }
  const AirspaceAltitude &GetTop() const noexcept { return top; }

  std::uint8_t GetDays() const noexcept { return days; }
  bool IsActive() const noexcept { return active; }

  const SearchPointVector &GetPoints() const noexcept { return border; }

  SearchPointVector &GetClearance() const noexcept { return route_clearance; }
  void ClearClearance() const noexcept { route_clearance.clear(); }

  /** The key of the NOTAM this airspace was made from, if any. */
  [[gnu::pure]] std::optional<std::string_view> GetNotamKey() const noexcept;

  /** Properties set by the builder once after construction. */
  void SetProperties(std::string &&_name, std::string &&_station,
                     AirspaceClass _class, AirspaceClass _type,
                     const AirspaceAltitude &_base,
                     const AirspaceAltitude &_top) noexcept;

  void SetRadio(RadioFrequency frequency, std::uint16_t code) noexcept {
    radio_frequency = frequency;
    transponder_code = code;
  }

  void SetDays(std::uint8_t mask) noexcept { days = mask; }

  /** Active exactly when the day mask and @p mask share a day. */
  void SetActivity(std::uint8_t mask) noexcept {
    active = (days & mask) != 0;
  }

  bool NeedGroundLevel() const noexcept {
    return base.reference == AltitudeDatum::AGL ||
      top.reference == AltitudeDatum::AGL;
  }

  void SetGroundLevel(double terrain_height) noexcept {
    base.SetGroundLevel(terrain_height);
    top.SetGroundLevel(terrain_height);
  }

  void SetFlightLevel(AtmosphericPressure qnh) noexcept {
    base.SetFlightLevel(qnh);
    top.SetFlightLevel(qnh);
  }

  /** Projects the border (in place) and returns its box, widened by one
      unit; all zeros for an empty border. */
  FlatBoundingBox Project(const FlatProjection &projection) noexcept {
    border.Project(projection);
    return border.CalculateFlatBounds();
  }
};

using AirspacePtr = std::shared_ptr<AbstractAirspace>;
using ConstAirspacePtr = std::shared_ptr<const AbstractAirspace>;
