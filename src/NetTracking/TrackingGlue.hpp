#pragma once

#include "SkyLines/SkyLinesGlue.hpp"
#include "LiveTrack24/LiveTrack24Client.hpp"
#include "FlightData/FLARM/TrafficList.hpp"
#include "FlightData/Settings/TrackingSettings.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct NMEAInfo;
struct MoreData;
struct DerivedInfo;
class CurlGlobal;

/** Where the SkyLines server is; tests reach a local peer. */
struct TrackingServers {
  std::string skylines_host = SkyLinesTracking::DEFAULT_SKYLINES_HOST;
  unsigned skylines_port = DEFAULT_TRACKING_PORT;
};

/**
 * The live-tracking coordinator: owns the SkyLines and cloud clients
 * and the LiveTrack24 client, keeps what the servers report (online
 * traffic, user names, waves, thermals) and merges the online traffic
 * into the basic record's traffic list on the merge thread.
 *
 * Two locks, never held together: the names lock (user names, waves,
 * thermals) and the traffic lock (online traffic, pilot ids, last-seen
 * times, own altitude and ids).
 */
class TrackingGlue final : public SkyLinesTracking::Handler {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  struct Wave {
    std::uint32_t time;
    GeoPoint a, b;
  };

  struct Thermal {
    std::chrono::steady_clock::time_point time;
    SkyLinesTracking::AltitudePoint bottom, top;
    double lift;
  };

  static constexpr std::size_t MAX_WAVES = 64, MAX_THERMALS = 64;
  static constexpr std::chrono::seconds MAX_TRAFFIC_AGE{300};
  static constexpr int MAX_ALTITUDE_DIFFERENCE = 5000;

private:
  Clock clock;

  SkyLinesGlue skylines;
  LiveTrack24::Client livetrack24;

  mutable std::mutex names_mutex;
  std::map<std::uint32_t, std::string> user_names;
  std::deque<Wave> waves;
  std::deque<Thermal> thermals;

  mutable std::mutex traffic_mutex;
  TrafficList traffic;
  std::map<FlarmId, std::uint32_t> pilot_ids;
  std::map<FlarmId, std::chrono::steady_clock::time_point> last_seen;
  int own_altitude = -1;
  OwnFlarmIdList configured_own_ids;
  FlarmId device_own_id{0};
  /** the configured ids, then the device's */
  std::vector<FlarmId> own_ids;

  /* written by the UI thread, read by the I/O thread */
  std::atomic<std::uint8_t> cloud_enabled{2};
  std::atomic<bool> cloud_show_traffic{true};
  std::atomic<bool> stopped{false};

public:
  TrackingGlue(EventLoop &event_loop, Cares::Channel &channel,
               CurlGlobal *curl, TrackingServers servers = {});
  ~TrackingGlue() noexcept;

  TrackingGlue(const TrackingGlue &) = delete;
  TrackingGlue &operator=(const TrackingGlue &) = delete;

  /** Tests: the steady clock of the traffic ages and reconnects. */
  void SetClock(Clock _clock) noexcept {
    clock = _clock;
    skylines.SetClock(std::move(_clock));
  }

  SkyLinesGlue &GetSkyLinesGlue() noexcept {
    return skylines;
  }

  LiveTrack24::Client &GetLiveTrack24() noexcept {
    return livetrack24;
  }

  /** UI thread, before every OnTimer() and after a panel stored. */
  void SetSettings(const TrackingSettings &settings);

  /** UI thread, once per main timer tick. */
  void OnTimer(const MoreData &basic, const DerivedInfo &calculated) noexcept;

  /** Merge thread, under the blackboard lock. */
  void ImportTraffic(TrafficList &target, const NMEAInfo &basic) noexcept;

  /** Closes the clients and stops LiveTrack24; safe to call twice. */
  void StopAsync() noexcept;

  bool IsStopped() const noexcept {
    return stopped;
  }

  /** The pilot id behind traffic @p id, or 0. */
  std::uint32_t GetPilotId(FlarmId id) const noexcept;

  /** The user name of @p pilot_id, cut to 63 bytes, or "". */
  void GetUserName(std::uint32_t pilot_id, char buffer[64]) const noexcept;

  /** Copies, for the displays. */
  std::vector<Wave> GetWaves() const;
  std::vector<Thermal> GetThermals() const;
  TrafficList GetOnlineTraffic() const noexcept;

private:
  std::chrono::steady_clock::time_point Now() const noexcept {
    return clock ? clock() : std::chrono::steady_clock::now();
  }

  /** Traffic lock held. */
  void RebuildOwnIds() noexcept;
  void UpdateOwnState(const NMEAInfo &basic) noexcept;
  bool IsOwnId(FlarmId id) const noexcept;
  void ClearTraffic() noexcept;

public:
  /* SkyLinesTracking::Handler, I/O thread */
  void OnTraffic(std::uint32_t pilot_id, std::uint32_t time,
                 GeoPoint location, int altitude, bool altitude_valid,
                 unsigned source, unsigned track, bool track_valid,
                 FlarmId flarm_id, unsigned aircraft_type) noexcept override;
  void OnUserName(std::uint32_t user_id, const char *name) noexcept override;
  void OnWave(std::uint32_t time, GeoPoint a, GeoPoint b) noexcept override;
  void OnThermal(std::uint32_t time, SkyLinesTracking::AltitudePoint bottom,
                 SkyLinesTracking::AltitudePoint top,
                 double lift) noexcept override;
  void OnSkyLinesError(std::exception_ptr e) noexcept override;
};
