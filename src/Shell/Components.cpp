#include "Components.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Device/Descriptor/PortServices.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Device/Manager/MultipleDevicesSettingsPort.hpp"
#include "GlideComputer/CalculationThread.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "GlideComputer/GlideComputerTaskEvents.hpp"
#include "GlideComputer/MergeThread.hpp"
#include "RecordingReplay/Replay.hpp"
#include "GlideComputer/Monitors/AllMonitors.hpp"
#include "GlideComputer/Monitors/GlideComputerEvents.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "OnlineServices.hpp"
#include "Storage/StorageManager.hpp"
#include "RecordingLogger/FlightLogger.hpp"
#include "RecordingLogbook/GlueLogbook.hpp"
#include "RecordingLogbook/GlueRecorderDownload.hpp"
#include "RecordingLogger/Logger.hpp"
#include "RecordingLogger/NMEALogger.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "Task/Route/RoutePlannerGlue.hpp"

DataComponents::DataComponents() noexcept = default;
DataComponents::~DataComponents() noexcept = default;

BackendComponents::BackendComponents() noexcept
{
  device_blackboard = std::make_unique<DeviceBlackboard>();
}

BackendComponents::~BackendComponents() noexcept
{
  /* normally gone with EndRecording() at shutdown */
  recorder_download.reset();
  logbook.reset();
  all_monitors.reset();
  if (glide_computer_events != nullptr) {
    GetUIBlackboard().RemoveListener(*glide_computer_events);
    glide_computer_events.reset();
  }

  /* the shutdown joined the threads; a thread object still running is
     joined by its own destructor before anything it reads goes */

  /* stops a running replay: it writes the blackboard and may hold the
     threads */
  replay.reset();

  calculation_thread.reset();
  merge_thread.reset();
  glide_computer.reset();

  if (protected_task_manager != nullptr)
    protected_task_manager->SetRoutePlanner(nullptr);
  route_planner.reset();
  route_glue.reset();

  device_settings_port.reset();
  devices.reset();
  port_services.reset();

  protected_task_manager.reset();
  task_manager.reset();
  task_events.reset();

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

UIBlackboard &
GetUIBlackboard() noexcept
{
  static UIBlackboard blackboard;
  return blackboard;
}
