#include "TrackingGlue.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Net/Cares/CaresError.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

/** c-ares's "Could not contact DNS servers": an offline moment, not
    worth a log line. */
static bool
IsTransientResolverError(std::exception_ptr e) noexcept
{
  try {
    std::rethrow_exception(e);
  } catch (const Cares::Error &error) {
    return error.GetCode() == 11;
  } catch (...) {
    return false;
  }
}

static void
LogSkyLinesError(std::exception_ptr e) noexcept
{
  if (!IsTransientResolverError(e))
    LogErrorWithMessage(e, "SkyLines error");
}

static int
OwnAltitude(const NMEAInfo &basic) noexcept
{
  if (basic.pressure_altitude_available)
    return int(basic.pressure_altitude);
  if (basic.gps_altitude_available)
    return int(basic.gps_altitude);
  return -1;
}

/** The altitude filter: false drops the record. */
static bool
PassesAltitudeFilter(int own_altitude, bool altitude_valid,
                     int altitude) noexcept
{
  if (own_altitude >= 0)
    return altitude_valid &&
      std::abs(altitude - own_altitude) <= TrackingGlue::MAX_ALTITUDE_DIFFERENCE;
  return !altitude_valid;
}

static void
SetName(FlarmTraffic &t, const char *name) noexcept
{
  CopyTruncateString(t.name.buffer(), t.name.capacity(), name);
}

/** Copies what an online report or an import updates. */
static void
CopyOnlineFields(FlarmTraffic &dest, const FlarmTraffic &src) noexcept
{
  dest.location = src.location;
  dest.location_available = src.location_available;
  dest.location_given = src.location_given;
  dest.altitude = src.altitude;
  dest.altitude_available = src.altitude_available;
  dest.altitude_given = src.altitude_given;
  dest.relative_altitude = src.relative_altitude;
  dest.name = src.name;
  dest.type = src.type;
  dest.source = src.source;
  dest.source_available = src.source_available;
  dest.id_type = src.id_type;
  dest.relative_north = src.relative_north;
  dest.relative_east = src.relative_east;
  dest.bearing_unknown = src.bearing_unknown;
  if (src.track_received) {
    dest.track = src.track;
    dest.track_received = true;
    dest.no_track = false;
  }
}

TrackingGlue::TrackingGlue(EventLoop &event_loop, Cares::Channel &channel,
                           CurlGlobal *curl, TrackingServers servers)
  :skylines(event_loop, channel, this, std::move(servers.skylines_host),
            servers.skylines_port),
   livetrack24(curl)
{
  traffic.Clear();
}

TrackingGlue::~TrackingGlue() noexcept
{
  StopAsync();
}

void
TrackingGlue::StopAsync() noexcept
{
  if (stopped.exchange(true))
    return;

  skylines.StopAsync();
  livetrack24.StopAsync();
}

void
TrackingGlue::RebuildOwnIds() noexcept
{
  own_ids.assign(configured_own_ids.begin(), configured_own_ids.end());
  if (device_own_id.IsDefined() &&
      std::find(own_ids.begin(), own_ids.end(), device_own_id) == own_ids.end())
    own_ids.push_back(device_own_id);
}

bool
TrackingGlue::IsOwnId(FlarmId id) const noexcept
{
  return std::find(own_ids.begin(), own_ids.end(), id) != own_ids.end();
}

void
TrackingGlue::UpdateOwnState(const NMEAInfo &basic) noexcept
{
  own_altitude = OwnAltitude(basic);
  device_own_id = basic.flarm.identity.available.IsValid()
    ? basic.flarm.identity.radio_id
    : FlarmId(0);
  RebuildOwnIds();
}

void
TrackingGlue::ClearTraffic() noexcept
{
  traffic.Clear();
  pilot_ids.clear();
  last_seen.clear();
}

void
TrackingGlue::SetSettings(const TrackingSettings &settings)
{
  cloud_enabled = settings.cloud.enabled;
  cloud_show_traffic = settings.cloud.show_traffic;

  {
    const std::lock_guard lock{traffic_mutex};
    configured_own_ids = settings.cloud.own_flarm_ids;
    RebuildOwnIds();
    if (!(settings.cloud.enabled == 1 && settings.cloud.show_traffic))
      ClearTraffic();
  }

  /* a tick between the stop and the end of the main timer must not
     open the clients again */
  if (stopped)
    return;

  skylines.SetSettings(settings);
  livetrack24.SetSettings(settings.livetrack24);
}

