#include "Drivers.hpp"
#include "Device/Interface/GenericDevice.hpp"

/* Until their protocols are built, these rows open like "Generic": their
   slots still feed the generic NMEA parser. */

#define ZEPLOR_GENERIC_DRIVER(name) \
  std::unique_ptr<Device> Create##name##Device(const DeviceConfig &config, \
                                               Port &port) \
  { \
    return CreateGenericDevice(config, port); \
  }

ZEPLOR_GENERIC_DRIVER(Vega)
