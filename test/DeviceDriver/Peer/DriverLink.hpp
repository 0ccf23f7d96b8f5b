#pragma once

// A driver on a real port: received bytes are cut into lines and parsed
// by the driver into a record under a lock, as a device slot does.

#include "Device/Config/DeviceConfig.hpp"
#include "DeviceDriver/Registry.hpp"
#include "Device/Interface/Device.hpp"
#include "Device/Port/LineSplitter.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace DevicePeer {

class DriverLink final : public PortLineSplitter {
  mutable std::mutex mutex;
  NMEAInfo info;
  std::unique_ptr<Device> device;

public:
  DriverLink() {
    info.Reset();
  }

  /** Builds the driver of the registry row @p name on @p port. */
  void Create(std::string_view name, Port &port) {
    DeviceConfig config;
    config.Clear();
    config.driver_name = name;
    auto d = FindDriverInRegistry(name).create_on_port(config, port);
    const std::lock_guard lock{mutex};
    device = std::move(d);
  }

  /** The driver; call it only while no line can arrive, or for Put
      operations, which the driver serialises with its port. */
  Device &GetDevice() noexcept {
    return *device;
  }

  NMEAInfo GetInfo() const {
    const std::lock_guard lock{mutex};
    return info;
  }

  /** Polls the record until @p predicate holds; false on time-out. */
  bool WaitFor(const std::function<bool(const NMEAInfo &)> &predicate,
               std::chrono::steady_clock::duration timeout =
               std::chrono::seconds{2}) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!predicate(GetInfo())) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds{2});
    }
    return true;
  }

  bool LineReceived(const char *line) noexcept override {
    const std::lock_guard lock{mutex};
    if (device != nullptr)
      device->ParseNMEA(line, info);
    return true;
  }
};

} // namespace DevicePeer
