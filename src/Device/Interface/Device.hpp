#pragma once

#include <cstddef>
#include <optional>
#include <span>

class Path;
class Port;
class OperationEnvironment;
class AtmosphericPressure;
class RadioFrequency;
class GlidePolar;
struct GeoPoint;
struct NMEAInfo;
struct MoreData;
struct DerivedInfo;

/* defined with the device jobs and the waypoint records */
struct Declaration;
struct RecordedFlightInfo;
struct Waypoint;

/** The flight list of a recorder: at most 128 RecordedFlightInfo. */
class RecordedFlightList;

/**
 * The interface of a device driver.  A driver object is created on an
 * open Port and owned by its device slot, which is the only caller.
 *
 * Calling order: EnableNMEA() after creation, after each borrowed
 * operation and after a link time-out; ParseNMEA() on the receive thread
 * with the device blackboard locked; DataReceived() on the same thread
 * without that lock; the Put operations, Declare(), ReadFlightList() and
 * DownloadFlight() from the thread that borrowed the slot, never two at
 * once; LinkTimeout() and OnSysTicker() on the UI thread;
 * OnSensorUpdate() under the slot's lock; OnCalculatedUpdate() without a
 * lock.
 *
 * Failures: false or an exception; OperationCancelled means the user
 * cancelled.
 */
class Device {
public:
  virtual ~Device() noexcept = default;

  /** The device has been silent for too long. */
  virtual void LinkTimeout() = 0;

  /** Brings the device (back) into NMEA mode. */
  virtual bool EnableNMEA(OperationEnvironment &env) = 0;

  /**
   * @param line one received line without its line end
   * @param info the slot's record
   * @return true when the driver understood the line
   */
  virtual bool ParseNMEA(const char *line, NMEAInfo &info) = 0;

  /** @param mc MacCready value in m/s */
  virtual bool PutMacCready(double mc, OperationEnvironment &env) = 0;

  /** @param bugs 1 = clean */
  virtual bool PutBugs(double bugs, OperationEnvironment &env) = 0;

  virtual bool PutBallast(double fraction, double overload,
                          OperationEnvironment &env) = 0;

  /** @param crew_mass kg */
  virtual bool PutCrewMass(double crew_mass, OperationEnvironment &env) = 0;

  /** @param empty_mass kg */
  virtual bool PutEmptyMass(double empty_mass, OperationEnvironment &env) = 0;

  /** @param max_takeoff_mass kg */
  virtual bool PutMaxTakeoffMass(double max_takeoff_mass,
                                 OperationEnvironment &env) = 0;

  virtual bool PutPolar(const GlidePolar &polar, OperationEnvironment &env) = 0;

  /** @param elevation metres, when known */
  virtual bool PutTarget(const GeoPoint &location, const char *name,
                         std::optional<double> elevation,
                         OperationEnvironment &env) = 0;

  virtual bool PutQNH(const AtmosphericPressure &pres,
                      OperationEnvironment &env) = 0;

  /** @param elevation whole metres */
  virtual bool PutElevation(int elevation, OperationEnvironment &env) = 0;

  virtual bool RequestElevation(OperationEnvironment &env) = 0;

  virtual bool PutVolume(unsigned volume, OperationEnvironment &env) = 0;

  virtual bool PutPilotEvent(OperationEnvironment &env) = 0;

  /** @param name the station name; may be empty */
  virtual bool PutActiveFrequency(RadioFrequency frequency, const char *name,
                                  OperationEnvironment &env) = 0;

  virtual bool PutStandbyFrequency(RadioFrequency frequency, const char *name,
                                   OperationEnvironment &env) = 0;

  /** @param info a copy of the slot's record that the driver may change */
  virtual bool ExchangeRadioFrequencies(OperationEnvironment &env,
                                        NMEAInfo &info) = 0;

  /** @param code four octal digits as a number; 4096 means none */
  virtual bool PutTransponderCode(unsigned code, OperationEnvironment &env) = 0;

  /** @return true when the device now passes bytes to the one behind it */
  virtual bool EnablePassThrough(OperationEnvironment &env) = 0;

  /** @param home the home waypoint; may be null */
  virtual bool Declare(const Declaration &declaration, const Waypoint *home,
                       OperationEnvironment &env) = 0;

  virtual bool ReadFlightList(RecordedFlightList &flight_list,
                              OperationEnvironment &env) = 0;

  virtual bool DownloadFlight(const RecordedFlightInfo &flight, Path path,
                              OperationEnvironment &env) = 0;

  /** The periodic tick of the UI thread. */
  virtual void OnSysTicker() = 0;

  /**
   * Raw bytes for drivers of binary protocols.
   *
   * @param info a copy of the slot's record to update
   * @return true when the bytes were used and the copy is to be stored
   */
  virtual bool DataReceived(std::span<const std::byte> s, NMEAInfo &info) = 0;

  /** The merged record has changed. */
  virtual void OnSensorUpdate(const MoreData &basic) = 0;

  /** The glide computer has new results. */
  virtual void OnCalculatedUpdate(const MoreData &basic,
                                  const DerivedInfo &calculated) = 0;
};
