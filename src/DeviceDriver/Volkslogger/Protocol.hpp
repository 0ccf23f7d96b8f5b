#pragma once

// The Volkslogger's binary command protocol on a stopped port.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

class Port;
class OperationEnvironment;

namespace Volkslogger {

using namespace std::chrono_literals;
using Duration = std::chrono::steady_clock::duration;

inline constexpr std::uint8_t CAN = 0x18, ENQ = 0x05, ACK = 0x06, STX = 0x02,
  ETX = 0x03, DLE = 0x10;

enum Command : std::uint8_t {
  READ_DIRECTORY = 1,
  READ_FLIGHT = 3,
  READ_DATABASE = 4,
  WRITE_DATABASE = 7,
  READ_SIGNATURE = 8,
  END_CONNECTION = 12,
};

/** The code a command carries for @p baud_rate, 0 for none. */
unsigned BaudRateCode(unsigned baud_rate) noexcept;

std::uint16_t CRC(std::span<const std::uint8_t> data,
                  std::uint16_t crc = 0) noexcept;

void SendCAN(Port &port, OperationEnvironment &env, unsigned count);

/** @throws DeviceTimeout "Handshake timeout" */
void Handshake(Port &port, OperationEnvironment &env, Duration timeout);

void Connect(Port &port, OperationEnvironment &env, Duration timeout);
void ConnectAndFlush(Port &port, OperationEnvironment &env, Duration timeout);

/** @return whether the recorder accepted the command */
bool SendCommand(Port &port, OperationEnvironment &env, std::uint8_t command,
                 std::uint8_t p1 = 0, std::uint8_t p2 = 0);

/**
 * Receives one frame into @p buffer.
 *
 * @param timeout for the start of the frame; 0 for 2 s per byte
 * @return the number of data bytes, 0 for none, -1 on a CRC error or a
 * frame longer than the buffer
 */
long ReadBulk(Port &port, OperationEnvironment &env,
              std::span<std::uint8_t> buffer, Duration timeout);

void WriteBulk(Port &port, OperationEnvironment &env,
               std::span<const std::uint8_t> data);

/** @throws DeviceTimeout after 30 s */
void WaitForACK(Port &port, OperationEnvironment &env);

bool SendCommandSwitchBaudRate(Port &port, OperationEnvironment &env,
                               std::uint8_t command, std::uint8_t p1,
                               unsigned baud_rate);

/** The port's rate comes back on every path. */
long ReadBulkWithBaudRate(Port &port, OperationEnvironment &env,
                          unsigned baud_rate, std::uint8_t command,
                          std::uint8_t p1, std::span<std::uint8_t> buffer,
                          Duration timeout);

/** The flight and its signature behind it; 0 when either is missing. */
std::size_t ReadFlight(Port &port, OperationEnvironment &env,
                       unsigned baud_rate, unsigned flight,
                       std::span<std::uint8_t> buffer);

/** Restores the port's baud rate and starts its receive thread. */
class PortRestore {
  Port &port;
  unsigned baud_rate;
  bool restart;

public:
  PortRestore(Port &port, bool restart_rx) noexcept;
  ~PortRestore() noexcept;
  PortRestore(const PortRestore &) = delete;
  PortRestore &operator=(const PortRestore &) = delete;
};

} // namespace Volkslogger
