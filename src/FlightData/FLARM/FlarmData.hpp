#pragma once

#include "FlarmId.hpp"
#include "TrafficList.hpp"
#include "FlightData/Validity.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <cstdint>
#include <optional>

/** The last error a FLARM reported. */
struct FlarmError {
  Validity available;

  /** 0 no error, 1 information, 2 reduced functionality, 3 fatal. */
  std::uint8_t severity;

  std::uint16_t error_code;

  StaticString<41> message;

  void Clear() noexcept {
    available.Clear();
    message.clear();
  }

  /** Takes everything from @p other when this has no error and it has. */
  void Complement(const FlarmError &other) noexcept {
    if (available.Complement(other.available)) {
      severity = other.severity;
      error_code = other.error_code;
      message = other.message;
    }
  }
};

/** The versions a FLARM reported. */
struct FlarmVersion {
  Validity available;

  StaticString<7> hardware;
  StaticString<7> software;
  StaticString<19> obstacle_database;

  void Clear() noexcept {
    available.Clear();
  }

  void Complement(const FlarmVersion &other) noexcept {
    if (available.Complement(other.available)) {
      hardware = other.hardware;
      software = other.software;
      obstacle_database = other.obstacle_database;
    }
  }
};

/**
 * The unit's own identity from its configuration answers: device type,
 * capabilities and its own radio id.  Taken over whole by the merge.
 */
struct FlarmIdentity {
  Validity available;

  StaticString<32> device_type;
  StaticString<64> capabilities;

  /** The id this unit transmits. */
  FlarmId radio_id;

  void Clear() noexcept {
    available.Clear();
  }

  void Complement(const FlarmIdentity &other) noexcept {
    if (!available.IsValid() && other.available.IsValid())
      *this = other;
  }
};

static_assert(sizeof(FlarmIdentity) == 104);

/** The unit's flight-recorder state. */
struct FlarmState {
  Validity available;

  /** 1 = in flight. */
  std::uint8_t flight_state;

  /** 1 = recording, 2 = barometric only, otherwise off. */
  std::uint8_t recorder_state;

  void Clear() noexcept {
    available.Clear();
  }

  void Complement(const FlarmState &other) noexcept {
    if (available.Complement(other.available)) {
      flight_state = other.flight_state;
      recorder_state = other.recorder_state;
    }
  }
};

/** Progress of an operation running on the unit (firmware update ...). */
struct FlarmProgress {
  Validity available;

  StaticString<11> operation;
  StaticString<64> info;

  /** Percent, 0..100. */
  int progress;

  void Clear() noexcept {
    available.Clear();
  }

  void Complement(const FlarmProgress &other) noexcept {
    if (available.Complement(other.available)) {
      operation = other.operation;
      info = other.info;
      progress = other.progress;
    }
  }
};

/** A traffic alarm as it is announced. */
struct TrafficAlarm {
  std::uint8_t level;

  /** 1..12 o'clock; 0 when the bearing is unknown */
  std::uint8_t clock;

  /** 1 level, 2 above, 3 below; 0 unknown */
  std::uint8_t vertical;

  constexpr bool operator==(const TrafficAlarm &) const noexcept = default;
};

/** The unit's status: reception, GPS and the most urgent alarm. */
struct FlarmStatus {
  /** Number of devices received. */
  std::uint16_t rx;

  /** Transmitting. */
  bool tx;

  std::uint8_t gps_status;

  std::uint8_t alarm_level;

  /** Degrees to the most threatening target, as received. */
  std::int16_t relative_bearing;

  bool relative_bearing_available;

  std::uint8_t alarm_type;

  /** Metres above (positive) or below. */
  std::int32_t relative_vertical;

  bool relative_vertical_available;

  /** Metres. */
  std::uint32_t relative_distance;

  FlarmId target_id;

  bool target_available;

  Validity available;

  void Clear() noexcept {
    *this = FlarmStatus{};
  }

  void Complement(const FlarmStatus &other) noexcept {
    if (!available.IsValid() && other.available.IsValid())
      *this = other;
  }

  /** The aircraft alarm (type 2) being raised, if any. */
  std::optional<TrafficAlarm> CurrentAlarm() const noexcept {
    if (!available.IsValid() || alarm_type != 2 ||
        alarm_level == 0 || alarm_level == 4)
      return std::nullopt;

    TrafficAlarm alarm{alarm_level, 0, 0};
    if (relative_bearing_available) {
      const int degrees = ((relative_bearing % 360) + 360 + 15) % 360;
      alarm.clock = std::uint8_t(degrees / 30 == 0 ? 12 : degrees / 30);
    }

    if (relative_vertical_available && relative_distance > 0) {
      const double slope = double(relative_vertical) / relative_distance;
      alarm.vertical = slope > 0.15 ? 2 : slope < -0.15 ? 3 : 1;
    }
    return alarm;
  }
};

/** Everything one FLARM reported. */
struct FlarmData {
  FlarmError error;
  FlarmVersion version;
  FlarmIdentity identity;
  FlarmState state;
  FlarmProgress progress;
  FlarmStatus status;
  TrafficList traffic;

  /** Is a FLARM connected: a valid status or any traffic? */
  bool IsDetected() const noexcept {
    return status.available.IsValid() || !traffic.IsEmpty();
  }

  void Clear() noexcept;

  void Complement(const FlarmData &other) noexcept;

  /**
   * Expires the values that age: recording state after 300 s, progress and
   * status after 10 s, and the traffic list.  Error, version and identity
   * stay.
   */
  void Expire(double clock) noexcept;
};
