#pragma once

#include "Toolkit/Job/Job.hpp"
#include "Toolkit/Job/JobProgressDialog.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/Hook.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

class DeviceDescriptor;
class OperationEnvironment;
class RecordedFlightList;
struct Declaration;
struct RecordedFlightInfo;
struct Waypoint;

/** How a device job ended. */
enum class TriStateJobResult : std::uint8_t {
  /** the operation returned true */
  Success = 0,
  /** it returned false and was not cancelled */
  Error = 1,
  /** it returned false after a cancel */
  Cancelled = 2,
};

/**
 * Runs one of the device jobs below (an object with
 * "bool Run(OperationEnvironment &)") as a Job and keeps how it ended.
 */
template<typename T>
class TriStateJob final : public Job {
  T job;
  TriStateJobResult result = TriStateJobResult::Error;

public:
  template<typename... Args>
  explicit TriStateJob(Args &&...args)
    :job(std::forward<Args>(args)...) {}

  TriStateJobResult GetResult() const noexcept {
    return result;
  }

  void Run(OperationEnvironment &env) override;
};

/** Declares a task; NMEA mode is enabled again afterwards. */
class DeclareJob {
  DeviceDescriptor &device;
  const Declaration &declaration;

  /** may be null */
  const Waypoint *home;

public:
  DeclareJob(DeviceDescriptor &_device, const Declaration &_declaration,
             const Waypoint *_home) noexcept
    :device(_device), declaration(_declaration), home(_home) {}

  bool Run(OperationEnvironment &env);
};

class ReadFlightListJob {
  DeviceDescriptor &device;
  RecordedFlightList &flight_list;

public:
  ReadFlightListJob(DeviceDescriptor &_device,
                    RecordedFlightList &_flight_list) noexcept
    :device(_device), flight_list(_flight_list) {}

  bool Run(OperationEnvironment &env);
};

class DownloadFlightJob {
  DeviceDescriptor &device;
  const RecordedFlightInfo &flight;
  const Path path;

public:
  DownloadFlightJob(DeviceDescriptor &_device, const RecordedFlightInfo &_flight,
                    Path _path) noexcept
    :device(_device), flight(_flight), path(_path) {}

  bool Run(OperationEnvironment &env);
};

/**
 * Asks a FLARM for its device type; a slot with another driver succeeds
 * with an empty text.
 */
class ReadFlarmDeviceTypeJob {
  DeviceDescriptor &device;
  char *const buffer;
  const std::size_t size;

public:
  /** @param size at least 1 */
  ReadFlarmDeviceTypeJob(DeviceDescriptor &_device, char *_buffer,
                         std::size_t _size) noexcept
    :device(_device), buffer(_buffer), size(_size) {}

  bool Run(OperationEnvironment &env);
};

/**
 * Makes the progress dialog that a device job runs under, with the
 * caption.  The dialog layer installs it.  Default: none, and the job
 * runs on the calling thread without a dialog.
 */
// Installed by InstallDialogHooks() (Shell/DialogHooks.cpp).
inline Hook<std::unique_ptr<JobProgressDialog>(const char *caption)>
create_job_progress_dialog{
  [](const char *) { return std::unique_ptr<JobProgressDialog>{}; }};

/**
 * Runs @p job under a progress dialog (UI thread).  What the job threw
 * is rethrown.
 *
 * @return false when the job was cancelled or could not be started
 */
bool
RunJobDialog(const char *caption, Job &job, bool cancellable);

/**
 * Reads the recorder's flight list under the progress dialog (no title,
 * with a cancel button).
 */
TriStateJobResult
RunReadFlightListJob(DeviceDescriptor &device, RecordedFlightList &flight_list);

/** Downloads one flight into @p path under the progress dialog. */
TriStateJobResult
RunDownloadFlightJob(DeviceDescriptor &device, const RecordedFlightInfo &flight,
                     Path path);
