#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <functional>

class MapItemList;

/**
 * What the map needs of the weather stations (the METAR/TAF list of the
 * weather library, which implements it): their positions for the
 * station stage, and their items under a touched point.  UI thread.
 */
class MapWeatherStations {
public:
  virtual ~MapWeatherStations() noexcept = default;

  /** Every station with a report and a known position. */
  virtual void
  VisitStationLocations(const std::function<void(const GeoPoint &)> &f) const = 0;

  /** The stations closer than @p range metres to @p location, while the
      list has room. */
  virtual void
  AddMapItems(MapItemList &list, const GeoPoint &location,
              double range) const = 0;
};
