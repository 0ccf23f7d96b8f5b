#include "SharesPort.hpp"
#include "Device/Config/DeviceConfig.hpp"

bool
SharesPort(const DeviceConfig &a, const DeviceConfig &b) noexcept
{
  if (a.port_type != b.port_type)
    return false;

  switch (a.port_type) {
  case PortType::Serial:
  case PortType::PseudoTerminal:
  case PortType::UsbSerial:
  case PortType::SpectateFile:
    return a.path == std::string_view{b.path};

  case PortType::Bluetooth:
  case PortType::BleSensor:
  case PortType::BlePort:
    return a.bluetooth_mac == std::string_view{b.bluetooth_mac};

  case PortType::IoioUart:
    return a.ioio_uart_id == b.ioio_uart_id;

  case PortType::IoioI2cPressureSensor:
    return a.i2c_bus == b.i2c_bus && a.i2c_addr == b.i2c_addr;

  case PortType::TcpClient:
    return a.tcp_port == b.tcp_port &&
      a.ip_address == std::string_view{b.ip_address};

  case PortType::TcpPort:
  case PortType::UdpPort:
    return a.tcp_port == b.tcp_port;

  default:
    return true;
  }
}
