#pragma once

#include "FlightData/FLARM/FlarmId.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

/** The default Zeplor Cloud server and port. */
inline constexpr const char *DEFAULT_CLOUD_HOST = "cloud.zeplor.org";
inline constexpr unsigned DEFAULT_TRACKING_PORT = 5597;

/** The three selectable LiveTrack24 servers. */
inline constexpr std::array<const char *, 3> LIVETRACK24_SERVERS{
  "www.livetrack24.com",
  "test.livetrack24.com",
  "livexc.dhv.de",
};

/** The former name of the third server, replaced when loaded. */
inline constexpr const char *LIVETRACK24_OLD_SERVER = "livexc.dhv1.de";

/** The configured FLARM ids of the own aircraft, at most 8. */
struct OwnFlarmIdList {
  static constexpr std::size_t MAX = 8;

  std::array<FlarmId, MAX> ids{};
  std::size_t count = 0;

  bool empty() const noexcept {
    return count == 0;
  }

  const FlarmId *begin() const noexcept {
    return ids.data();
  }

  const FlarmId *end() const noexcept {
    return ids.data() + count;
  }

  bool Contains(FlarmId id) const noexcept;

  /** False when full or already present. */
  bool Add(FlarmId id) noexcept;

  bool operator==(const OwnFlarmIdList &other) const noexcept;
};

/**
 * Splits @p text at commas; blank, overlong (above 15 characters),
 * non-hexadecimal, zero and repeated tokens are skipped; at most 8 ids.
 */
OwnFlarmIdList
ParseFlarmIdList(std::string_view text) noexcept;

/** Upper-case hexadecimal ids separated by commas, at most 71 bytes. */
StaticString<72>
FormatFlarmIdList(const OwnFlarmIdList &list) noexcept;

/** The live-tracking settings. */
struct TrackingSettings {
  struct SkyLines {
    /** "SkyLinesTrackingEnabled" */
    bool enabled;
    /** "SkyLinesRoaming" */
    bool roaming;
    /** "SkyLinesTrackingInterval", seconds */
    unsigned interval;
    /** "SkyLinesTrafficEnabled" */
    bool traffic_enabled;
    /** "SkyLinesNearTrafficEnabled" */
    bool near_traffic_enabled;
    /** "SkyLinesTrackingKey", kept in the credential store; 0 = none */
    std::uint64_t key;

    void SetDefaults() noexcept {
      enabled = false;
      roaming = true;
      interval = 5;
      traffic_enabled = false;
      near_traffic_enabled = false;
      key = 0;
    }
  } skylines;

  struct Cloud {
    /** "CloudEnabled": 0 off, 1 on, 2 not decided yet */
    std::uint8_t enabled;

    /** "CloudShowTraffic" */
    bool show_traffic;

    /** "CloudShowThermals" */
    bool show_thermals;

    /** "CloudRoaming" */
    bool roaming;

    /** "CloudKey", kept in the credential store; 0 = none */
    std::uint64_t key;

    /** "CloudHost" */
    StaticString<64> host;

    /** "CloudPort" */
    unsigned port;

    /** "CloudOwnFlarmId" */
    OwnFlarmIdList own_flarm_ids;

    void SetDefaults() noexcept {
      enabled = 2;
      show_traffic = true;
      show_thermals = true;
      roaming = true;
      key = 0;
      host = DEFAULT_CLOUD_HOST;
      port = DEFAULT_TRACKING_PORT;
      own_flarm_ids = {};
    }
  } cloud;

  struct LiveTrack24 {
    /** "LiveTrack24Enabled" */
    bool enabled;
    /** "LiveTrack24Server" */
    StaticString<64> server;
    /** "LiveTrack24Username", kept in the credential store */
    StaticString<64> username;
    /** "LiveTrack24Password", kept in the credential store */
    StaticString<64> password;
    /** "TrackingInterval", seconds */
    unsigned interval;
    /** "TrackingVehicleType", 0..5 */
    std::uint8_t vehicle_type;
    /** "TrackingVehicleName" */
    StaticString<64> vehicle_name;

    void SetDefaults() noexcept {
      enabled = false;
      server = LIVETRACK24_SERVERS[0];
      username.clear();
      password.clear();
      interval = 60;
      vehicle_type = 0;
      vehicle_name.clear();
    }
  } livetrack24;

  void SetDefaults() noexcept {
    skylines.SetDefaults();
    cloud.SetDefaults();
    livetrack24.SetDefaults();
  }
};
