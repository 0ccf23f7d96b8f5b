#pragma once

#include "PortType.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

/** The number of device slots (A to J). */
inline constexpr std::size_t NUMDEV = 10;

/**
 * The configuration of one device slot: the port, its speeds, the
 * drivers and the synchronisation switches.  A plain value: copy it.
 */
struct DeviceConfig {
  /** What the engine sensor of a built-in IMU counts. */
  enum class EngineType : std::uint8_t {
    None = 0,
    TwoStrokeOneIgnition = 1,
    TwoStrokeTwoIgnitions = 2,
    FourStrokeOneIgnition = 3,
  };

  /** Whether and how a built-in IMU is aligned with the glider. */
  enum class InstrumentAlignment : std::uint8_t {
    DontUse = 0,
    FixedAndAligned = 1,
    NotAligned = 2,
  };

  /** Which way the glide polar travels between device and computer. */
  enum class PolarSync : std::uint8_t {
    Off = 0,
    ReceiveFromDevice = 1,
    SendToDevice = 2,
  };

  /**
   * The path holds Linux device names such as
   * "/dev/serial/by-id/usb-<vendor>_<product>_<serial>-if00-port0",
   * which are far longer than a COM name.
   */
  static constexpr std::size_t PATH_SIZE = 256;

  static constexpr const char *DEFAULT_SPECTATE_PATH =
    "c:\\condor3\\logs\\spectate.json";

  PortType port_type = PortType::Disabled;

  std::uint32_t baud_rate = 4800;

  /** Speed for declarations and downloads; 0 = the baud rate. */
  std::uint32_t bulk_baud_rate = 0;

  /** Serial port name, spectate file or pseudo-terminal path. */
  StaticString<PATH_SIZE> path;

  /** The Bluetooth or USB device name the user picked; for SpectateFile
      the own glider's competition number. */
  StaticString<128> port_name;

  StaticString<32> bluetooth_mac;

  /* stored and edited only: these belong to port types that cannot be
     opened here, and are kept so that a configuration survives a round
     trip */
  std::uint32_t ioio_uart_id = 0;
  std::uint32_t i2c_bus = 2;
  std::uint32_t i2c_addr = 0;
  /** 0..3: what a pressure sensor measures */
  std::int32_t pressure_use = 2;
  double sensor_offset = 0;
  double sensor_factor = 0;

  InstrumentAlignment instrument_alignment = InstrumentAlignment::DontUse;

  EngineType engine_type = EngineType::None;

  /** Registry name of the driver. */
  StaticString<32> driver_name;

  /** A second driver runs behind the first one (pass-through). */
  bool use_second_device = false;

  StaticString<32> driver2_name;

  /** Host of a TcpClient slot. */
  StaticString<64> ip_address;

  /** Port number for TcpClient, TcpPort and UdpPort. */
  std::uint32_t tcp_port = 4353;

  /** The slot may be opened. */
  bool enabled = true;

  /** The serial line goes through a K6-Bt adapter. */
  bool k6bt = false;

  bool sync_to_device = true;
  bool sync_from_device = true;

  /** The device gets GPS position sentences. */
  bool send_position = true;

  PolarSync polar_sync = PolarSync::Off;

  /** Every field to its default. */
  void Clear() noexcept {
    *this = DeviceConfig{};
  }

  /** The slot can be opened on this platform. */
  [[gnu::pure]] bool IsAvailable() const noexcept;

  /** A driver registry entry is looked up for the slot. */
  [[gnu::pure]] static bool UsesDriver(PortType type) noexcept;

  [[gnu::pure]] bool UsesDriver() const noexcept {
    return UsesDriver(port_type);
  }

  bool IsRfcomm() const noexcept {
    return port_type == PortType::Bluetooth;
  }

  bool IsDriver(std::string_view name) const noexcept {
    return driver_name == name;
  }

  /** An empty path becomes the default spectate file path. */
  void SetDefaultSpectatePath() noexcept;

  /**
   * A Serial path of the form "COMn", "\\.\COMn" or "COMn:" (n = 1..999,
   * one to three digits) is rewritten as "COMn".
   *
   * @return true when the path changed
   */
  bool NormalizeComPortName() noexcept;

  /**
   * The text that names the port in logs, lists and messages.
   *
   * @param size the buffer size, at least 1
   * @return @p buffer
   */
  const char *GetPortName(char *buffer, std::size_t size) const noexcept;

  template<std::size_t N>
  const char *GetPortName(StaticString<N> &buffer) const noexcept {
    return GetPortName(buffer.buffer(), N);
  }
};

using DeviceConfigArray = std::array<DeviceConfig, NUMDEV>;

/**
 * The start-up defaults of the ten slots, before the profile is read:
 * every slot cleared, and slot A on serial port "COM1" at 4800 baud with
 * the "Generic" driver.
 */
void
SetDeviceConfigDefaults(std::span<DeviceConfig, NUMDEV> slots) noexcept;
