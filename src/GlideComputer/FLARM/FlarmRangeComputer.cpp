#include "FlarmRangeComputer.hpp"
#include "FlightData/MoreData.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

void
FlarmRangeComputer::Commit(const Contact &c) noexcept
{
  FlarmRangeEstimate &e = store.estimate;
  for (unsigned i = 0; i < FlarmRangeEstimate::SECTOR_COUNT; ++i) {
    const std::uint32_t d = c.max_distance[i];
    if (d == 0)
      continue;

    FlarmRangeSector &s = e.sectors[i];
    ++s.total;
    s.max_range = std::max(s.max_range, d);
    ++s.bins[FlarmRangeSector::BinOf(d)];
    ++recorded;

    if (c.received) {
      if (!e.period_start || *c.received < *e.period_start)
        e.period_start = c.received;
      if (!e.period_end || *c.received > *e.period_end)
        e.period_end = c.received;
    }
  }
}

void
FlarmRangeComputer::CommitAll() noexcept
{
  const std::lock_guard lock{store.mutex};
  const unsigned before = recorded;
  for (const auto &c : contacts)
    Commit(c);
  contacts.clear();
  if (recorded != before)
    store.changed = true;
}

std::size_t
FlarmRangeComputer::GetOpenContactCount() noexcept
{
  const std::lock_guard lock{store.mutex};
  return contacts.size();
}

/** A record that tells how far FLARM itself receives. */
static bool
IsRangeSample(const FlarmTraffic &t) noexcept
{
  return t.valid && t.source == 0 && !t.stealth && !t.no_track &&
    !(t.id_type == 2 && !t.source_available) &&
    std::fabs(t.relative_north) < 32767 && std::fabs(t.relative_east) < 32767;
}

void
FlarmRangeComputer::Update(const MoreData &basic, bool flying,
                           std::chrono::steady_clock::time_point now) noexcept
{
  const bool landed = last_flying && !flying;
  last_flying = flying;

  {
    const std::lock_guard lock{store.mutex};
    const unsigned before = recorded;
    const double clock = basic.clock;

    std::erase_if(contacts, [&](const Contact &c) {
      if (clock - c.last_seen <= CONTACT_TIMEOUT)
        return false;
      Commit(c);
      return true;
    });

    const bool sector_known = flying && basic.track_available;
    const bool date_known = basic.time_available &&
      basic.date_time_utc.IsPlausible();

    for (const FlarmTraffic &t : basic.flarm.traffic) {
      if (!IsRangeSample(t))
        continue;

      const double seen = double(t.valid.ToInteger()) / 64.;

      auto i = std::find_if(contacts.begin(), contacts.end(),
                            [&](const Contact &c) { return c.id == t.id; });
      if (i == contacts.end()) {
        if (contacts.size() >= MAX_CONTACTS)
          continue;
        contacts.push_back({t.id, t.id_type, seen, {}, std::nullopt});
        i = std::prev(contacts.end());
      } else if (seen > i->last_seen)
        i->last_seen = seen;

      if (sector_known) {
        const Angle bearing =
          Angle::Radians(std::atan2(t.relative_east, t.relative_north));
        const double relative = (bearing - basic.track).AsBearing().Radians();
        const unsigned sector = std::min(
          unsigned(relative * FlarmRangeEstimate::SECTOR_COUNT / (2 * M_PI)),
          FlarmRangeEstimate::SECTOR_COUNT - 1);
        const auto d = std::uint32_t(std::lround(std::hypot(t.relative_north,
                                                            t.relative_east)));
        i->max_distance[sector] = std::max(i->max_distance[sector], d);
      }

      if (date_known)
        i->received = std::chrono::time_point_cast<std::chrono::seconds>(
          basic.date_time_utc.ToUnixTime());
    }

    if (landed) {
      for (const auto &c : contacts)
        Commit(c);
      contacts.clear();
    }

    if (recorded != before)
      store.changed = true;
  }

  if (landed) {
    SaveFlarmRangeEstimate(store);
    last_save = now;
    saved_once = true;
  } else if (flying) {
    if (!saved_once) {
      /* the interval counts from the first fix in flight */
      last_save = now;
      saved_once = true;
    } else if (now - last_save >= SAVE_INTERVAL) {
      SaveFlarmRangeEstimate(store);
      last_save = now;
    }
  }
}
