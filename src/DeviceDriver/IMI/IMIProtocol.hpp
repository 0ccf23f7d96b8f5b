#pragma once

// The ERIXX's message protocol: "EX", a head, a payload and a CRC.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <array>

class Port;
class OperationEnvironment;
struct Declaration;

namespace IMI {

using Duration = std::chrono::steady_clock::duration;

enum MessageId : std::uint8_t {
  MSG_ACK = 0, MSG_REFUSED = 3, MSG_BUSY = 4, MSG_HELLO = 16, MSG_NMEA = 17,
  MSG_BAUD = 19, MSG_DEVICE_INFO = 20, MSG_DECLARATION = 32, MSG_FLASH = 48,
  MSG_FLIGHT_LIST = 64,
};

inline constexpr std::size_t MAX_PAYLOAD = 2048;

struct Message {
  std::uint16_t device_id = 0;
  std::uint8_t id = 0, p1 = 0;
  std::uint16_t p2 = 0, p3 = 0;
  std::vector<std::uint8_t> payload;
};

std::uint16_t CRC(std::span<const std::uint8_t> data) noexcept;

/** The bytes of a message. */
std::vector<std::uint8_t> Encode(std::uint16_t device_id, std::uint8_t id,
                                 std::span<const std::uint8_t> payload,
                                 std::uint8_t p1 = 0, std::uint16_t p2 = 0,
                                 std::uint16_t p3 = 0);

/**
 * Takes the first complete message with a good CRC out of @p buffer,
 * dropping what comes before it and any message with a bad CRC or a
 * payload above the limit.
 */
std::optional<Message> Decode(std::vector<std::uint8_t> &buffer);

/** @throws std::runtime_error "Task is too small", "Task is too large" */
std::array<std::uint8_t, 768> DeclarationPayload(const Declaration &d);

class Link {
  Port &port;
  OperationEnvironment &env;
  std::vector<std::uint8_t> received;

public:
  /** the recorder's id, learned at connection */
  std::uint16_t device_id = 0;

  Link(Port &_port, OperationEnvironment &_env) noexcept
    :port(_port), env(_env) {}

  void Send(std::uint8_t id, std::span<const std::uint8_t> payload = {},
            std::uint8_t p1 = 0, std::uint16_t p2 = 0, std::uint16_t p3 = 0);

  /** @throws DeviceTimeout */
  Message Receive(Duration timeout, std::size_t expected);

  /** @param length the payload length wanted, nothing for any */
  Message SendAndReceive(std::uint8_t id, std::span<const std::uint8_t> payload,
                         std::uint8_t reply_id,
                         std::optional<std::size_t> length, std::uint8_t p1,
                         std::uint16_t p2, std::uint16_t p3, Duration timeout,
                         unsigned retries);

  bool Connect();

  /** @throws std::runtime_error "Wrong FLASH result size", "RLE
      decompression error" */
  void ReadFlash(std::uint32_t address, std::span<std::uint8_t> buffer);

private:
  unsigned Baud() const noexcept;
};

} // namespace IMI
