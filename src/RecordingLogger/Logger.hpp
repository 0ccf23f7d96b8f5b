#pragma once

#include "Foundation/OS/Path.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Util/StaticString.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "FlightData/GPSState.hpp"
#include "Recording/IGC/GRecord.hpp"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct NMEAInfo;
struct MoreData;
struct DerivedInfo;
struct LoggerSettings;
struct Declaration;
class IGCWriter;

/** One fix kept before the recording starts. */
struct PreTakeoffFix {
  GeoPoint location = GeoPoint::Invalid();
  bool location_available = false;
  double altitude = 0;
  bool altitude_available = false;
  double gps_altitude = 0;
  bool gps_altitude_available = false;
  double ellipsoid_altitude = 0;
  bool ellipsoid_altitude_available = false;
  BrokenDateTime date_time_utc;
  double time = 0;
  int satellite_ids[GPSState::MAX_SATELLITES] = {};
  bool satellite_ids_available = false;
  std::uint8_t fix_quality = 0;
  bool fix_quality_available = false;
  int satellites_used = 0;
  bool satellites_used_available = false;
  double hdop = -1;
  bool real = false;

  void Fill(const NMEAInfo &basic) noexcept;
  void Restore(NMEAInfo &basic) const noexcept;
};

/** The rule that decides when the next F record is due. */
struct LoggerFRecord {
  double last_time = -99999;
  bool ids_available = false;
  int ids[GPSState::MAX_SATELLITES] = {};

  void Reset() noexcept {
    *this = {};
  }

  /** @return true when an F record is due for this fix */
  bool Update(const GPSState &gps, double time, bool no_location) noexcept;
};

/**
 * The IGC flight recorder: keeps the last fixes before the start,
 * writes and signs one file per recording.
 */
class Logger {
public:
  static constexpr unsigned MAX_DEVICES = 10;
  static constexpr unsigned BUFFER_SIZE = 60;
  static constexpr unsigned MAX_FLIGHTS_PER_DAY = 98;

  /** What the logger needs from the device manager. */
  struct Devices {
    /** the first slot with a live, located record */
    std::function<std::optional<unsigned>()> find_gps_device;
    /** the driver name for the IGC header */
    std::function<std::string(unsigned)> device_name;
  };

  /** A yes/no question to the pilot; no function means yes. */
  std::function<bool(const char *text, const char *caption)> ask;

private:
  mutable std::mutex lock;

  std::unique_ptr<IGCWriter> writer;
  AllocatedPath filename;

  std::array<PreTakeoffFix, BUFFER_SIZE> pre_takeoff;
  unsigned head = 0, tail = 0;

  LoggerFRecord last_satellites;

  bool simulator = false;

  std::array<StaticString<32>, MAX_DEVICES> device_names;
  unsigned gps_device = 0;

  Devices devices;
  bool simulator_mode = false;
  AllocatedPath directory;

  /** the pilot was told that the recording fails; cleared by the next
      good write, so that a new failure warns again */
  bool write_failing = false;
  /** the writes that failed since then, the first included: logged
      once, when writing works again or the recording stops */
  unsigned failed_writes = 0;

public:
  Logger() noexcept;
  ~Logger() noexcept;

  Logger(const Logger &) = delete;
  Logger &operator=(const Logger &) = delete;

  void SetDevices(Devices _devices) noexcept;

  /** The program runs as simulator: every slot is named so. */
  void SetSimulatorMode(bool value) noexcept;

  /** Where the files go; default: "igc" in the data directory. */
  void SetDirectory(Path path) noexcept;

  bool IsLoggerActive() const noexcept;

  /** The path of the current or last file; null before the first. */
  AllocatedPath GetFilename() const noexcept;

  /**
   * Starts a recording.  @p declaration: crew, glider and the task
   * points (none: no C records).
   */
  void GUIStartLogger(const NMEAInfo &basic, const Declaration &declaration,
                      std::string_view logger_id, bool no_ask);

  void GUIStopLogger(const NMEAInfo &basic, bool no_ask = false);

  void GUIToggleLogger(const NMEAInfo &basic, const Declaration &declaration,
                       std::string_view logger_id, bool no_ask);

  /** The tick at the logging interval: records or buffers. */
  void LogPoint(const NMEAInfo &basic);

  void LogPilotEvent(const NMEAInfo &basic);
  void LogStartEvent(const NMEAInfo &basic);
  void LogFinishEvent(const NMEAInfo &basic);

  void LoggerNote(std::string_view text);

  void ClearBuffer() noexcept;

  /** The three-character serial made of a logger id. */
  static std::string MakeSerial(std::string_view logger_id) noexcept;

private:
  void PushBuffer(const NMEAInfo &basic) noexcept;
  void LogEvent(const NMEAInfo &basic, std::string_view event);
  void RecordFix(const NMEAInfo &basic);
  /** Writes the pre-take-off fixes, oldest first, and empties the ring. */
  void WriteBuffer();
  void StartRecording(const NMEAInfo &basic, const Declaration &declaration,
                      std::string_view logger_id);
  void StopRecording() noexcept;
  std::optional<unsigned> FindGPSDevice() const;

  /**
   * Runs a write of the recording.  The first failure is logged and
   * shown to the pilot ("Logger: disk full" or the error's text) with a
   * sound; the recording goes on, and records again once space returns.
   * The failures after the first are counted, not logged one by one.
   * @return false when it failed
   */
  template<typename F>
  bool GuardWrite(F &&f) noexcept;
  void ReportWriteError(std::exception_ptr error) noexcept;
  /** Logs how many writes failed since the first failure, if any. */
  void EndWriteFailure(const char *how) noexcept;
};

/** When the calculation thread hands the logger a fix. */
class LoggerTimer {
  Logger &logger;

  /* the merge thread ticks, the calculation thread resets and asks for
     fast ticks */
  std::mutex mutex;
  GeoPoint last_location = GeoPoint::Invalid();
  double last_logged = -99999;
  unsigned fast_ticks = 0;

public:
  explicit LoggerTimer(Logger &_logger) noexcept :logger(_logger) {}

  /** Every fix, in its order. */
  void Tick(const NMEAInfo &basic, const DerivedInfo &calculated,
            const LoggerSettings &settings) noexcept;

  /** One-second steps for the next five ticks (a zone was entered). */
  void FastTicks() noexcept {
    const std::lock_guard lock{mutex};
    fast_ticks = 5;
  }

  void Reset() noexcept {
    const std::lock_guard lock{mutex};
    last_location = GeoPoint::Invalid();
    fast_ticks = 0;
  }
};

