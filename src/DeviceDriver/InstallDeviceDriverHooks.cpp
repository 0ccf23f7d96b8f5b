#include "InstallDeviceDriverHooks.hpp"
#include "Registry.hpp"
#include "SpectateFilePort.hpp"
#include "FlightDownload.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "Device/Port/OpenPort.hpp"

void
InstallDeviceDriverHooks() noexcept
{
  find_driver_by_name.Install([](std::string_view name)
                              -> const DriverRegistryEntry & {
    return FindDriverInRegistry(name);
  });

  create_spectate_file_port.Install([](const char *path,
                                       const char *competition_id,
                                       PortListener *listener,
                                       DataHandler &handler)
                                    -> std::unique_ptr<Port> {
    return std::make_unique<SpectateFilePort>(path, competition_id,
                                              listener, handler);
  });

  /* every LOGGER slot downloads through the same flow */
  run_interactive_flight_download.Install([](DeviceDescriptor &device,
                                             OperationEnvironment &) {
    DownloadFlarmFlights(device);
  });
}
