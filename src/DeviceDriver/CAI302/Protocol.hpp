#pragma once

// The command-line interface of the Cambridge CAI 302: text commands
// from the host, binary records in answer, each mode ending its answers
// with its own prompt.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Port;
class OperationEnvironment;
struct GeoPoint;
class ClockStamp;

namespace CAI302 {

/** The pilot record (50 bytes, big-endian numbers, NUL-padded texts). */
struct CAI302Pilot {
  static constexpr std::size_t SIZE = 50;
  static constexpr std::size_t NAME_SIZE = 24;
  static constexpr std::size_t SINK_TONE = 26;
  static constexpr std::size_t UNIT_WORD = 44;

  std::array<std::uint8_t, SIZE> bytes{};

  std::string GetName() const;

  /** Stores @p name NUL-padded, cut to the 24-byte field. */
  void SetName(std::string_view name) noexcept;

  std::uint16_t GetWord(std::size_t offset) const noexcept {
    return std::uint16_t(bytes[offset] << 8 | bytes[offset + 1]);
  }

  void SetWord(std::size_t offset, std::uint16_t value) noexcept {
    bytes[offset] = std::uint8_t(value >> 8);
    bytes[offset + 1] = std::uint8_t(value);
  }

  std::uint16_t GetUnitWord() const noexcept {
    return GetWord(UNIT_WORD);
  }

  void SetUnitWord(std::uint16_t value) noexcept {
    SetWord(UNIT_WORD, value);
  }
};

/* the unit word's fields: bit 0 vario, 1 altitude, 2 temperature,
   3 pressure, 4-5 distance, 6-7 speed */
struct UnitField {
  unsigned shift, width;
};

inline constexpr UnitField UNIT_VARIO{0, 1}, UNIT_ALTITUDE{1, 1},
  UNIT_TEMPERATURE{2, 1}, UNIT_PRESSURE{3, 1}, UNIT_DISTANCE{4, 2},
  UNIT_SPEED{6, 2};

constexpr unsigned
GetUnit(std::uint16_t word, UnitField f) noexcept
{
  return (word >> f.shift) & ((1u << f.width) - 1);
}

/** Replaces only the field's bits. */
constexpr std::uint16_t
SetUnit(std::uint16_t word, UnitField f, unsigned value) noexcept
{
  const unsigned mask = ((1u << f.width) - 1) << f.shift;
  return std::uint16_t((word & ~mask) | ((value << f.shift) & mask));
}

/** The polar record (38 bytes). */
struct CAI302Polar {
  static constexpr std::size_t SIZE = 38;

  std::array<std::uint8_t, SIZE> bytes{};

  std::string GetText(std::size_t offset) const;
  void SetText(std::size_t offset, std::string_view text) noexcept;

