#pragma once

#include "Device/Config/DeviceConfig.hpp"
#include "Foundation/OS/Path.hpp"

#include <atomic>
#include <memory>

class Airspaces;
class Waypoints;
class TopographyStore;
class RasterTerrain;
struct ComputerSettings;
struct UISettings;

/** The data of one pass of the restart loop. */
struct DataComponents {
  std::unique_ptr<Airspaces> airspaces;
  std::unique_ptr<Waypoints> waypoints;
  std::unique_ptr<TopographyStore> topography;
  std::unique_ptr<RasterTerrain> terrain;

  DataComponents() noexcept;
  ~DataComponents() noexcept;
};

/**
 * The back-end of one pass; every member may be empty.  The device
 * blackboard is the process-wide one, which this record creates and
 * destroys.
 */
struct BackendComponents {

  BackendComponents() noexcept;
  ~BackendComponents() noexcept;
};

extern DataComponents *data_components;
extern BackendComponents *backend_components;

/** The ten device slots' configuration. */
DeviceConfigArray &
GetDeviceConfigs() noexcept;

/** The program-started flag: true from the end of start-up until
    shutdown begins. */
extern std::atomic_bool program_started;

/** The primary data path of this run. */
extern AllocatedPath primary_data_path_copy;

/** The UI thread's computer and UI settings. */
ComputerSettings &
GetComputerSettings() noexcept;

UISettings &
GetUISettings() noexcept;
