#pragma once

#include "AbstractAirspace.hpp"
#include "Foundation/Geo/FlatBoundingBox.hpp"

#include <memory>

class FlatProjection;

/**
 * An entry of the airspace index: the airspace's flat box in the
 * database's projection and the airspace itself.
 */
class Airspace {
  FlatBoundingBox box;
  AirspacePtr airspace;

public:
  /** Projects the airspace's border (in place) and takes its box. */
  Airspace(AirspacePtr _airspace, const FlatProjection &projection) noexcept
    :box(_airspace->Project(projection)), airspace(std::move(_airspace)) {}

  /** For an airspace whose border was projected already, with its box. */
  Airspace(AirspacePtr _airspace, const FlatBoundingBox &_box) noexcept
    :box(_box), airspace(std::move(_airspace)) {}

  const FlatBoundingBox &GetBoundingBox() const noexcept {
    return box;
  }

  const AbstractAirspace &GetAirspace() const noexcept {
    return *airspace;
  }

  ConstAirspacePtr GetAirspacePtr() const noexcept {
    return airspace;
  }

  /** For the database's updates of altitudes and activity. */
  AbstractAirspace &GetMutableAirspace() const noexcept {
    return *airspace;
  }

  const AirspacePtr &GetMutablePtr() const noexcept {
    return airspace;
  }
};
