#pragma once

#include "Client.hpp"
#include "FlightData/Settings/TrackingSettings.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct DerivedInfo;

namespace SkyLinesTracking {

/** The default SkyLines tracking server. */
inline constexpr const char *DEFAULT_SKYLINES_HOST = "tracking.skylines.aero";

/** Whole FIX packets kept while the network is unavailable. */
struct FixQueue {
  static constexpr unsigned SIZE = 256;

  LongPacket packets[SIZE];
  std::uint32_t head = 0, tail = 0;

  bool IsEmpty() const noexcept {
    return head == tail;
  }

  unsigned Count() const noexcept {
    return (tail - head) % SIZE;
  }

  /** Appends; when full, the oldest is lost. */
  void Push(const LongPacket &packet) noexcept {
    packets[tail] = packet;
    tail = (tail + 1) % SIZE;
    if (tail == head)
      head = (head + 1) % SIZE;
  }

  const LongPacket &Front() const noexcept {
    return packets[head];
  }

  void Pop() noexcept {
    head = (head + 1) % SIZE;
  }
};

/** "ZPL_CLOUD_DEBUG" is "1". */
[[gnu::pure]] bool
IsCloudDebug() noexcept;

/** From the internet connection state and the roaming setting. */
bool
IsNetworkAllowed(bool roaming) noexcept;

/**
 * A new cloud key: 56 bits from the system's random source, top byte
 * 0x03.
 *
 * @throws std::system_error when the random source fails
 */
std::uint64_t
GenerateCloudKey();

}

/**
 * Drives the SkyLines and cloud tracking clients from the main timer:
 * the fixes (queued while offline for SkyLines), the thermal submissions
 * and the traffic and thermal requests.  UI thread.
 */
class SkyLinesGlue {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

private:
  Cares::Channel &channel;
  Clock clock;

  SkyLinesTracking::Client skylines_client, cloud_client;

  std::string skylines_host;
  unsigned skylines_port;

  struct {
    std::chrono::steady_clock::duration interval{std::chrono::seconds(5)};
    bool traffic_enabled = false, near_traffic_enabled = false;
    bool roaming = true;
    std::chrono::steady_clock::time_point next_reconnect{};
    double last_fix = -99999.0, last_traffic_request = -99999.0;
    std::unique_ptr<SkyLinesTracking::FixQueue> queue;
  } skylines;

  struct {
    bool show_traffic = true, show_thermals = true, roaming = true;
    std::string host;
    unsigned port = 0;
    std::chrono::steady_clock::time_point next_reconnect{};
    double last_fix = -99999.0, last_traffic_request = -99999.0;
    double last_thermal_request = -99999.0;
    double last_climb_end = -1.0;
  } cloud;

public:
  SkyLinesGlue(EventLoop &event_loop, Cares::Channel &_channel,
               SkyLinesTracking::Handler *handler,
               std::string _skylines_host = SkyLinesTracking::DEFAULT_SKYLINES_HOST,
               unsigned _skylines_port = DEFAULT_TRACKING_PORT) noexcept;
  ~SkyLinesGlue() noexcept;

  SkyLinesGlue(const SkyLinesGlue &) = delete;
  SkyLinesGlue &operator=(const SkyLinesGlue &) = delete;

  void SetClock(Clock _clock) noexcept {
    clock = std::move(_clock);
  }

  SkyLinesTracking::Client &GetSkyLinesClient() noexcept {
    return skylines_client;
  }

  SkyLinesTracking::Client &GetCloudClient() noexcept {
    return cloud_client;
  }

  const std::string &GetCloudHost() const noexcept {
    return cloud.host;
  }

  unsigned GetCloudPort() const noexcept {
    return cloud.port;
  }

  /** Queued SkyLines fixes (0 without a queue). */
  unsigned CountQueuedFixes() const noexcept {
    return skylines.queue ? skylines.queue->Count() : 0;
  }

  void SetSettings(const TrackingSettings &settings);

  /** May throw (the caller logs). */
  void Tick(const NMEAInfo &basic, const DerivedInfo &calculated);

  /** Closes both clients and frees the fix queue. */
  void StopAsync() noexcept;

private:
  std::chrono::steady_clock::time_point Now() const noexcept {
    return clock ? clock() : std::chrono::steady_clock::now();
  }

  void SendFix(const NMEAInfo &basic);
  void SendCloudFix(const NMEAInfo &basic, const DerivedInfo &calculated);
};
