#pragma once

#include "Device/Port/LineSplitter.hpp"

class MultipleDevices;

/** Forwards the lines one slot receives to the other slots' outputs. */
class DeviceDispatcher final : public PortLineHandler {
  MultipleDevices &devices;

  /** the slot whose lines this forwards */
  const unsigned index;

public:
  DeviceDispatcher(MultipleDevices &_devices, unsigned _index) noexcept
    :devices(_devices), index(_index) {}

  /** To every other slot; on the receiving slot's thread. */
  bool LineReceived(const char *line) noexcept override;
};
