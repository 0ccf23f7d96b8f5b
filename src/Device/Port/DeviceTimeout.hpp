#pragma once

#include <stdexcept>

/** A port operation ran out of time. */
class DeviceTimeout : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
