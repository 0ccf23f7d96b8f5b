#include "NOAAMap.hpp"
#include "MovingMap/MapItemList.hpp"

namespace {

bool
HasLocation(const NOAAStore::Item &station) noexcept
{
  return station.parsed_metar_available &&
    station.parsed_metar.location_available &&
    station.parsed_metar.location.IsValid();
}

} // namespace

void
AddWeatherStationMapItems(MapItemList &list, const NOAAStore &store,
                          const GeoPoint &location, double range) noexcept
{
  for (const NOAAStore::Item &station : store) {
    if (list.full())
      break;
    if (HasLocation(station) &&
        location.Distance(station.parsed_metar.location) < range)
      list.Append(new WeatherStationMapItem(station));
  }
}

void
NOAAStore::VisitStationLocations(const std::function<void(const GeoPoint &)> &f) const
{
  for (const Item &station : stations)
    if (HasLocation(station))
      f(station.parsed_metar.location);
}

void
NOAAStore::AddMapItems(MapItemList &list, const GeoPoint &location,
                       double range) const
{
  AddWeatherStationMapItems(list, *this, location, range);
}
