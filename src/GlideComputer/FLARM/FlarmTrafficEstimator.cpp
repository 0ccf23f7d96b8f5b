#include "FlarmTrafficEstimator.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/FLARM/TrafficList.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

void
FlarmTrafficEstimator::ExpireClimbHistories(double now) noexcept
{
  std::erase_if(climb, [now](const auto &i) {
    return i.second.Newest() < now - CLIMB_EXPIRY;
  });
}

double
FlarmTrafficEstimator::ClimbRate(FlarmId id, double time, double altitude)
{
  ClimbHistory &h = climb[id];

  if (h.count == 0 || time < h.entries[h.current].time) {
    /* a new history, also when the clock went back (a replay, a change
       between the GPS time and the receive clock): older entries would
       lie ahead of this one */
    h.current = 0;
    h.count = 1;
  } else if (time > h.entries[h.current].time) {
    h.current = (h.current + 1) % ClimbHistory::SIZE;
    if (h.count < ClimbHistory::SIZE)
      ++h.count;
  }
  h.entries[h.current] = {time, altitude};

  /* the oldest entry within the window */
  unsigned oldest = h.current;
  for (unsigned n = 1; n < h.count; ++n) {
    const unsigned i = (h.current + ClimbHistory::SIZE - n) % ClimbHistory::SIZE;
    if (h.entries[i].time < time - CLIMB_WINDOW)
      break;
    oldest = i;
  }

  if (oldest == h.current)
    return 0;

  const auto &o = h.entries[oldest];
  const double dt = time - o.time;
  return dt > 0 ? (altitude - o.altitude) / dt : 0;
}

static std::optional<double>
OwnAltitude(const MoreData &basic) noexcept
{
  if (basic.pressure_altitude_available)
    return basic.pressure_altitude;
  if (basic.baro_altitude_available)
    return basic.baro_altitude;
  if (basic.gps_altitude_available)
    return basic.gps_altitude;
  return std::nullopt;
}

/** Fills what the device did not give from the last fix's record. */
static void
Estimate(FlarmTraffic &t, const FlarmTraffic &old) noexcept
{
  const double dt = double(std::int32_t(t.valid.ToInteger() -
                                        old.valid.ToInteger())) / 64.;

  if (dt > 0) {
    if (!t.climb_rate_received)
      t.climb_rate = (t.relative_altitude - old.relative_altitude) / dt;

    if (t.location_available && old.location_available) {
      if (!t.track_received)
        t.track = std::int16_t(4096 * old.location.Bearing(t.location).Radians());
      if (!t.turn_rate_received)
        t.turn_rate = Angle::Radians((t.track - old.track) / 4096.)
          .AsDelta().Degrees() / dt;
      if (!t.speed_received) {
        const double speed = old.location.Distance(t.location) / dt;
        t.speed = speed > 0
          ? std::uint16_t(64 * std::min(1023., speed))
          : std::uint16_t(0);
      }
      return;
    }
  } else if (!t.climb_rate_received)
    t.climb_rate = old.climb_rate;

  if (!t.track_received)
    t.track = old.track;
  if (!t.turn_rate_received)
    t.turn_rate = old.turn_rate;
  if (!t.speed_received)
    t.speed = old.speed;
}

void
FlarmTrafficEstimator::Process(TrafficList &list,
                               const TrafficList &last_fix_list,
                               const MoreData &basic)
{
  const double now = basic.time_available ? basic.time : basic.clock;
  ExpireClimbHistories(now);

  if (!basic.flarm.status.available && list.IsEmpty())
    return;

  /* metres to degrees at the own position */
  double north_factor = 0, east_factor = 0;
  const bool own_location = basic.location_available.IsValid();
  if (own_location) {
    const GeoPoint &p = basic.location;
    const Angle step = Angle::Degrees(0.01);
    north_factor = p.Distance(GeoPoint(p.longitude, p.latitude + step));
    east_factor = p.Distance(GeoPoint(p.longitude + step, p.latitude));
  }

  const std::optional<double> own_altitude = OwnAltitude(basic);

  for (FlarmTraffic &t : list) {
    /* the pilot's and the databases' name of the id */
    if (!t.no_track && t.id.IsDefined() && t.id_type != 1) {
      if (const auto name = FlarmDetails::LookupCallsign(t.id))
        if (t.name.empty() || t.name != std::string_view(*name))
          t.name = std::string_view(*name);
    }

    if (t.location_given && t.location.IsValid() && own_location) {
      const double d = basic.location.Distance(t.location);
      const Angle b = basic.location.Bearing(t.location);
      t.relative_north = d * b.cos();
      t.relative_east = d * b.sin();
      t.bearing_unknown = false;
    }

    t.distance = std::uint32_t(std::hypot(t.relative_north, t.relative_east));

    if (t.location_given)
      t.location_available = t.location.IsValid();
    else {
      t.location_available = own_location;
      if (own_location && north_factor > 0 && east_factor > 0)
        t.location = GeoPoint(
          basic.location.longitude + Angle::Degrees(0.01 * t.relative_east / east_factor),
          basic.location.latitude + Angle::Degrees(0.01 * t.relative_north / north_factor));
    }

    if (t.altitude_given) {
      if (own_altitude && t.altitude_available)
        t.relative_altitude = std::int16_t(t.altitude - std::lround(*own_altitude));
    } else {
      t.altitude_available = own_altitude.has_value();
      if (own_altitude)
        t.altitude = std::int16_t(std::lround(*own_altitude) + t.relative_altitude);
    }

    t.climb_rate_avg30s_available = t.altitude_available;
    if (t.altitude_available)
      t.climb_rate_avg30s = ClimbRate(t.id, now, t.altitude);

    if (t.track_received && t.turn_rate_received && t.speed_received &&
        t.climb_rate_received)
      continue;

    const FlarmTraffic *old = last_fix_list.FindTraffic(t.id);
    if (old != nullptr && old->valid)
      Estimate(t, *old);
  }
}