void
TrackingGlue::OnTimer(const MoreData &basic,
                      const DerivedInfo &calculated) noexcept
{
  if (stopped)
    return;

  {
    const std::lock_guard lock{traffic_mutex};
    UpdateOwnState(basic);
  }

  try {
    skylines.Tick(basic, calculated);
  } catch (...) {
    LogSkyLinesError(std::current_exception());
  }

  livetrack24.OnTimer(basic, calculated);
}

void
TrackingGlue::OnTraffic(std::uint32_t pilot_id, std::uint32_t,
                        GeoPoint location, int altitude, bool altitude_valid,
                        unsigned source, unsigned track, bool track_valid,
                        FlarmId flarm_id, unsigned aircraft_type) noexcept
{
  const bool from_cloud = source == 1;
  if (from_cloud && !(cloud_enabled == 1 && cloud_show_traffic))
    return;

  int own;
  {
    const std::lock_guard lock{traffic_mutex};
    own = own_altitude;
  }

  if (!PassesAltitudeFilter(own, altitude_valid, altitude))
    return;

  std::string user_name;
  bool have_user_name;
  {
    const std::lock_guard lock{names_mutex};
    const auto i = user_names.find(pilot_id);
    have_user_name = i != user_names.end();
    if (have_user_name)
      user_name = i->second;
  }

  /* the record (MakeOnlineTraffic) */
  const bool ogn = std::int32_t(pilot_id) < 0;
  const FlarmId id = flarm_id.IsDefined()
    ? flarm_id
    : FlarmId(pilot_id & 0xffffff);

  FlarmTraffic t;
  t.Clear(id);
  t.id_type = flarm_id.IsDefined() ? 3 : 0;
  t.source = from_cloud ? (ogn ? 7 : 9) : 8;
  t.source_available = true;
  t.location = location;
  t.location_available = t.location_given = location.IsValid();
  if (altitude_valid) {
    t.altitude = std::int16_t(std::clamp(altitude, -32768, 32767));
    t.altitude_available = t.altitude_given = true;
  }
  if (track_valid && track <= 359) {
    t.track = std::int16_t(std::lround(track * M_PI / 180 * 4096));
    t.track_received = true;
  } else
    t.no_track = true;
  if (aircraft_type <= 15 && aircraft_type != 14)
    t.type = std::uint8_t(aircraft_type);

  bool named = false;
  if (flarm_id.IsDefined()) {
    try {
      const auto details = FlarmDetails::LookupRecord(flarm_id);
      for (const std::string *s : {&details.callsign, &details.registration,
                                   &details.pilot})
        if (!s->empty() && ValidateUTF8(s->c_str())) {
          SetName(t, s->c_str());
          named = true;
          break;
        }
    } catch (...) {
    }
  }
  if (!named && have_user_name && !user_name.empty() &&
      ValidateUTF8(user_name.c_str())) {
    SetName(t, user_name.c_str());
    named = true;
  }
  if (!named && !ogn) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), TranslateText("Online traffic %u"),
                  unsigned(pilot_id));
    SetName(t, buffer);
  }

  if (!t.location_available)
    return;

  {
    const std::lock_guard lock{traffic_mutex};
    if (IsOwnId(id))
      return;

    FlarmTraffic *slot = traffic.FindTraffic(id);
    if (slot == nullptr) {
      slot = traffic.AllocateTraffic();
      if (slot == nullptr)
        return;
      slot->Clear(id);
    }

    CopyOnlineFields(*slot, t);
    pilot_ids[id] = pilot_id;
    last_seen[id] = Now();
  }

  if (!have_user_name) {
    auto &client = ogn ? skylines.GetCloudClient() : skylines.GetSkyLinesClient();
    if (client.IsOpen())
      client.SendUserNameRequest(pilot_id);
  }
}

void
TrackingGlue::OnUserName(std::uint32_t user_id, const char *name) noexcept
{
  try {
    const std::lock_guard lock{names_mutex};
    user_names[user_id] = name;
  } catch (...) {
  }
}

void
TrackingGlue::OnWave(std::uint32_t time, GeoPoint a, GeoPoint b) noexcept
{
  try {
    const std::lock_guard lock{names_mutex};
    while (waves.size() >= MAX_WAVES)
      waves.pop_front();
    waves.push_back({time, a, b});
  } catch (...) {
  }
}

