#pragma once

#include "PassThrough.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "Device/NMEA/NmeaSentenceParser.hpp"
#include "Device/Port/LineSplitter.hpp"
#include "Device/Port/PortListener.hpp"
#include "Device/Port/PortState.hpp"
#include "FlightData/ExternalSettings.hpp"
#include "Toolkit/Job/AsyncJobRunner.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class DeviceBlackboard;
class NmeaLogger;
class PortServices;
class DeviceDispatcher;
class CompletedFixListener;
class DumpPort;
class Port;
class Device;
class OperationEnvironment;
class AtmosphericPressure;
class RadioFrequency;
class GlidePolar;
class Path;
class RecordedFlightList;
struct DriverRegistryEntry;
struct NMEAInfo;
struct MoreData;
struct DerivedInfo;
struct GeoPoint;
struct Declaration;
struct RecordedFlightInfo;
struct Waypoint;

/**
 * One device slot (A to J): its configuration, its open port, the driver
 * object (and a second one behind pass-through) and the road from the
 * port into the slot's record of the device blackboard.
 *
 * Threads: opening runs on a job thread of the slot's own; received data
 * arrives on the port's thread; the borrowed operations run on the
 * thread that reserved the slot (the UI thread or a job thread); the
 * merge thread calls OnSensorUpdate(); everything else is the UI
 * thread's.  Locks: the receive lock comes before the descriptor lock
 * and the blackboard lock, which are never held together here; another
 * slot's output lock may be taken under the receive lock.
 */
class DeviceDescriptor final : public PortListener, PortLineSplitter {
public:
  using Clock = std::chrono::steady_clock;

  /** The clock of the reopen schedule; tests pass a fake one. */
  using ClockFunction = std::function<Clock::time_point()>;

  /** First retries are this far apart ... */
  static constexpr std::chrono::seconds REOPEN_INTERVAL{30};

  /** ... and from this many failures in a row on, this far apart. */
  static constexpr unsigned QUIET_FAILURES = 3;
  static constexpr std::chrono::seconds QUIET_REOPEN_INTERVAL{60};

  /** Quiet retry mode logs a summary this often. */
  static constexpr std::chrono::hours QUIET_SUMMARY_INTERVAL{1};

  /** ReopenAfterDelay() opens after this long. */
  static constexpr std::chrono::seconds REOPEN_DELAY{5};

private:
  class OpenDeviceJob;

  DeviceBlackboard &blackboard;

  /** may be null */
  NmeaLogger *const nmea_logger;

  PortServices &port_services;

  UI::Notify job_finished_notify;
  UI::Timer reopen_timer;

  /** guards #device, #second_device and #error_message */
  mutable std::mutex mutex;

  const unsigned index;

  /** receives this slot's port notifications; may be null */
  PortListener *const manager;

  const ClockFunction clock;

  DeviceConfig config;

  AsyncJobRunner async;

  /** the job #async runs or has not yet been collected from; UI thread */
  OpenDeviceJob *open_job = nullptr;

  /**
   * Guards the #port pointer while it changes, and every write that does
   * not come from a borrowed operation (forwarded lines, WriteNMEA()),
   * so that lines from several threads go out whole.
   */
  mutable std::mutex output_mutex;

  std::unique_ptr<DumpPort> port;

  /**
   * Held while a received chunk is processed, and while #monitor or the
   * driver objects are exchanged: what the receive thread uses cannot go
   * away under it.
   */
  std::mutex receive_mutex;

  /** sees every received byte first; under #receive_mutex */
  DataHandler *monitor = nullptr;

  DeviceDispatcher *dispatcher = nullptr;

  /** takes the completed fixes; under the device blackboard's lock */
  CompletedFixListener *fix_listener = nullptr;

  /** read by other slots' receive threads */
  std::atomic<const DriverRegistryEntry *> driver{nullptr};

  std::unique_ptr<Device> device;

  const DriverRegistryEntry *second_driver = nullptr;
  std::unique_ptr<Device> second_device;

  /** the time of the last open attempt or of the last Release() */
  std::atomic<Clock::rep> reopen_clock{0};

  /** the generic parser; receive thread */
  NmeaSentenceParser parser;

  /* under the blackboard lock */
  ExternalSettings settings_sent, settings_received;

  PassThroughBaudCache pass_through_baud_cache;

  std::string error_message;

  /** consecutive failed open attempts */
  std::atomic<unsigned> failures{0};

  /** the port was not on this system at the last open; logged once */
  bool port_absent = false;

  /** quiet retry mode */
  std::atomic_bool quiet{false};
  unsigned quiet_attempts = 0;
  Clock::time_point summary_clock{};

  /** set by the port's threads */
  std::atomic_bool has_failed{false};

  bool was_alive = false;
  bool ticker = false;

  /** reserved by Reserve(); released on whatever thread the operation
      ends */
  std::atomic_bool borrowed{false};

