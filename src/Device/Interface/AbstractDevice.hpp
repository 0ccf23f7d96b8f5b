#pragma once

#include "Device.hpp"

/**
 * The base of every driver: each operation has a neutral default, so a
 * driver overrides only what its device supports.  A setting the device
 * has no use for counts as sent (true); declaration, flight list and
 * download are refused (false).  The defaults never throw.
 */
class AbstractDevice : public Device {
public:
  void LinkTimeout() override;
  bool EnableNMEA(OperationEnvironment &env) override;
  bool ParseNMEA(const char *line, NMEAInfo &info) override;
  bool PutMacCready(double mc, OperationEnvironment &env) override;
  bool PutBugs(double bugs, OperationEnvironment &env) override;
  bool PutBallast(double fraction, double overload,
                  OperationEnvironment &env) override;
  bool PutCrewMass(double crew_mass, OperationEnvironment &env) override;
  bool PutEmptyMass(double empty_mass, OperationEnvironment &env) override;
  bool PutMaxTakeoffMass(double max_takeoff_mass,
                         OperationEnvironment &env) override;
  bool PutPolar(const GlidePolar &polar, OperationEnvironment &env) override;
  bool PutTarget(const GeoPoint &location, const char *name,
                 std::optional<double> elevation,
                 OperationEnvironment &env) override;
  bool PutQNH(const AtmosphericPressure &pres,
              OperationEnvironment &env) override;
  bool PutElevation(int elevation, OperationEnvironment &env) override;
  bool RequestElevation(OperationEnvironment &env) override;
  bool PutVolume(unsigned volume, OperationEnvironment &env) override;
  bool PutPilotEvent(OperationEnvironment &env) override;
  bool PutActiveFrequency(RadioFrequency frequency, const char *name,
                          OperationEnvironment &env) override;
  bool PutStandbyFrequency(RadioFrequency frequency, const char *name,
                           OperationEnvironment &env) override;
  bool ExchangeRadioFrequencies(OperationEnvironment &env,
                                NMEAInfo &info) override;
  bool PutTransponderCode(unsigned code, OperationEnvironment &env) override;
  bool EnablePassThrough(OperationEnvironment &env) override;
  bool Declare(const Declaration &declaration, const Waypoint *home,
               OperationEnvironment &env) override;
  bool ReadFlightList(RecordedFlightList &flight_list,
                      OperationEnvironment &env) override;
  bool DownloadFlight(const RecordedFlightInfo &flight, Path path,
                      OperationEnvironment &env) override;
  void OnSysTicker() override;
  bool DataReceived(std::span<const std::byte> s, NMEAInfo &info) override;
  void OnSensorUpdate(const MoreData &basic) override;
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;
};
