#pragma once

#include "Device/Config/DeviceConfig.hpp"
#include "Foundation/OS/Path.hpp"

#include <atomic>
#include <memory>

class Airspaces;
class UIBlackboard;
class Waypoints;
class EventLoopPortServices;
class MultipleDevices;
class MultipleDevicesSettingsPort;
class GlideComputerTaskEvents;
class GlideComputerEvents;
class AllMonitors;
class TaskManager;
class ProtectedTaskManager;
class RoutePlannerGlue;
class ProtectedRoutePlanner;
class GlideComputer;
class MergeThread;
class CalculationThread;
class TopographyStore;
class Replay;
class Logger;
class LoggerTimer;
class NMEALogger;
class GlueFlightLogger;
class GlueLogbook;
class GlueRecorderDownload;
class RasterTerrain;
struct OnlineServiceGlue;
class StorageManager;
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
 * destroys.  The destructor takes the members down users first: the
 * threads, then what they read, the devices before the blackboard.
 */
struct BackendComponents {
  std::unique_ptr<EventLoopPortServices> port_services;
  std::unique_ptr<MultipleDevices> devices;
  std::unique_ptr<MultipleDevicesSettingsPort> device_settings_port;

  std::unique_ptr<GlideComputerTaskEvents> task_events;
  std::unique_ptr<TaskManager> task_manager;
  std::unique_ptr<ProtectedTaskManager> protected_task_manager;

  std::unique_ptr<RoutePlannerGlue> route_glue;
  std::unique_ptr<ProtectedRoutePlanner> route_planner;

  std::unique_ptr<GlideComputer> glide_computer;

  std::unique_ptr<MergeThread> merge_thread;
  std::unique_ptr<CalculationThread> calculation_thread;

  std::unique_ptr<Replay> replay;

  /* the UI thread's glide-computer events and monitors (on the UI
     blackboard from CreateMonitorsAndLoggers() until shutdown) */
  std::unique_ptr<GlideComputerEvents> glide_computer_events;
  std::unique_ptr<AllMonitors> all_monitors;

  /* the IGC logger, created before the devices */
  std::unique_ptr<Logger> igc_logger;
  std::unique_ptr<LoggerTimer> logger_timer;
  std::unique_ptr<NMEALogger> nmea_logger;
  /* only when "EnableFlightLogger" is on, not in simulator mode */
  std::unique_ptr<GlueFlightLogger> flight_logger;
  /* the live log book, likewise, and the download after the landing
     (not in simulator mode) */
  std::unique_ptr<GlueLogbook> logbook;
  std::unique_ptr<GlueRecorderDownload> recorder_download;

  /* created by StartOnlineServices(); stopped first at shutdown */
  std::unique_ptr<OnlineServiceGlue> online_services;

  /* the volumes and their hot-plug watch (from CreateComponents()) */
  std::unique_ptr<StorageManager> storage_manager;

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

/** The UI thread's blackboard. */
UIBlackboard &
GetUIBlackboard() noexcept;
