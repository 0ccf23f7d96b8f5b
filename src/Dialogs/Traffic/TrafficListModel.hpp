#pragma once

#include "Device/FLARM/FlarmColor.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "FlightData/FLARM/FlarmId.hpp"
#include "FlightData/Validity.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Geo/Angle.hpp"

#include <span>
#include <string_view>
#include <vector>

struct FlarmDatabases;
struct TrafficList;

/**
 * The rows of the traffic list: one per FLARM id, from the current
 * traffic, the friend colours and the pilot's names (or the ids matching
 * a name filter), each with its live position while it is received.
 */
class TrafficListModel {
public:
  /** Up to this many ids match a name filter. */
  static constexpr std::size_t MAX_FILTER_MATCHES = 30;

  struct Item {
    FlarmId id;
    /** NONE..MAGENTA; #color_known false until looked up */
    FlarmColor color = FlarmColor::NONE;
    bool color_known = false;
    bool loaded = false;
    FlarmDetailsRecord details;
    /** invalid while the aircraft is not in the traffic list */
    GeoPoint location = GeoPoint::Invalid();
    /** metres, -1 when unknown */
    double distance = -1;
    Angle direction = Angle::Zero();

    explicit Item(FlarmId _id) noexcept :id(_id) {}
  };

private:
  std::vector<Item> items;
  Validity newest = Validity::Invalid();

public:
  const std::vector<Item> &GetItems() const noexcept { return items; }
  std::vector<Item> &GetItems() noexcept { return items; }

  /**
   * Rebuilds the rows: the ids named @p filter exactly, or (with an empty
   * filter) the current traffic, the friend colours in id order and the
   * pilot's names in their order, without duplicates.  @p db may be null.
   */
  void Build(std::string_view filter, const TrafficList &traffic,
             const FlarmDatabases *db);

  /** Adds an id unless present; false when it was present. */
  bool Add(FlarmId id);

  /**
   * Copies the live positions from @p traffic; true when the list must
   * be repainted (a newer record or a position that went away).
   */
  bool UpdateVolatile(const TrafficList &traffic) noexcept;
};
