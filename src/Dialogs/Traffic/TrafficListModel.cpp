#include "TrafficListModel.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "FlightData/FLARM/TrafficList.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <shared_mutex>

bool
TrafficListModel::Add(FlarmId id)
{
  for (const auto &i : items)
    if (i.id == id)
      return false;
  items.emplace_back(id);
  return true;
}

void
TrafficListModel::Build(std::string_view filter, const TrafficList &traffic,
                        const FlarmDatabases *db)
{
  items.clear();
  newest.Clear();

  if (!filter.empty()) {
    std::array<FlarmId, MAX_FILTER_MATCHES> ids;
    const std::size_t n = db != nullptr
      ? FlarmDetails::FindIdsByName(*db, filter, ids)
      : 0;
    for (std::size_t i = 0; i < n; ++i)
      Add(ids[i]);
  } else {
    for (const auto &r : traffic)
      Add(r.id);

    if (db != nullptr) {
      std::shared_lock lock{db->mutex};
      /* std::map iterates in ascending id order */
      for (const auto &[id, color] : db->colors) {
        Add(id);
        for (auto &i : items)
          if (i.id == id) {
            i.color = color;
            i.color_known = true;
          }
      }
      for (const auto &record : db->names)
        Add(record.id);
    }
  }

  UpdateVolatile(traffic);
}

bool
TrafficListModel::UpdateVolatile(const TrafficList &traffic) noexcept
{
  bool modified = false;
  Validity latest = newest;

  for (auto &item : items) {
    if (const FlarmTraffic *r = traffic.FindTraffic(item.id)) {
      item.location = r->location_available ? r->location : GeoPoint::Invalid();
      item.distance = r->distance;
      item.direction = Angle::FromXY(r->relative_north, r->relative_east);
      if (r->valid.IsNewerThan(newest))
        modified = true;
      if (r->valid.IsNewerThan(latest))
        latest = r->valid;
    } else {
      if (item.location.IsValid() || item.distance >= 0)
        modified = true;
      item.location = GeoPoint::Invalid();
      item.distance = -1;
    }
  }

  newest = latest;
  return modified;
}
