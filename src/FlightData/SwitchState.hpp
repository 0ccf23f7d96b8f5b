#pragma once

#include <cstdint>

/** Cockpit switches as the drivers decode them; 0 means not reported. */
struct SwitchState {
  enum class FlightMode : std::uint8_t {
    UNKNOWN,
    CIRCLING,
    CRUISE,
  };

  enum class FlapPosition : std::uint8_t {
    UNKNOWN,
    POSITIVE,
    NEUTRAL,
    NEGATIVE,
    LANDING,
  };

  enum class UserSwitch : std::uint8_t {
    UNKNOWN,
    UP,
    MIDDLE,
    DOWN,
  };

  enum class AirBrakeState : std::uint8_t {
    UNKNOWN,
    LOCKED,
    NOT_LOCKED,
  };

  FlightMode flight_mode;
  FlapPosition flap_position;
  UserSwitch user_switch;
  AirBrakeState airbrake_state;

  /** The instrument's raw switch input and output words. */
  std::uint32_t raw_input, raw_output;

  void Reset() noexcept {
    *this = SwitchState{};
  }

  /** Fills what this one lacks; the raw words only as a pair. */
  void Complement(const SwitchState &other) noexcept {
    if (flight_mode == FlightMode::UNKNOWN)
      flight_mode = other.flight_mode;
    if (flap_position == FlapPosition::UNKNOWN)
      flap_position = other.flap_position;
    if (user_switch == UserSwitch::UNKNOWN)
      user_switch = other.user_switch;
    if (airbrake_state == AirBrakeState::UNKNOWN)
      airbrake_state = other.airbrake_state;

    if (raw_input == 0 && raw_output == 0) {
      raw_input = other.raw_input;
      raw_output = other.raw_output;
    }
  }
};
