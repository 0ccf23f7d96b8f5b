#pragma once

#include "NOAAStore.hpp"
#include "MovingMap/MapItem.hpp"

class MapItemList;

/** A weather station under a touched point of the map. */
struct WeatherStationMapItem : MapItem {
  /** in the process-wide store; look it up there before use */
  const NOAAStore::Item *station;

  explicit WeatherStationMapItem(const NOAAStore::Item &_station) noexcept
    :MapItem(WEATHER), station(&_station) {}
};

/**
 * Appends the stations of @p store whose parsed METAR has a position
 * closer than @p range metres to @p location, in list order, while the
 * list has room.
 */
void
AddWeatherStationMapItems(MapItemList &list, const NOAAStore &store,
                          const GeoPoint &location, double range) noexcept;
