#pragma once

#include "FlightData/Settings/TrackingSettings.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct MoreData;
struct DerivedInfo;
class CurlGlobal;
namespace Co { class InjectTask; }

namespace LiveTrack24 {

/** The display texts of the vehicle types 0..5. */
inline constexpr const char *VEHICLE_TYPE_NAMES[6] = {
  N_("Glider"),
  N_("Paraglider"),
  N_("Powered aircraft"),
  N_("Hot-air balloon"),
  N_("Hangglider (Flex/FAI1)"),
  N_("Hangglider (Rigid/FAI5)"),
};

/** The "vtype" code of a vehicle type; 8 above 5. */
[[gnu::const]] unsigned
GetVehicleTypeCode(unsigned vehicle_type) noexcept;

/** Top bit set, bits 24..30 random, low 24 bits zero. */
std::uint32_t
GenerateSessionId() noexcept;

std::uint32_t
MakeSessionId(std::uint32_t user_id) noexcept;

/**
 * The host the requests go to: only a plain host name or address,
 * optionally with a port (letters, digits, '.', '-', ':' and IPv6
 * brackets).  The password travels in the query, so any other text
 * counts as not configured.
 */
[[gnu::pure]] bool
IsPlainServer(std::string_view server) noexcept;

/** The percent-encoding of the HTTP library. */
std::string
Escape(std::string_view text);

/** The user id, or throws "Login failed". */
Co::Task<std::uint32_t>
CoLogin(CurlGlobal &curl, std::string host, std::string username,
        std::string password);

/** A start, position or end request and the check of its answer. */
Co::Task<void>
CoSendRequest(CurlGlobal &curl, std::string url);

/** The user id of a login answer; throws "Login failed" without one. */
std::uint32_t
ParseLoginAnswer(std::string_view body);

/** Throws "Error from server: {}" / "Error from server" unless "OK". */
void
CheckAnswer(std::string_view body);

/**
 * Publishes the flight to a LiveTrack24 server: a session while flying,
 * one position per interval.  The tick runs on the UI thread, the
 * requests in one coroutine on the I/O loop.
 */
class Client {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

private:
  CurlGlobal *const curl;
  Clock clock;

  std::chrono::steady_clock::time_point last_tick{};
  bool have_tick = false;

  TrackingSettings::LiveTrack24 settings;
  std::string host;

  /* read and written by the coroutine; the UI thread touches them only
     while none runs */
  std::uint32_t session_id = 0, packet_id = 0;

  struct Snapshot {
    BrokenDateTime date_time;
    GeoPoint location;
    int altitude;
    int ground_speed;
    double track;
    bool flying, was_flying;
  } snapshot{};

  std::chrono::system_clock::time_point last_position{};

  std::unique_ptr<Co::InjectTask> task;
  std::atomic<bool> stopped{false};

public:
  explicit Client(CurlGlobal *_curl) noexcept;
  ~Client() noexcept;

  Client(const Client &) = delete;
  Client &operator=(const Client &) = delete;

  void SetClock(Clock _clock) noexcept {
    clock = std::move(_clock);
  }

  std::uint32_t GetSessionId() const noexcept {
    return session_id;
  }

  bool IsBusy() const noexcept;

  void SetSettings(const TrackingSettings::LiveTrack24 &new_settings);

  void OnTimer(const MoreData &basic, const DerivedInfo &calculated);

  void StopAsync() noexcept;

private:
  std::chrono::steady_clock::time_point Now() const noexcept {
    return clock ? clock() : std::chrono::steady_clock::now();
  }

  void Cancel() noexcept;

  Co::Task<void> Tick(TrackingSettings::LiveTrack24 settings);
};

} // namespace LiveTrack24
