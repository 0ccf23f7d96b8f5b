#include "SkyLinesGlue.hpp"
#include "Foundation/Time/TimeOfDay.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "NetClient/ConnectionState.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

using namespace std::chrono_literals;

namespace SkyLinesTracking {

bool
IsCloudDebug() noexcept
{
  const char *value = std::getenv("ZPL_CLOUD_DEBUG");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

bool
IsNetworkAllowed(bool roaming) noexcept
{
  switch (GetInternetConnectionState()) {
  case InternetConnectionState::DISCONNECTED:
    return false;
  case InternetConnectionState::UNKNOWN:
  case InternetConnectionState::CONNECTED:
    return true;
  default:
    return roaming;
  }
}

std::uint64_t
GenerateCloudKey()
{
  std::uint64_t value;
  auto *p = reinterpret_cast<std::byte *>(&value);
  std::size_t left = sizeof(value);
  while (left > 0) {
    const ssize_t n = getrandom(p, left, 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      throw std::system_error(errno, std::system_category(),
                              "getrandom() failed");
    }
    p += n;
    left -= std::size_t(n);
  }

  return (value & 0x00ffffffffffffffULL) | 0x0300000000000000ULL;
}

} // namespace SkyLinesTracking

SkyLinesGlue::SkyLinesGlue(EventLoop &event_loop, Cares::Channel &_channel,
                           SkyLinesTracking::Handler *handler,
                           std::string _skylines_host,
                           unsigned _skylines_port) noexcept
  :channel(_channel),
   skylines_client(event_loop, 0, handler),
   cloud_client(event_loop, 1, handler),
   skylines_host(std::move(_skylines_host)),
   skylines_port(_skylines_port)
{
}

SkyLinesGlue::~SkyLinesGlue() noexcept
{
  StopAsync();
}

void
SkyLinesGlue::StopAsync() noexcept
{
  skylines_client.Close();
  cloud_client.Close();
  skylines.queue.reset();
}

void
SkyLinesGlue::SetSettings(const TrackingSettings &settings)
{
  using namespace SkyLinesTracking;

  const auto &c = settings.cloud;
  cloud.show_thermals = c.show_thermals;
  cloud.show_traffic = c.show_traffic;
  cloud.roaming = c.roaming;

  if (c.enabled == 1 && c.key != 0) {
    cloud_client.SetKey(c.key);

    std::string host = c.host.empty() ? std::string{DEFAULT_CLOUD_HOST}
                                      : std::string{c.host.c_str()};
    if (host.size() > 63)
      host.resize(63);
    const unsigned port = c.port >= 1 && c.port <= 65535
      ? c.port : DEFAULT_TRACKING_PORT;

    if ((host != cloud.host || port != cloud.port) && cloud_client.IsBusy())
      cloud_client.Close();

    cloud.host = std::move(host);
    cloud.port = port;

    if (!cloud_client.IsBusy() && IsNetworkAllowed(cloud.roaming)) {
      cloud.next_reconnect = Now() + 30s;
      cloud_client.Open(channel, cloud.host.c_str(), cloud.port);
      if (IsCloudDebug())
        LogFormat("Cloud: opening {}:{} (simulator override enabled)",
                  cloud.host, cloud.port);
    }
  } else {
    cloud_client.Close();
    cloud_client.SetKey(0);
    cloud.host.clear();
    cloud.port = 0;
    cloud.next_reconnect = {};
  }

  const auto &s = settings.skylines;
  if (s.enabled && s.key != 0) {
    skylines_client.SetKey(s.key);
    skylines.interval = std::chrono::seconds(s.interval);
    skylines.traffic_enabled = s.traffic_enabled;
    skylines.near_traffic_enabled = s.near_traffic_enabled;
    skylines.roaming = s.roaming;

    if (!skylines_client.IsBusy() && IsNetworkAllowed(skylines.roaming)) {
      skylines.next_reconnect = Now() + 30s;
      skylines_client.Open(channel, skylines_host.c_str(), skylines_port);
    }
  } else {
    skylines.queue.reset();
    skylines_client.Close();
    skylines_client.SetKey(0);
    skylines.next_reconnect = {};
  }
}

void
SkyLinesGlue::Tick(const NMEAInfo &basic, const DerivedInfo &calculated)
{
  using namespace SkyLinesTracking;

  const bool simulated = basic.location_available && !basic.gps.real;
  if (simulated && !IsCloudDebug())
    return;

  const auto now = Now();

  if (skylines_client.GetKey() != 0 && !skylines_client.IsBusy() &&
      IsNetworkAllowed(skylines.roaming) && now >= skylines.next_reconnect) {
    skylines.next_reconnect = now + 30s;
    skylines_client.Open(channel, skylines_host.c_str(), skylines_port);
  }

  if (cloud_client.GetKey() != 0 && !cloud_client.IsBusy() &&
      !cloud.host.empty() && IsNetworkAllowed(cloud.roaming) &&
      now >= cloud.next_reconnect) {
    cloud.next_reconnect = now + 30s;
    cloud_client.Open(channel, cloud.host.c_str(), cloud.port);
  }

  if (skylines_client.IsOpen() && !simulated) {
    SendFix(basic);

    if (skylines.traffic_enabled &&
        TimeStamp::CheckUpdate(skylines.last_traffic_request, basic.clock, 60))
      skylines_client.SendTrafficRequest(true, true,
                                         skylines.near_traffic_enabled);
  }

  if (cloud_client.IsOpen()) {
    SendCloudFix(basic, calculated);

    const bool debug = IsCloudDebug();
    if (cloud.show_traffic && basic.location_available &&
        (calculated.flight.flying || debug) &&
        TimeStamp::CheckUpdate(cloud.last_traffic_request, basic.clock, 60)) {
      cloud_client.SendTrafficRequest(false, false, true);
      if (debug)
        LogString("Cloud: sent TRAFFIC_REQUEST (near)");
    }

    if (cloud.show_thermals &&
        TimeStamp::CheckUpdate(cloud.last_thermal_request, basic.clock, 60))
      cloud_client.SendThermalRequest();
  }
}

void
SkyLinesGlue::SendFix(const NMEAInfo &basic)
{
  using namespace SkyLinesTracking;

  if (!basic.time_available) {
    skylines.last_fix = -99999.0;
    return;
  }

  const double interval =
    std::chrono::duration<double>(skylines.interval).count();

  if (IsNetworkAllowed(skylines.roaming)) {
    if (skylines.queue) {
      /* the backlog first, no new fix meanwhile */
      for (unsigned i = 0; i < 8 && !skylines.queue->IsEmpty(); ++i) {
        skylines_client.SendPacket(skylines.queue->Front());
        skylines.queue->Pop();
      }

      if (skylines.queue->IsEmpty())
        skylines.queue.reset();
    } else if (TimeStamp::CheckUpdate(skylines.last_fix, basic.time, interval))
      skylines_client.SendFix(basic);
  } else if (TimeStamp::CheckUpdate(skylines.last_fix, basic.time, interval)) {
    if (!skylines.queue)
      skylines.queue = std::make_unique<FixQueue>();
    skylines.queue->Push(MakeFix(skylines_client.GetKey(), basic));
  }
}

static int
RoundAltitude(double altitude) noexcept
{
  return int(std::lround(altitude));
}

void
SkyLinesGlue::SendCloudFix(const NMEAInfo &basic,
                           const DerivedInfo &calculated)
{
  if (!basic.time_available) {
    cloud.last_fix = -99999.0;
    return;
  }

  if (!basic.location_available || !calculated.flight.flying)
    return;

  const bool debug = SkyLinesTracking::IsCloudDebug();
  if (!SkyLinesTracking::IsNetworkAllowed(cloud.roaming)) {
    if (debug)
      LogString("Cloud: FIX skipped (network/roaming gate)");
    return;
  }

  if (TimeStamp::CheckUpdate(cloud.last_fix, basic.time, 60)) {
    cloud_client.SendFix(basic);
    if (debug)
      LogFormat("Cloud: sent FIX flying={}", calculated.flight.flying);
  }

  const CirclingInfo &c = calculated.circling;
  if (cloud.last_climb_end > basic.time)
    cloud.last_climb_end = -1.0;

  if (c.circling || c.climb_start_time < 0 ||
      c.climb_start_time <= cloud.last_climb_end)
    return;

  if (c.cruise_start_time > c.climb_start_time + 30 &&
      c.cruise_start_altitude > c.climb_start_altitude + 100 &&
      c.cruise_start_altitude_te > c.climb_start_altitude_te + 100) {
    cloud.last_climb_end = c.cruise_start_time;
    const double lift = (c.cruise_start_altitude - c.climb_start_altitude) /
      (c.cruise_start_time - c.climb_start_time);
    cloud_client.SendThermalSubmit(std::uint32_t(basic.time * 1000),
                                   c.climb_start_location,
                                   RoundAltitude(c.climb_start_altitude),
                                   c.cruise_start_location,
                                   RoundAltitude(c.cruise_start_altitude),
                                   lift);
  }
}
