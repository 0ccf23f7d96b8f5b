#include "Components.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Terrain/Display/Topography/TopographyStore.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "FlightData/Blackboard/DeviceBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"

DataComponents::DataComponents() noexcept = default;
DataComponents::~DataComponents() noexcept = default;

BackendComponents::BackendComponents() noexcept
{
  device_blackboard = std::make_unique<DeviceBlackboard>();
}

BackendComponents::~BackendComponents() noexcept
{
  device_blackboard.reset();
}

DataComponents *data_components;
BackendComponents *backend_components;
std::atomic_bool program_started{false};
AllocatedPath primary_data_path_copy;

DeviceConfigArray &
GetDeviceConfigs() noexcept
{
  static DeviceConfigArray configs;
  return configs;
}

ComputerSettings &
GetComputerSettings() noexcept
{
  static ComputerSettings settings;
  return settings;
}

UISettings &
GetUISettings() noexcept
{
  static UISettings settings;
  return settings;
}
