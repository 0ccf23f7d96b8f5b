#pragma once

#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Geo/Angle.hpp"

#include <span>
#include <string>
#include <vector>

class Airspaces;
class ProtectedAirspaceWarningManager;

/** One entry of the "Class/Type" choice. */
struct AirspaceTypeChoice {
  unsigned id;
  const char *name;
};

/** The "Class/Type" choices in the order offered: "*" (any), then the
    classes and types. */
std::span<const AirspaceTypeChoice>
GetAirspaceTypeChoices() noexcept;

/** The "any" id of the direction and class/type filters. */
constexpr unsigned AIRSPACE_FILTER_ANY = 0x7FFF;

/** The filters of the airspace list; they survive between openings. */
struct AirspaceListFilter {
  /** metres, -1 for any */
  double distance = -1;
  /** AIRSPACE_FILTER_ANY, 0 for the heading, else whole degrees */
  unsigned direction = AIRSPACE_FILTER_ANY;
  /** AIRSPACE_FILTER_ANY, else a class or type */
  unsigned type = AIRSPACE_FILTER_ANY;
};

/** The process's filters. */
AirspaceListFilter &
GetAirspaceListFilter() noexcept;

/** One entry: the airspace and its distance and bearing, computed once. */
struct AirspaceSelectInfo {
  ConstAirspacePtr airspace;
  mutable double distance = -1;
  mutable Angle bearing = Angle::Zero();
  /** distance and bearing were computed from a position */
  mutable bool located = false;

  void Compute(const GeoPoint &location, const Airspaces &airspaces) const noexcept;
};

/**
 * The entries of the airspace list and its filters, apart from the
 * window: a typed name and the distance/direction filters exclude each
 * other, and the heading filter follows the aircraft in steps of at
 * least 10° while it is not circling.
 */
class AirspaceListModel {
  const Airspaces &airspaces;
  AirspaceListFilter &filter;
  GeoPoint location;
  Angle heading;
  Angle last_heading;
  std::string name;
  std::vector<AirspaceSelectInfo> items;

public:
  AirspaceListModel(const Airspaces &airspaces, AirspaceListFilter &filter,
                    GeoPoint location, Angle heading) noexcept;

  const std::vector<AirspaceSelectInfo> &GetItems() const noexcept {
    return items;
  }

  /** The list's length: one placeholder row ("No Match!") when empty. */
  unsigned GetLength() const noexcept {
    return items.empty() ? 1 : unsigned(items.size());
  }

  const std::string &GetName() const noexcept { return name; }
  const AirspaceListFilter &GetFilter() const noexcept { return filter; }
  Angle GetHeading() const noexcept { return heading; }

  /** A name typed: distance and direction go back to any. */
  void SetName(std::string_view text);

  /** Distance in user units (0 for any); the typed name is emptied. */
  void SetDistance(unsigned user_distance);
  void SetDirection(unsigned id);
  void SetType(unsigned id);

  /**
   * New data: when the direction follows the heading and the aircraft
   * is not circling, a heading at least 10° from the last one refreshes
   * the list; true then.
   */
  bool OnHeading(Angle new_heading, bool circling);

  void Refresh();

  /** Distance and bearing of entry @p i. */
  const AirspaceSelectInfo &GetItem(unsigned i) const noexcept {
    items[i].Compute(location, airspaces);
    return items[i];
  }
};

/**
 * "Select Airspace": the filters beside the list of matching airspaces;
 * choosing one opens its details.
 */
void
ShowAirspaceListDialog(const Airspaces &airspaces,
                       ProtectedAirspaceWarningManager *manager);
