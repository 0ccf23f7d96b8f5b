#pragma once

#include "Device/Config/DeviceConfig.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "Device/Port/PortListener.hpp"

#include <array>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

class DeviceBlackboard;
class DeviceDispatcher;
class CompletedFixListener;
class NmeaLogger;
class PortServices;
class OperationEnvironment;
class AtmosphericPressure;
class RadioFrequency;
class GlidePolar;
struct GeoPoint;
struct MoreData;
struct DerivedInfo;

/**
 * The ten device slots: the one object through which the rest of the
 * program reaches the devices.  It configures and (re)starts the slots,
 * hands every setting to all of them, drives their periodic checks,
 * passes new records to the drivers and relays port notifications to the
 * windows that listen.
 */
class MultipleDevices final : public PortListener {
public:
  static constexpr unsigned COUNT = NUMDEV;

private:
  DeviceBlackboard &blackboard;

  /* declared first: the slots go first */
  std::array<std::unique_ptr<DeviceDispatcher>, COUNT> dispatchers;
  std::array<std::unique_ptr<DeviceDescriptor>, COUNT> devices;

  std::mutex listeners_mutex;
  std::list<PortListener *> listeners;

public:
  /**
   * @param logger the raw NMEA log; may be null
   * @param clock the clock of the reopen schedule; empty means the
   * steady clock
   */
  MultipleDevices(DeviceBlackboard &blackboard, NmeaLogger *logger,
                  PortServices &port_services,
                  DeviceDescriptor::ClockFunction clock = {});

  /**
   * Closes every slot before the first one goes, so that no receive
   * thread forwards to a slot that no longer exists.  The device
   * blackboard must still exist.
   */
  ~MultipleDevices() noexcept override;

  MultipleDevices(const MultipleDevices &) = delete;
  MultipleDevices &operator=(const MultipleDevices &) = delete;

  DeviceDescriptor &operator[](unsigned i) noexcept {
    return *devices[i];
  }

  const DeviceDescriptor &operator[](unsigned i) const noexcept {
    return *devices[i];
  }

  /** Adds a window that wants port notifications (any thread). */
  void AddPortListener(PortListener &listener) noexcept;

  /** Removes every occurrence of @p listener. */
  void RemovePortListener(PortListener &listener) noexcept;

  /**
   * Hands every slot's completed fixes to @p listener, in place of the
   * one set before.  Takes the device blackboard's lock; any thread.
   */
  void SetFixListener(CompletedFixListener &listener) noexcept;

  /**
   * Removes @p listener when it is the one set.  When this returns, no
   * receive thread calls it any more.
   */
  void RemoveFixListener(CompletedFixListener &listener) noexcept;

  /**
   * Takes the ten configurations: a configuration that is not available,
   * or whose port an earlier slot already uses, leaves its slot cleared.
   */
  void Configure(std::span<const DeviceConfig, COUNT> configs) noexcept;

  /** Closes, configures and opens all slots again. */
  void RestartCommPorts(std::span<const DeviceConfig, COUNT> configs);

  /* for every slot in order; one slot's refusal does not stop the
     others */

  void Open(OperationEnvironment &env) noexcept;
  void Close() noexcept;
  void AutoReopen(OperationEnvironment &env) noexcept;

  /** Is any slot configured to open now (also one set up after the
      start-up)? */
  [[gnu::pure]] bool HasAvailable() const noexcept;

  /** The periodic link watch of every slot. */
  void Tick() noexcept;

  void PutMacCready(double mc, OperationEnvironment &env) noexcept;
  void PutBugs(double bugs, OperationEnvironment &env) noexcept;
  void PutBallast(double fraction, double overload,
                  OperationEnvironment &env) noexcept;
  void PutQNH(const AtmosphericPressure &qnh, OperationEnvironment &env) noexcept;
  void PutElevation(int elevation, OperationEnvironment &env) noexcept;
  void PutCrewMass(double mass, OperationEnvironment &env) noexcept;
  void PutEmptyMass(double mass, OperationEnvironment &env) noexcept;
  void PutMaxTakeoffMass(double mass, OperationEnvironment &env) noexcept;
  void PutPolar(const GlidePolar &polar, OperationEnvironment &env) noexcept;
  void PutTarget(const GeoPoint &location, const char *name,
                 std::optional<double> elevation,
                 OperationEnvironment &env) noexcept;
  void PutVolume(unsigned volume, OperationEnvironment &env) noexcept;
  void PutPilotEvent(OperationEnvironment &env) noexcept;
  void PutActiveFrequency(RadioFrequency frequency, const char *name,
                          OperationEnvironment &env) noexcept;
  void PutStandbyFrequency(RadioFrequency frequency, const char *name,
                           OperationEnvironment &env) noexcept;
  void PutTransponderCode(unsigned code, OperationEnvironment &env) noexcept;
  void RequestElevation(OperationEnvironment &env) noexcept;

  /**
   * Asks every radio to exchange its frequencies; what a driver changes
   * in its record copy is written back into the slot.
   */
  void ExchangeRadioFrequencies(OperationEnvironment &env) noexcept;

  /** Sends "PDVSC,S,name,value" to every ready, free Vega slot. */
  void VegaWriteSetting(const char *name, int value,
                        OperationEnvironment &env) noexcept;

  /** Sends "PDVSC,R,name" to every ready, free Vega slot. */
  void VegaRequestSetting(const char *name,
                          OperationEnvironment &env) noexcept;

  /** Writes @p sentence to every slot whose driver is "Vega", also one
      that is borrowed (by the Vega's own dialog). */
  void VegaWriteNMEA(const char *sentence, OperationEnvironment &env) noexcept;

  /** The merge thread, after each merge. */
  void NotifySensorUpdate(const MoreData &basic) noexcept;

  /** The UI thread, when new calculated data arrived. */
  void NotifyCalculatedUpdate(const MoreData &basic,
                              const DerivedInfo &calculated) noexcept;

  /* PortListener: to every listener, under the listeners lock */
  void PortStatusChanged() noexcept override;
  void PortError(const char *msg) noexcept override;
};
