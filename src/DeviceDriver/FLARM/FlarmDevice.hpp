#pragma once

#include "BinaryProtocol.hpp"
#include "Device/Descriptor/DriverQueries.hpp"
#include "Device/Interface/AbstractDevice.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Port;

/** A FLARM's answer to its range statistics request. */
struct FlarmRangeStatistics {
  using List = std::vector<std::optional<unsigned>>;

  struct Antenna {
    List rftop, rfcnt, rfdev;
  };

  Antenna a, b;
  std::optional<unsigned> stats;
  std::optional<std::chrono::seconds> time_span[2];

  void Clear() noexcept {
    *this = FlarmRangeStatistics{};
  }

  /**
   * Applies one answer's text after "PFLAN,A,RANGE,"; what it does not
   * know is ignored.
   */
  void Parse(std::string_view text);
};

/**
 * The FLARM driver: the unit's identity and configuration answers
 * ("$PFLAC") in a key/value store, single settings, declarations, range
 * statistics, restart and collision scenarios, and the flight logs over
 * the binary protocol.
 */
class FlarmDevice final : public AbstractDevice, public FlarmDriverQueries {
public:
  enum class Mode : std::uint8_t {
    UNKNOWN = 0,
    NMEA = 1,
    TEXT = 2,
    BINARY = 3,
  };

  /** The outcome of one ping in binary mode entry. */
  enum class PingResult : std::uint8_t {
    SUCCESS,
    REFUSED,
    TIMEOUT,
  };

private:
  Port &port;

  Mode mode = Mode::UNKNOWN;

  /** the unit may still talk the binary protocol */
  bool maybe_binary = false;

  std::uint16_t sequence_number = 0;

  /** how far "$PFLAX,A,ERROR,NOTSUPPORTED" has been seen */
  std::size_t refusal_match = 0;

  FlarmBinary::Reader reader;

  mutable std::mutex settings_mutex;
  std::condition_variable settings_cond;
  std::map<std::string, std::string, std::less<>> settings;

  /** the unit is a PowerFLARM */
  std::atomic_bool power{false};

public:
  explicit FlarmDevice(Port &_port) noexcept;

  Mode GetMode() const noexcept {
    return mode;
  }

  bool IsMaybeBinary() const noexcept {
    return maybe_binary;
  }

  bool IsPowerFlarm() const noexcept {
    return power;
  }

  /* Device */
  void LinkTimeout() override;
  bool EnableNMEA(OperationEnvironment &env) override;
  bool ParseNMEA(const char *line, NMEAInfo &info) override;
  bool PutPilotEvent(OperationEnvironment &env) override;
  bool Declare(const Declaration &declaration, const Waypoint *home,
               OperationEnvironment &env) override;
  bool ReadFlightList(RecordedFlightList &flight_list,
                      OperationEnvironment &env) override;
  bool DownloadFlight(const RecordedFlightInfo &flight, Path path,
                      OperationEnvironment &env) override;

  /* FlarmDriverQueries */
  bool GetDeviceType(char *buffer, std::size_t size,
                     OperationEnvironment &env) override;

  /** A line feed, then "$", @p text, the checksum and CR LF. */
  void SendSentence(std::string_view text, OperationEnvironment &env);

  /** Stops the receive thread and leaves binary mode. */
  bool TextMode(OperationEnvironment &env);

  /**
   * Reads one setting in text mode.
   *
   * @return the value, or nothing when the unit did not answer in time
   * or the value did not fit @p max_length
   */
  std::optional<std::string> GetConfig(std::string_view name,
                                       OperationEnvironment &env,
                                       std::size_t max_length = 90);

  /** Writes one setting in text mode; true when the unit confirmed
      exactly this value. */
  bool SetConfig(std::string_view name, std::string_view value,
                 OperationEnvironment &env);

  /** A setting as a decimal number (text mode). */
  std::optional<unsigned> GetUnsignedConfig(std::string_view name,
                                            OperationEnvironment &env);

  bool SetUnsignedConfig(std::string_view name, unsigned value,
                         OperationEnvironment &env) {
    return SetConfig(name, std::to_string(value), env);
  }

  /** Sends a setting while the receive thread runs; the answer reaches
      the store through ParseNMEA(). */
  void SendSetting(std::string_view name, std::string_view value,
                   OperationEnvironment &env);

  /**
   * Requests the settings and waits up to 500 ms for each.
   *
   * @return false after an error (reported to @p env) or a cancel
   */
  bool RequestSettings(std::initializer_list<std::string_view> names,
                       OperationEnvironment &env);
  bool RequestSettings(std::span<const std::string_view> names,
                       OperationEnvironment &env);

  std::optional<std::string> GetSetting(std::string_view name) const;

  /** The stored value as a decimal number with nothing after it, else
      @p default_value. */
  unsigned GetUnsignedSetting(std::string_view name,
                              unsigned default_value) const;

  /** Stores an answer (also what ParseNMEA() does). */
  void StoreSetting(std::string_view name, std::string_view value);

  bool GetRangeStatistics(FlarmRangeStatistics &stats,
                          OperationEnvironment &env);
  bool ResetRangeStatistics(OperationEnvironment &env);

  void Restart(OperationEnvironment &env);
  void StartSimulation(unsigned scenario, OperationEnvironment &env);

  /* binary protocol */
  bool BinaryMode(OperationEnvironment &env);
  void ExitBinaryMode(OperationEnvironment &env,
                      std::chrono::steady_clock::duration timeout);

  /** The sentence that a turn point becomes in a declaration, without
      "PFLAC,S,ADDWP,". */
  static std::string FormatTurnPoint(const GeoPoint &location,
                                     std::string_view name,
                                     bool full_name);

private:
  bool DeclareInner(const Declaration &declaration,
                    OperationEnvironment &env);

  /* binary protocol */
  std::uint16_t NextSequence() noexcept {
    return sequence_number++;
  }

  void SendFrame(std::uint8_t type, std::span<const std::uint8_t> payload,
                 OperationEnvironment &env,
                 std::chrono::steady_clock::duration timeout);

  PingResult Ping(OperationEnvironment &env,
                  std::chrono::steady_clock::duration timeout);

  /**
   * Waits for the ACK or NACK of @p sequence.
   *
   * @param payload receives the accepted frame's payload
   * @return the frame type, or nothing at the deadline
   */
  std::optional<std::uint8_t> WaitForAnswer(std::uint16_t sequence,
                                            std::vector<std::uint8_t> &payload,
                                            OperationEnvironment &env,
                                            std::chrono::steady_clock::duration timeout);

  /** Sends a request and waits for its answer. */
  std::optional<std::uint8_t> Request(std::uint8_t type,
                                      std::span<const std::uint8_t> payload,
                                      std::vector<std::uint8_t> &answer,
                                      OperationEnvironment &env,
                                      std::chrono::steady_clock::duration write_timeout,
                                      std::chrono::steady_clock::duration answer_timeout);

  bool SelectRecord(std::uint8_t index, OperationEnvironment &env);

  bool DownloadFlightInner(const RecordedFlightInfo &flight, Path path,
                           OperationEnvironment &env);

  bool TransferIGC(Path path, OperationEnvironment &env);
};