  bool reopen_pending = false;

public:
  /**
   * @param logger the raw NMEA log; may be null
   * @param manager receives this slot's port notifications; may be null
   * @param clock the reopen schedule's clock; empty means the steady clock
   */
  DeviceDescriptor(unsigned index, DeviceBlackboard &blackboard,
                   NmeaLogger *logger, PortServices &port_services,
                   PortListener *manager, ClockFunction clock = {}) noexcept;

  /**
   * Waits for a running open job and closes the port; the driver objects
   * go with it (the program calls Close() before).
   */
  ~DeviceDescriptor() noexcept override;

  DeviceDescriptor(const DeviceDescriptor &) = delete;
  DeviceDescriptor &operator=(const DeviceDescriptor &) = delete;

  unsigned GetIndex() const noexcept {
    return index;
  }

  const DeviceConfig &GetConfig() const noexcept {
    return config;
  }

  /**
   * Takes a new configuration and looks its drivers up; opens and closes
   * nothing.  Resets the failure count and quiet retry mode.
   */
  void SetConfig(const DeviceConfig &config) noexcept;

  /** Clears the configuration: the slot is disabled. */
  void ClearConfig() noexcept;

  void SetDispatcher(DeviceDispatcher *_dispatcher) noexcept {
    dispatcher = _dispatcher;
  }

  /**
   * Sets the listener of this slot's completed fixes, or removes it
   * (null).  The caller holds the device blackboard's lock, under which
   * the receive threads call it: when the lock is released, no call runs
   * into the old one.
   */
  void SetFixListenerLocked(CompletedFixListener *listener) noexcept {
    fix_listener = listener;
  }

  CompletedFixListener *GetFixListenerLocked() const noexcept {
    return fix_listener;
  }

  /**
   * Installs the handler that sees every received byte first, or removes
   * it (null).  When this returns, the receive thread no longer uses the
   * old one, so it may be destroyed.
   */
  void SetMonitor(DataHandler *monitor) noexcept;

  /* open, close and reopen; UI thread */

  /** Starts opening the port on the slot's job thread. */
  void Open(OperationEnvironment &env);

  void Close() noexcept;

  void Reopen(OperationEnvironment &env);

  /** Closes, and opens again REOPEN_DELAY later. */
  void ReopenAfterDelay() noexcept;

  /** ReopenAfterDelay() closed the port and the reopen has not run yet. */
  bool IsReopenPending() const noexcept {
    return reopen_pending;
  }

  /** ReopenAfterDelay() for the caller that holds the slot borrowed;
      it stays borrowed. */
  void ReopenAfterDelayBorrowed() noexcept;

  /** The periodic retry of a slot that has no port. */
  void AutoReopen(OperationEnvironment &env);

  /** The periodic link watch. */
  void OnSysTicker() noexcept;

  unsigned GetFailures() const noexcept {
    return failures;
  }

  void ResetFailures() noexcept {
    failures = 0;
  }

  /* state */

  PortStatus GetPortStatus() const noexcept;

  bool IsBorrowed() const noexcept {
    return borrowed;
  }

  /** Borrowed, or the open job runs. */
  bool IsOccupied() const noexcept {
    return borrowed || async.IsBusy();
  }

  bool IsAlive() const noexcept;

  /** The slot record's clock, the stamp of sent settings. */
  double GetDeviceClock() const noexcept;

  /** A copy of the slot's record. */
  NMEAInfo GetData() const noexcept;

  /* driver queries */

  [[gnu::pure]] bool IsDriver(std::string_view name) const noexcept;

  /** The registry's display name; null without a driver. */
  [[gnu::pure]] const char *GetDisplayName() const noexcept;

  /** The driver declares, or a FLARM was seen on this slot. */
  bool CanDeclare() const noexcept;
  [[gnu::pure]] bool IsLogger() const noexcept;
  [[gnu::pure]] bool IsNMEAOut() const noexcept;
  bool IsManageable() const noexcept;
  [[gnu::pure]] bool IsVega() const noexcept;

  /** The "Vega" driver object when the slot is ready and free. */
  Device *GetVegaDevice() noexcept;

  /**
   * The driver object, for an operation that reserved the slot; null
   * when there is none.
   */
  Device *GetDevice() noexcept {
    return device.get();
  }

  std::string GetErrorMessage() const noexcept;
  void SetErrorMessage(std::string_view msg) noexcept;

  /** Traces the port's traffic in the log for @p duration. */
  void EnableDump(std::chrono::steady_clock::duration duration) noexcept;
  bool IsDumping() const noexcept;

  /* borrowing */

  /**
   * Reserves the slot for an operation: false without a driver object,
   * when the port is not ready, or when the slot is occupied.
   */
  bool Reserve() noexcept;

  /** Ends the reservation; the automatic reopen then waits a full
      interval. */
  void Release() noexcept;

  /* outgoing operations: true when the value was sent or needed no
     sending; false when refused (slot busy) or failed */

  bool EnableNMEA(OperationEnvironment &env) noexcept;

