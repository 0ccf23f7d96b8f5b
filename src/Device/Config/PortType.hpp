#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/**
 * The kind of port a device slot uses.  The values are stored in old
 * profiles and must not change.
 */
enum class PortType : std::uint8_t {
  Disabled = 0,
  Serial = 1,
  Bluetooth = 2,
  BluetoothServer = 3,
  IoioUart = 4,
  DroidSoarV2 = 5,
  Nunchuck = 6,
  IoioI2cPressureSensor = 7,
  IoioVoltageSensor = 8,
  BuiltInSensors = 9,
  TcpClient = 10,
  TcpPort = 11,
  UdpPort = 12,
  PseudoTerminal = 13,
  BleSensor = 14,
  BlePort = 15,
  GliderLinkReceiver = 16,
  UsbSerial = 17,
  SpectateFile = 18,
};

/** The highest valid PortType value. */
inline constexpr std::uint8_t MAX_PORT_TYPE = 18;

/**
 * The key text of a port type in profiles and in the device ports file
 * ("disabled", "serial", "rfcomm", ...); null for values above 18.
 */
[[gnu::const]] const char *
PortTypeToString(PortType type) noexcept;

/** The port type of a key text (exact comparison); nullopt for any other
    text. */
[[gnu::pure]] std::optional<PortType>
StringToPortType(std::string_view text) noexcept;
