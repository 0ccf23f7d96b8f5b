#include "OpenPort.hpp"
#include "K6BtPort.hpp"
#include "SerialPort.hpp"
#include "TCPClientPort.hpp"
#include "TCPPort.hpp"
#include "UDPPort.hpp"
#include "Device/Config/DeviceConfig.hpp"

std::unique_ptr<Port>
OpenPort(EventLoop &event_loop, Cares::Channel &cares,
         const DeviceConfig &config,
         PortListener *listener, DataHandler &handler)
{
  std::unique_ptr<Port> port;

  switch (config.port_type) {
  case PortType::Disabled:
    throw std::runtime_error("Port is disabled");

  case PortType::Serial: {
    if (config.path.empty())
      throw std::runtime_error("No port path configured");

    auto serial = std::make_unique<SerialPort>(listener, handler);
    serial->Open(config.path.c_str(), config.baud_rate);
    port = std::move(serial);
    break;
  }

  case PortType::Bluetooth:
  case PortType::BluetoothServer:
  case PortType::BlePort:
    throw std::runtime_error("Bluetooth not available");

  case PortType::IoioUart:
    throw std::runtime_error("IOIO driver not available");

  case PortType::PseudoTerminal:
    throw std::runtime_error("Pty not available");

  case PortType::UsbSerial:
    throw std::runtime_error("Android USB serial not available");

  case PortType::DroidSoarV2:
  case PortType::Nunchuck:
  case PortType::IoioI2cPressureSensor:
  case PortType::IoioVoltageSensor:
  case PortType::BuiltInSensors:
  case PortType::BleSensor:
  case PortType::GliderLinkReceiver:
    throw std::runtime_error("No port path configured");

  case PortType::TcpClient:
    port = std::make_unique<TCPClientPort>(event_loop, cares,
                                           config.ip_address.c_str(),
                                           config.tcp_port,
                                           listener, handler);
    break;

  case PortType::TcpPort:
    port = std::make_unique<TCPPort>(event_loop, config.tcp_port,
                                     listener, handler);
    break;

  case PortType::UdpPort:
    /* the TCP port field holds the UDP port number, too */
    port = std::make_unique<UDPPort>(event_loop, config.tcp_port,
                                     listener, handler);
    break;

  case PortType::SpectateFile:
    port = create_spectate_file_port(config.path.empty()
                                     ? DeviceConfig::DEFAULT_SPECTATE_PATH
                                     : config.path.c_str(),
                                     config.port_name.c_str(),
                                     listener, handler);
    if (!port)
      throw std::runtime_error("SpectateFilePort not available");
    break;
  }

  /* a value outside the enumeration (a damaged profile) */
  if (!port)
    throw std::runtime_error("No port path configured");

  if (config.k6bt && config.port_type == PortType::Bluetooth)
    port = std::make_unique<K6BtPort>(std::move(port), config.baud_rate,
                                      listener, handler);

  return port;
}