  bool PutMacCready(double mc, OperationEnvironment &env) noexcept;
  bool PutBugs(double bugs, OperationEnvironment &env) noexcept;
  bool PutBallast(double fraction, double overload,
                  OperationEnvironment &env) noexcept;
  bool PutQNH(const AtmosphericPressure &qnh, OperationEnvironment &env) noexcept;
  bool PutElevation(int elevation, OperationEnvironment &env) noexcept;
  bool PutCrewMass(double mass, OperationEnvironment &env) noexcept;
  bool PutEmptyMass(double mass, OperationEnvironment &env) noexcept;
  bool PutMaxTakeoffMass(double mass, OperationEnvironment &env) noexcept;
  bool PutPolar(const GlidePolar &polar, OperationEnvironment &env) noexcept;
  bool PutTarget(const GeoPoint &location, const char *name,
                 std::optional<double> elevation,
                 OperationEnvironment &env) noexcept;
  bool PutVolume(unsigned volume, OperationEnvironment &env) noexcept;
  bool PutPilotEvent(OperationEnvironment &env) noexcept;
  bool PutActiveFrequency(RadioFrequency frequency, const char *name,
                          OperationEnvironment &env) noexcept;
  bool PutStandbyFrequency(RadioFrequency frequency, const char *name,
                           OperationEnvironment &env) noexcept;
  bool ExchangeRadioFrequencies(OperationEnvironment &env,
                                NMEAInfo &info) noexcept;
  bool PutTransponderCode(unsigned code, OperationEnvironment &env) noexcept;
  bool RequestElevation(OperationEnvironment &env) noexcept;

  /** Merge thread. */
  void OnSensorUpdate(const MoreData &basic) noexcept;

  /** UI thread. */
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) noexcept;

  /** Enables NMEA on the device behind pass-through (after downloads). */
  bool EnableSecondDeviceNMEA(OperationEnvironment &env) noexcept;

  /* the jobs; the slot is borrowed by the caller */

  bool Declare(const Declaration &declaration, const Waypoint *home,
               OperationEnvironment &env);
  bool ReadFlightList(RecordedFlightList &flight_list,
                      OperationEnvironment &env);
  bool DownloadFlight(const RecordedFlightInfo &flight, Path path,
                      OperationEnvironment &env);

  /* data flow */

  /**
   * The per-line parse step: the driver first, then the generic
   * parser.  The caller holds the blackboard lock.
   *
   * @return true when the line was understood
   */
  bool ParseNMEA(const char *line, NMEAInfo &info) noexcept;

  /**
   * Writes a line received by another slot to this slot's port, when
   * this is an NMEA output slot.  Any thread.
   */
  void ForwardLine(const char *line) noexcept;

  /**
   * Writes "$", @p sentence, its checksum and "\r\n".
   *
   * @return false without a port or on failure (reported to @p env)
   */
  bool WriteNMEA(const char *sentence, OperationEnvironment &env) noexcept;

  /* PortListener */
  void PortStatusChanged() noexcept override;
  void PortError(const char *msg) noexcept override;
  void PortMessage(const char *text) noexcept override;

  /* DataHandler */
  bool DataReceived(std::span<const std::byte> src) noexcept override;

private:
  /* PortLineHandler */
  bool LineReceived(const char *line) noexcept override;

  Clock::time_point Now() const noexcept;
  void SetReopenClock(Clock::time_point t) noexcept;
  Clock::time_point GetReopenClock() const noexcept;

  /** Whether there is a driver object; safe while the open job may be
      creating it. */
  bool HasDevice() const noexcept;

  void CancelOpenJob() noexcept;

  /** The job's operation; job thread. */
  bool DoOpen(OperationEnvironment &env);

  /** Takes over the open port; job thread. */
  bool OpenOnPort(std::unique_ptr<DumpPort> port, OperationEnvironment &env);

  /** Takes out and deletes the driver objects, then the port. */
  void ClosePortAndDevices() noexcept;

  /** Resets the slot's record and forgets the settings both ways. */
  void ResetSlotData() noexcept;

  void OnJobFinished() noexcept;
  void OnReopenTimer() noexcept;

  /**
   * Reserves the slot, calls @p f on the driver object inside a borrow
   * guard and logs a failure with @p what.
   */
  template<typename F>
  bool BorrowedCall(OperationEnvironment &env, const char *what, F &&f) noexcept;

  /**
   * A setting whose sent value is remembered: nothing is sent while
   * @p unchanged answers true for the settings sent; after a successful
   * @p send, @p record stores the value with the slot clock's stamp.
   */
  template<typename Unchanged, typename Send, typename Record>
  bool PutSetting(OperationEnvironment &env, const char *what,
                  Unchanged &&unchanged, Send &&send, Record &&record) noexcept;

  /** A command that is sent every time (when syncing to the device). */
  template<typename Send>
  bool PutCommand(OperationEnvironment &env, const char *what,
                  Send &&send) noexcept;

  /** The path of a driver with a second device behind it. */
  [[gnu::pure]] bool HasSecondDevice() const noexcept;

  /** "@p what: <display name of @p entry>." as the job's text */
  void SetJobText(OperationEnvironment &env, const char *what,
                  const DriverRegistryEntry *entry) const noexcept;
};
