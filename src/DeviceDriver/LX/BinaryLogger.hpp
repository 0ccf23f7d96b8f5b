#pragma once

// The binary command protocol of the old LX loggers: declaration, flight
// list and download on a port whose receive thread is stopped.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

class Port;
class Path;
class OperationEnvironment;
struct Declaration;
struct BrokenTime;
struct RecordedFlightInfo;
class RecordedFlightList;

namespace LX {

std::uint8_t CRC8(std::span<const std::uint8_t> data,
                  std::uint8_t crc = 0xff) noexcept;

/** @p n bytes: the text's 7-bit bytes, control bytes as spaces, spaces
    after it, and a 0 at the end. */
void CopyPadded(std::uint8_t *dest, std::string_view text,
                std::size_t n) noexcept;

inline constexpr std::size_t PILOT_BLOCK_SIZE = 119, TASK_BLOCK_SIZE = 230,
  FLIGHT_ENTRY_SIZE = 95;

/** Coordinates in 1/1000 minute, as the task block holds them. */
std::int32_t ToMilliMinutes(double radians) noexcept;

/** The pilot and task blocks of a declaration of 2..10 turn points. */
std::array<std::uint8_t, PILOT_BLOCK_SIZE> MakePilotBlock(
  const Declaration &d, bool filtered);
std::array<std::uint8_t, TASK_BLOCK_SIZE> MakeTaskBlock(
  const Declaration &d, bool filtered);

bool ParseTime(std::string_view text, BrokenTime &out) noexcept;

/** Whether the flight came from the binary list (no logger file name). */
bool IsBinaryFlight(const RecordedFlightInfo &flight) noexcept;

bool WriteDeclaration(Port &port, const Declaration &declaration,
                      OperationEnvironment &env);
bool ReadFlightList(Port &port, RecordedFlightList &list,
                    OperationEnvironment &env);
bool DownloadFlight(Port &port, const RecordedFlightInfo &flight, Path path,
                    OperationEnvironment &env);

} // namespace LX
