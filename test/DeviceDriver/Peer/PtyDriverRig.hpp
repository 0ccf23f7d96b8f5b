#pragma once

#include "FlarmPeerThread.hpp"
#include "Pty.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "DeviceDriver/Registry.hpp"
#include "Device/Interface/Device.hpp"
#include "Device/Port/SerialPort.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <memory>
#include <type_traits>

namespace DevicePeer {

/**
 * A driver from the registry on the slave side of a pseudo-terminal, its
 * device emulator answering on the master side.  The emulator starts with
 * Start(), so a test can set it up first.
 */
template<typename Emulator, typename D = Device>
struct PtyDriverRig {
  Pty pty;
  NullDataHandler handler;
  SerialPort port{nullptr, handler};
  Emulator emulator;
  std::unique_ptr<EmulatorPeerThread<Emulator>> peer;
  DeviceConfig config;
  std::unique_ptr<D> device;
  QuietOperationEnvironment env;

  PtyDriverRig(const char *driver, unsigned baud_rate) {
    port.Open(pty.GetSlavePath(), baud_rate);
    config.Clear();
    config.port_type = PortType::Serial;
    config.baud_rate = baud_rate;
    config.driver_name = driver;
  }

  D &Start() {
    peer = std::make_unique<EmulatorPeerThread<Emulator>>(pty.GetMaster(),
                                                          emulator);
    auto d = FindDriverInRegistry(config.driver_name.c_str())
      .create_on_port(config, port);
    if constexpr (std::is_same_v<D, Device>) {
      device = std::move(d);
    } else {
      device.reset(&dynamic_cast<D &>(*d));
      d.release();
    }
    return *device;
  }
};

} // namespace DevicePeer
