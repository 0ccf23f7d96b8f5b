#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

/*
 * The serial ports of this computer with readable names, for the port
 * picker.  On Linux they come from sysfs ("/sys/class/tty": entries with
 * a "device" link, and the "rfcomm" Bluetooth links), the stable names of
 * "/dev/serial/by-id", the USB device descriptions in sysfs and the
 * Bluetooth device names that BlueZ keeps in "/var/lib/bluetooth".
 */

enum class SerialPortKind : std::uint8_t {
  Other = 0,
  Usb = 1,
  Bluetooth = 2,
  BluetoothLe = 3,
};

struct DetectedSerialPort {
  SerialPortKind kind = SerialPortKind::Other;

  /** The name a slot opens ("/dev/ttyUSB0"; "COM3" in old entries). */
  std::string port_name;

  /** The text shown in the picker. */
  std::string display_name;

  /** The kernel device name ("ttyUSB0"). */
  std::string device_name;

  /**
   * The stable device path: the "/dev/serial/by-id" link when there is
   * one, else the sysfs device path; empty if unknown.
   */
  std::string device_path;

  /** Twelve hexadecimal digits of a Bluetooth port, empty otherwise. */
  std::string bluetooth_address;

  /** An incoming Bluetooth port. */
  bool incoming = false;

  /** Why the picker hides the port, or null. */
  const char *hidden_reason = nullptr;
};

struct SerialPortDetection {
  /** In the order of the kernel device names (numbers by value). */
  std::vector<DetectedSerialPort> ports;

  /** The Bluetooth device names could be read (classic and LE share one
      store here). */
  bool bluetooth_names_readable = false;
  bool bluetooth_le_names_readable = false;

  /** The tty class exists; without it the list is empty. */
  bool serial_ports_found = false;

  /** "/dev/serial/by-id" could be read. */
  bool device_ids_readable = false;
};

/** Device names by Bluetooth address (twelve lower-case hexadecimal
    digits). */
using BluetoothNameMap = std::map<std::string, std::string, std::less<>>;

/** What is known about one port before it is classified. */
struct SerialPortEntry {
  std::string_view port_name;

  /** The kernel device name; also "\Device\USBSER000"-style names of
      entries written on another system. */
  std::string_view device_name;

  /** The stable device path, empty if unknown; device interface paths
      such as "\\?\usb#..." and "\\?\bthenum#..." are understood too. */
  std::string_view device_path;

  /** The USB device's description, empty if unknown. */
  std::string_view friendly_name;

  /** The remote address of an "rfcomm" port ("00:11:22:33:44:55"). */
  std::string_view bluetooth_address;
};

/**
 * Decides the kind and the display name of one port: Bluetooth ports by
 * their paired device's name (or address), USB adapters by their
 * description, other ports by their name alone.
 */
DetectedSerialPort
ClassifySerialPort(const SerialPortEntry &entry,
                   const BluetoothNameMap &classic_names,
                   const BluetoothNameMap &le_names);

/**
 * Without any outgoing Bluetooth port, nothing is hidden: the incoming
 * marks are cleared on every port.
 */
void
UnhideWithoutOutgoingBluetooth(std::vector<DetectedSerialPort> &ports) noexcept;

/**
 * Lists the serial ports; never throws (unreadable parts stay empty).
 *
 * @param root the folder that stands for "/" (empty for the real system;
 * tests pass a fake tree); the paths reported are those below it
 */
SerialPortDetection
DetectSerialPorts(std::string_view root = {}) noexcept;

/**
 * Whether the serial port a slot names (as the slot stores it: "COM1",
 * "ttyUSB0" or a path) is on this system below @p root: its device file
 * exists and, when the kernel's serial core lists it, a UART answered
 * there (the core lists every possible address).  An empty name is on no
 * system.
 */
bool
SerialPortExists(std::string_view path, std::string_view root = {}) noexcept;
