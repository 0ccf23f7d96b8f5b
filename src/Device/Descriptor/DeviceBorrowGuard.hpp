#pragma once

class DeviceDescriptor;
class OperationEnvironment;

/**
 * Holds a slot that was reserved with DeviceDescriptor::Reserve(); when
 * it ends, NMEA mode is enabled again with the environment and the slot
 * is released, on whatever thread that happens.
 */
class DeviceBorrowGuard {
  DeviceDescriptor &device;
  OperationEnvironment &env;

public:
  DeviceBorrowGuard(DeviceDescriptor &_device, OperationEnvironment &_env) noexcept
    :device(_device), env(_env) {}

  ~DeviceBorrowGuard() noexcept;

  DeviceBorrowGuard(const DeviceBorrowGuard &) = delete;
  DeviceBorrowGuard &operator=(const DeviceBorrowGuard &) = delete;
};