void
TrackingGlue::OnThermal(std::uint32_t, SkyLinesTracking::AltitudePoint bottom,
                        SkyLinesTracking::AltitudePoint top,
                        double lift) noexcept
{
  const auto now = Now();
  try {
    const std::lock_guard lock{names_mutex};
    while (thermals.size() >= MAX_THERMALS)
      thermals.pop_front();
    thermals.push_back({now, bottom, top, lift});
  } catch (...) {
  }
}

void
TrackingGlue::OnSkyLinesError(std::exception_ptr e) noexcept
{
  LogSkyLinesError(std::move(e));
}

void
TrackingGlue::ImportTraffic(TrafficList &target,
                            const NMEAInfo &basic) noexcept
{
  if (target.count > TrafficList::MAX_COUNT)
    target.count = TrafficList::MAX_COUNT;

  const std::lock_guard lock{traffic_mutex};
  UpdateOwnState(basic);

  /* purge */
  const auto now = Now();
  for (std::size_t i = 0; i < traffic.count;) {
    const FlarmTraffic &t = traffic.list[i];
    const auto seen = last_seen.find(t.id);
    const bool remove = seen == last_seen.end() ||
      now - seen->second > MAX_TRAFFIC_AGE ||
      !PassesAltitudeFilter(own_altitude, t.altitude_available, t.altitude) ||
      IsOwnId(t.id);
    if (remove) {
      pilot_ids.erase(t.id);
      last_seen.erase(t.id);
      traffic.RemoveTraffic(i);
    } else
      ++i;
  }

  std::optional<double> own;
  if (basic.baro_altitude_available)
    own = basic.baro_altitude;
  else if (basic.pressure_altitude_available)
    own = basic.pressure_altitude;
  else if (basic.gps_altitude_available)
    own = basic.gps_altitude;

  for (const FlarmTraffic &src : traffic) {
    FlarmTraffic *existing = target.FindTraffic(src.id);
    if (existing != nullptr && !existing->IsOnline() && existing->valid.IsValid())
      /* the device's own report wins */
      continue;

    if (!basic.location_available || !src.location_available)
      continue;

    FlarmTraffic t = src;
    const GeoVector v = basic.location.EllipsoidDistanceBearing(t.location);
    const auto [s, c] = v.bearing.SinCos();
    t.relative_north = v.distance * c;
    t.relative_east = v.distance * s;
    t.bearing_unknown = false;
    t.location_available = true;

    if (t.altitude_available) {
      const double relative = own ? t.altitude - *own : double(t.altitude);
      t.relative_altitude =
        std::int16_t(std::clamp(std::lround(relative), -32768L, 32767L));
    }

    const bool added = existing == nullptr;
    if (added) {
      existing = target.AllocateTraffic();
      if (existing == nullptr)
        continue;
      existing->Clear(t.id);
    }

    CopyOnlineFields(*existing, t);

    if (basic.time_available) {
      existing->valid.Update(basic.clock);
      target.modified.Update(basic.clock);
      if (added)
        target.new_traffic.Update(basic.clock);
    }
  }
}

std::uint32_t
TrackingGlue::GetPilotId(FlarmId id) const noexcept
{
  const std::lock_guard lock{traffic_mutex};
  const auto i = pilot_ids.find(id);
  return i != pilot_ids.end() ? i->second : 0;
}

void
TrackingGlue::GetUserName(std::uint32_t pilot_id, char buffer[64]) const noexcept
{
  buffer[0] = 0;
  const std::lock_guard lock{names_mutex};
  const auto i = user_names.find(pilot_id);
  if (i != user_names.end() && !i->second.empty())
    CopyTruncateString(buffer, 64, i->second);
}

std::vector<TrackingGlue::Wave>
TrackingGlue::GetWaves() const
{
  const std::lock_guard lock{names_mutex};
  return {waves.begin(), waves.end()};
}

std::vector<TrackingGlue::Thermal>
TrackingGlue::GetThermals() const
{
  const std::lock_guard lock{names_mutex};
  return {thermals.begin(), thermals.end()};
}

TrafficList
TrackingGlue::GetOnlineTraffic() const noexcept
{
  const std::lock_guard lock{traffic_mutex};
  return traffic;
}
