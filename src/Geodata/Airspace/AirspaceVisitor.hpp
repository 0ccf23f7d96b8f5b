#pragma once

#include "AbstractAirspace.hpp"
#include "AirspaceIntersection.hpp"

#include <functional>

/** Receives the airspaces of a database query. */
class AirspaceVisitor {
public:
  virtual ~AirspaceVisitor() noexcept = default;

  virtual void Visit(ConstAirspacePtr airspace) = 0;
};

/**
 * A visitor of the airspaces crossed by a segment; the database stores
 * the crossings of the current airspace in it before Visit() is called.
 */
class AirspaceIntersectionVisitor : public AirspaceVisitor {
protected:
  AirspaceIntersectionVector intersections;

public:
  void SetIntersections(AirspaceIntersectionVector &&v) noexcept {
    intersections = std::move(v);
  }

  const AirspaceIntersectionVector &GetIntersections() const noexcept {
    return intersections;
  }
};

/** A filter over airspaces, as the database's searches take it. */
using AirspacePredicate = std::function<bool(const AbstractAirspace &)>;

/** Turns any filter object with a call operator into an AirspacePredicate. */
template<typename P>
AirspacePredicate
WrapAirspacePredicate(P &&predicate)
{
  return [p = std::forward<P>(predicate)](const AbstractAirspace &a) {
    return p(a);
  };
}
