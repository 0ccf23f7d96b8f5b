#pragma once

#include "METAR.hpp"
#include "MovingMap/MapWeatherStations.hpp"

#include <list>
#include <string>
#include <string_view>

/**
 * The pilot's METAR/TAF stations in list order.  Lives on the UI
 * thread: downloads hand their results over there (NOAA::Apply).
 */
class NOAAStore final : public MapWeatherStations {
public:
  /** "Add" stops at this many stations */
  static constexpr unsigned MAX_STATIONS = 20;

  struct Item {
    /** four characters, upper case */
    char code[5];

    bool metar_available = false;
    bool parsed_metar_available = false;
    bool taf_available = false;

    METAR metar;
    ParsedMETAR parsed_metar;
    TAF taf;

  };

  /* a list: entries keep their address while others come and go */
  using List = std::list<Item>;
  using iterator = List::iterator;
  using const_iterator = List::const_iterator;

private:
  List stations;

public:
  iterator begin() noexcept { return stations.begin(); }
  iterator end() noexcept { return stations.end(); }
  const_iterator begin() const noexcept { return stations.begin(); }
  const_iterator end() const noexcept { return stations.end(); }

  [[gnu::pure]] unsigned Count() const noexcept {
    return unsigned(stations.size());
  }

  bool empty() const noexcept { return stations.empty(); }

  /** Appends the first four characters of @p code, upper-cased. */
  Item &AddStation(const char *code) noexcept;

  /** Unlinks and frees @p item. */
  void Remove(const Item &item) noexcept;

  /** Null when @p item is no longer in the list. */
  [[gnu::pure]] Item *Find(const Item *item) noexcept;

  /** The first station of @p code; null when there is none. */
  [[gnu::pure]] Item *FindCode(const char *code) noexcept;

  /** "WeatherStations": every code followed by a comma. */
  [[gnu::pure]] std::string MakeProfileValue() const;

  /** Adds the valid four-character codes of a "WeatherStations" value. */
  void LoadFromValue(std::string_view value) noexcept;

  /** Writes "WeatherStations" and saves the profile file at once. */
  void SaveToProfile() const;

  /** Reads "WeatherStations" from the profile. */
  void LoadFromProfile() noexcept;

  /* MapWeatherStations */
  void VisitStationLocations(const std::function<void(const GeoPoint &)> &f) const override;
  void AddMapItems(MapItemList &list, const GeoPoint &location,
                   double range) const override;
};

/** Four letters (either case) or digits, then the end. */
[[gnu::pure]] bool
IsValidStationCode(const char *code) noexcept;

/** Why a code typed for "Add" is refused (untranslated); null when it
    is fine. */
[[gnu::pure]] const char *
CheckNewStationCode(const char *code) noexcept;

/** The process-wide list: made by start-up, null before and after. */
[[gnu::pure]] NOAAStore *
GetNOAAStore() noexcept;

void
SetNOAAStore(NOAAStore *store) noexcept;
