#include "DriverRegistry.hpp"
#include "GenericDevice.hpp"
#include "Foundation/OS/Translation.hpp"

std::unique_ptr<Device>
CreateGenericDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<GenericDevice>();
}

namespace {

constexpr DriverRegistryEntry generic_driver{
  "Generic", N_("Generic"), 0, CreateGenericDevice,
};

constexpr DriverRegistryEntry nmea_out_driver{
  "NmeaOut", N_("NMEA output"), DriverRegistryEntry::NMEA_OUT, nullptr,
};

constexpr const DriverRegistryEntry *built_in_drivers[] = {
  &generic_driver,
  &nmea_out_driver,
  nullptr,
};

} // namespace

const DriverRegistryEntry &
FindDriverInTable(const DriverRegistryEntry *const *table,
                  std::string_view name) noexcept
{
  const DriverRegistryEntry *generic = nullptr;

  for (auto i = table; i != nullptr && *i != nullptr; ++i) {
    const DriverRegistryEntry &entry = **i;
    if (name == entry.name)
      return entry;
    if (generic == nullptr && std::string_view{entry.name} == "Generic")
      generic = &entry;
  }

  return generic != nullptr ? *generic : generic_driver;
}

const DriverRegistryEntry *const *
GetBuiltInDrivers() noexcept
{
  return built_in_drivers;
}
