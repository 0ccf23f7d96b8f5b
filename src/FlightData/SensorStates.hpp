#pragma once

#include "Validity.hpp"
#include "Foundation/Geo/Angle.hpp"

/** The load factor, measured or estimated. */
struct AccelerationState {
  bool available;

  /** Measured by a sensor rather than estimated. */
  bool real;

  /** In units of g. */
  double g_load;

  void Reset() noexcept {
    available = false;
  }

  /** A measured value beats an estimated one. */
  void Complement(const AccelerationState &other) noexcept {
    if (other.available && (!available || (other.real && !real)))
      *this = other;
  }
};

/** Roll, pitch and yaw rates from an inertial sensor. */
struct RotationRatesState {
  bool available;

  /** Measured by a sensor rather than estimated. */
  bool real;

  /** Set by the sources of rates together with the other two flags. */
  bool imu_available;

  /** As the source reports them. */
  double roll_rate, pitch_rate, yaw_rate;

  void Reset() noexcept {
    available = false;
  }

  void Complement(const RotationRatesState &other) noexcept {
    if (other.available && (!available || (other.real && !real)))
      *this = other;
  }
};

/** Bank, pitch and heading, each with its own stamp. */
struct AttitudeState {
  Angle bank_angle;
  Angle pitch_angle;
  Angle heading;

  Validity bank_angle_available;
  Validity pitch_angle_available;
  Validity heading_available;

  void Reset() noexcept {
    bank_angle_available.Clear();
    pitch_angle_available.Clear();
    heading_available.Clear();
  }

  void Complement(const AttitudeState &other) noexcept {
    if (bank_angle_available.Complement(other.bank_angle_available))
      bank_angle = other.bank_angle;
    if (pitch_angle_available.Complement(other.pitch_angle_available))
      pitch_angle = other.pitch_angle;
    if (heading_available.Complement(other.heading_available))
      heading = other.heading;
  }

  /** Each of the three after 5 s. */
  void Expire(double clock) noexcept;
};
