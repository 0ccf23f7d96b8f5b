#pragma once

#include "Device/Interface/AbstractDevice.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

/** The BlueFly's own settings as it last reported them. */
struct BlueFlySettings {
  /* 0 until its "BFV " line came */
  unsigned version = 0;

  /* 0..1 */
  double volume = 0;
  bool output_when_connected = false;

  /* m/s */
  double lift_threshold = 0, lift_off_threshold = 0;
  double sink_threshold = 0, sink_off_threshold = 0;

  unsigned output_mode = 0;

  /* divisor of the 20 ms tick */
  unsigned output_frequency = 1;
};

/** The choices of the "Output mode" row, by value. */
inline constexpr const char *BLUEFLY_OUTPUT_MODES[] = {
  "BlueFlyVario", "LK8EX1", "LX", "FlyNet", "None", "BFV", "BFX",
};

/** A constant-acceleration Kalman filter of pressure and its rate. */
struct BaroKalmanFilter {
  double x_abs = 0, x_vel = 0;
  double p_abs_abs = 1000000, p_abs_vel = 0, p_vel_vel = 1;
  double var_x_accel = 0.3;

  void Reset() noexcept {
    x_abs = x_vel = 0;
    p_abs_abs = 1000000;
    p_abs_vel = 0;
    p_vel_vel = var_x_accel;
  }

  void Update(double z, double r, double dt) noexcept;
};

/**
 * The BlueFly variometer: a vario filtered from its raw pressure, its
 * ready sentences, its settings, and the flights it recorded.
 */
class BlueFlyDevice final : public AbstractDevice {
  Port &port;

  mutable std::mutex mutex;
  std::condition_variable cond;
  bool settings_received = false;
  BlueFlySettings settings;
  std::string names;

  BaroKalmanFilter filter;

  std::atomic_bool long_transfer_done{false};

public:
  explicit BlueFlyDevice(Port &_port) noexcept :port(_port) {}

  /* Device */
  void LinkTimeout() override;
  bool EnableNMEA(OperationEnvironment &env) override;
  bool ParseNMEA(const char *line, NMEAInfo &info) override;
  bool ReadFlightList(RecordedFlightList &flight_list,
                      OperationEnvironment &env) override;
  bool DownloadFlight(const RecordedFlightInfo &flight, Path path,
                      OperationEnvironment &env) override;

  void RequestSettings(OperationEnvironment &env);

  /** @return whether the settings arrived within @p timeout_ms */
  bool WaitForSettings(unsigned timeout_ms);

  BlueFlySettings GetSettings() const noexcept;

  /** Sends what differs from the held settings, then holds @p new_settings. */
  void WriteDeviceSettings(const BlueFlySettings &new_settings,
                           OperationEnvironment &env);

  /** The driver data of a listed flight. */
  static unsigned GetFlightNumber(const RecordedFlightInfo &flight) noexcept;
  static unsigned GetFlightPages(const RecordedFlightInfo &flight) noexcept;

private:
  void OncePerLink() noexcept;
  void ParseSET(const char *values);
};