  std::uint16_t GetWord(std::size_t offset) const noexcept {
    return std::uint16_t(bytes[offset] << 8 | bytes[offset + 1]);
  }
};

inline constexpr std::size_t FILE_LIST_SIZE = 289;
inline constexpr std::size_t FILE_RECORD_SIZE = 36;
inline constexpr std::size_t FILE_ASCII_SIZE = 5;
inline constexpr std::size_t SIGNATURE_SIZE = 203;
inline constexpr std::size_t WAYPOINT_META_SIZE = 32;
inline constexpr std::size_t NAVPOINT_SIZE = 38;

/** The instrument's code of a baud rate.
    @throws std::runtime_error "Baud rate not supported by CAI302" */
unsigned
BaudRateCode(unsigned baud_rate);

/** "%02d%07.4f%c,%03d%07.4f%c", with the minutes rounded on the whole
    angle (59.99996' becomes the next degree, never "60.0000"). */
std::string
FormatLocation(const GeoPoint &location);

/* mode changes and commands */

void CommandModeQuick(Port &port, OperationEnvironment &env);
void CommandMode(Port &port, OperationEnvironment &env);
void SendCommandQuick(Port &port, std::string_view text,
                      OperationEnvironment &env);
void SendCommand(Port &port, std::string_view text, OperationEnvironment &env);
void LogModeQuick(Port &port, OperationEnvironment &env);
void LogMode(Port &port, OperationEnvironment &env);
void UploadMode(Port &port, OperationEnvironment &env);
void DownloadMode(Port &port, OperationEnvironment &env);
void StartLogging(Port &port, OperationEnvironment &env);
void StopLogging(Port &port, OperationEnvironment &env);
void ClearPoints(Port &port, OperationEnvironment &env);
void ClearPilot(Port &port, OperationEnvironment &env);
void ClearLog(Port &port, OperationEnvironment &env);
void SetVolume(Port &port, unsigned level, OperationEnvironment &env);
void Reboot(Port &port, OperationEnvironment &env);
void PowerOff(Port &port, OperationEnvironment &env);
void SetBaudRate(Port &port, unsigned code, OperationEnvironment &env);

void PutMacCready(Port &port, double mc, OperationEnvironment &env);
void PutBugs(Port &port, double bugs, OperationEnvironment &env);
void PutBallast(Port &port, double fraction, OperationEnvironment &env);

/* answers of the upload mode */

/** @return the bytes stored (the rest of @p dest zeroed), -1 on failure */
int ReadShortReply(Port &port, std::span<std::uint8_t> dest,
                   OperationEnvironment &env, const ClockStamp &deadline);

/** @return the bytes stored, -1 on failure, -2 when the instrument
    rejected the command and asks for it again */
int ReadLargeReply(Port &port, std::span<std::uint8_t> dest,
                   OperationEnvironment &env, const ClockStamp &deadline);

int UploadShort(Port &port, std::string_view command,
                std::span<std::uint8_t> dest, OperationEnvironment &env);
int UploadLarge(Port &port, std::string_view command,
                std::span<std::uint8_t> dest, OperationEnvironment &env,
                std::chrono::steady_clock::duration timeout);

bool UploadPilotMeta(Port &port, std::span<std::uint8_t, 2> dest,
                     OperationEnvironment &env);
bool UploadPilotMetaActive(Port &port, std::span<std::uint8_t, 3> dest,
                           OperationEnvironment &env);
bool UploadPilot(Port &port, unsigned n, CAI302Pilot &pilot,
                 OperationEnvironment &env);
/** @return the number of records, -1 on failure */
int UploadPilotBlock(Port &port, unsigned start, unsigned count,
                     unsigned record_size, std::uint8_t *dest,
                     OperationEnvironment &env);
bool UploadPolarMeta(Port &port, std::span<std::uint8_t, 1> dest,
                     OperationEnvironment &env);
bool UploadPolar(Port &port, CAI302Polar &polar, OperationEnvironment &env);
bool UploadNavpointMeta(Port &port, std::span<std::uint8_t, 3> dest,
                        OperationEnvironment &env);
bool UploadNavpoint(Port &port, unsigned n,
                    std::span<std::uint8_t, NAVPOINT_SIZE> dest,
                    OperationEnvironment &env);
bool UploadWaypointMeta(Port &port,
                        std::span<std::uint8_t, WAYPOINT_META_SIZE> dest,
                        OperationEnvironment &env);
bool UploadFileList(Port &port, unsigned block,
                    std::span<std::uint8_t, FILE_LIST_SIZE> dest,
                    OperationEnvironment &env);
bool UploadFileASCII(Port &port, unsigned flight,
                     std::span<std::uint8_t, FILE_ASCII_SIZE> dest,
                     OperationEnvironment &env);
bool UploadFileBinary(Port &port, unsigned flight,
                      std::span<std::uint8_t, 8> dest,
                      OperationEnvironment &env);
/** @return the bytes stored, -1 on failure */
int UploadFileData(Port &port, bool next, std::span<std::uint8_t> dest,
                   OperationEnvironment &env);
bool UploadFileSignatureASCII(Port &port,
                              std::span<std::uint8_t, SIGNATURE_SIZE> dest,
                              OperationEnvironment &env);

/* lines of the download mode; every text they carry is cleaned */

void DownloadPilot(Port &port, const CAI302Pilot &pilot, unsigned ordinal,
                   OperationEnvironment &env);
void DownloadPolar(Port &port, const CAI302Polar &polar,
                   OperationEnvironment &env);
void DownloadNavpoint(Port &port, const GeoPoint &location, unsigned number,
                      int altitude, std::string_view name,
                      OperationEnvironment &env);
void CloseNavpoints(Port &port, OperationEnvironment &env);
void DownloadWaypoint(Port &port, const GeoPoint &location, int altitude,
                      unsigned number, unsigned attributes,
                      std::string_view name, std::string_view remark,
                      OperationEnvironment &env);
void CloseWaypoints(Port &port, OperationEnvironment &env);

/** The lines of DownloadPilot() and DownloadPolar(), for tests. */
std::string FormatPilotLine(const CAI302Pilot &pilot, unsigned ordinal);
std::string FormatPolarLine(const CAI302Polar &polar);

} // namespace CAI302
