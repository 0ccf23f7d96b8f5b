#pragma once

#include "Protocol.hpp"
#include "Device/Interface/AbstractDevice.hpp"

#include <atomic>
#include <cstdint>
#include <vector>

struct DeviceConfig;

/**
 * The Cambridge CAI 302: NMEA and "!w" in flight, "!g" settings, and a
 * command-line interface for declarations, flights, pilots and
 * waypoints.  Every operation first puts the instrument into the mode it
 * needs; a failure leaves the mode unknown so that the next operation
 * starts afresh.
 */
class CAI302Device final : public AbstractDevice {
public:
  enum class Mode : std::uint8_t {
    UNKNOWN = 0,
    NMEA = 1,
    COMMAND = 2,
    UPLOAD = 3,
    DOWNLOAD = 4,
  };

private:
  Port &port;

  /* the slot's rates; 0 where the port has none */
  const unsigned baud_rate, bulk_baud_rate;

  std::atomic<Mode> mode{Mode::UNKNOWN};

public:
  CAI302Device(const DeviceConfig &config, Port &port) noexcept;

  Mode GetMode() const noexcept {
    return mode;
  }

  /* Device */
  void LinkTimeout() override;
  bool EnableNMEA(OperationEnvironment &env) override;
  bool ParseNMEA(const char *line, NMEAInfo &info) override;
  bool PutMacCready(double mc, OperationEnvironment &env) override;
  bool PutBugs(double bugs, OperationEnvironment &env) override;
  bool PutBallast(double fraction, double overload,
                  OperationEnvironment &env) override;
  bool Declare(const Declaration &declaration, const Waypoint *home,
               OperationEnvironment &env) override;
  bool ReadFlightList(RecordedFlightList &flight_list,
                      OperationEnvironment &env) override;
  bool DownloadFlight(const RecordedFlightInfo &flight, Path path,
                      OperationEnvironment &env) override;

  /* the management dialog's operations */
  bool ReadActivePilot(CAI302::CAI302Pilot &pilot, OperationEnvironment &env);
  bool WriteActivePilot(const CAI302::CAI302Pilot &pilot,
                        OperationEnvironment &env);
  bool WritePilot(unsigned index, const CAI302::CAI302Pilot &pilot,
                  OperationEnvironment &env);
  bool AddPilot(const CAI302::CAI302Pilot &pilot, OperationEnvironment &env);
  bool ReadPilots(std::vector<CAI302::CAI302Pilot> &list, unsigned &active,
                  OperationEnvironment &env);
  /** @return the count, -1 on failure */
  int ReadNavpointCount(OperationEnvironment &env);
  bool ReadNavpoint(unsigned n,
                    std::span<std::uint8_t, CAI302::NAVPOINT_SIZE> record,
                    OperationEnvironment &env);
  bool ReadWaypointMeta(std::span<std::uint8_t, CAI302::WAYPOINT_META_SIZE> record,
                        OperationEnvironment &env);

  bool ClearPoints(OperationEnvironment &env);
  bool ClearPilot(OperationEnvironment &env);
  bool ClearLog(OperationEnvironment &env);
  bool StartLogging(OperationEnvironment &env);
  bool StopLogging(OperationEnvironment &env);
  bool SetVolume(unsigned level, OperationEnvironment &env);
  bool Reboot(OperationEnvironment &env);
  bool PowerOff(OperationEnvironment &env);

  bool WriteNavpoint(unsigned number, const Waypoint &waypoint,
                     OperationEnvironment &env);
  bool CloseWaypoints(OperationEnvironment &env);

  /** Switches the instrument and the port to @p rate.
      @throws std::runtime_error for a rate the instrument lacks */
  bool SetBaudRate(unsigned rate, OperationEnvironment &env);

  /** To the bulk rate, when the slot has one that differs; a cancel is
      not seen. */
  bool EnableBulkMode(OperationEnvironment &env);
  /** Back to the normal rate by the same rule. */
  bool DisableBulkMode(OperationEnvironment &env);

  /** The attribute word of a waypoint line. */
  static unsigned WaypointAttributes(const Waypoint &waypoint) noexcept;

private:
  bool UsesBulkRate() const noexcept {
    return bulk_baud_rate != 0 && baud_rate != 0 &&
      bulk_baud_rate != baud_rate;
  }

  /** Puts the instrument into @p m unless it is there already. */
  void SetMode(Mode m, OperationEnvironment &env);

  bool DownloadFlightInner(const RecordedFlightInfo &flight, Path path,
                           OperationEnvironment &env);
};
