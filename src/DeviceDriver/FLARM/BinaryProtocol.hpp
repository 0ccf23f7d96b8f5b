#pragma once

// FLARM's framed binary protocol: 0x73, an escaped 8-byte header and an
// escaped payload, checked by CRC-16/XMODEM over the unescaped bytes.

#include "Foundation/OS/Event/ClockStamp.hpp"
#include "Foundation/Time/BrokenDate.hpp"
#include "Foundation/Time/BrokenTime.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Port;
class OperationEnvironment;

namespace FlarmBinary {

inline constexpr std::uint8_t START_FRAME = 0x73;
inline constexpr std::uint8_t ESCAPE = 0x78;
inline constexpr std::uint8_t ESCAPE_START = 0x31;
inline constexpr std::uint8_t ESCAPE_ESCAPE = 0x55;

inline constexpr std::size_t HEADER_SIZE = 8;

/**
 * The longest frame we accept, header included.  The unit's IGC chunks
 * stay far below it; a longer length field marks a broken frame.
 */
inline constexpr std::size_t MAX_FRAME_LENGTH = 4096;
inline constexpr std::size_t MAX_PAYLOAD = MAX_FRAME_LENGTH - HEADER_SIZE;

enum MessageType : std::uint8_t {
  PING = 0x01,
  EXIT = 0x12,
  SELECTRECORD = 0x20,
  GETRECORDINFO = 0x21,
  GETIGCDATA = 0x22,
  ACK = 0xA0,
  NACK = 0xB7,
};

struct FrameHeader {
  std::uint16_t length;
  std::uint8_t version;
  std::uint16_t sequence;
  std::uint8_t type;
  std::uint16_t crc;
};

/** The checksum of a header's first six bytes and the payload. */
std::uint16_t
CalculateCRC(const FrameHeader &header,
             std::span<const std::uint8_t> payload) noexcept;

/** The whole frame as it goes on the wire, start byte first. */
std::vector<std::uint8_t>
EncodeFrame(std::uint16_t sequence, std::uint8_t type,
            std::span<const std::uint8_t> payload);

/**
 * Appends @p src escaped to @p dest.
 */
void
Escape(std::span<const std::uint8_t> src, std::vector<std::uint8_t> &dest);

/**
 * Reads a port whose receive thread is stopped through a buffer of its
 * own, so that a download costs few port calls.
 */
class Reader {
  std::array<std::uint8_t, 4096> buffer;
  std::size_t position = 0, fill = 0;

public:
  /** Forgets buffered bytes. */
  void Clear() noexcept {
    position = fill = 0;
  }

  /**
   * The next byte.
   *
   * @throws DeviceTimeout after @p deadline, OperationCancelled
   */
  std::uint8_t Get(Port &port, OperationEnvironment &env,
                   const ClockStamp &deadline);

  /** Gives the byte just read back. */
  void Unget() noexcept {
    --position;
  }
};

/** A received frame's fields. */
struct Frame {
  FrameHeader header;
  std::vector<std::uint8_t> payload;
};

/**
 * Reads one frame after its start byte: the header, and the payload when
 * the length is plausible.  A frame with a bad escape, a raw start byte
 * inside, or a length of 8 or less or above MAX_FRAME_LENGTH is invalid:
 * nothing more of it is read (a start byte met inside stays unread so
 * that the caller resynchronises on it).
 *
 * @param full false to read the header only
 * @return nothing for an invalid frame
 * @throws DeviceTimeout, OperationCancelled
 */
std::optional<Frame>
ReadFrame(Reader &reader, Port &port, OperationEnvironment &env,
          const ClockStamp &deadline, bool full = true);

/** Whether @p frame's checksum matches. */
[[gnu::pure]] bool
CheckCRC(const Frame &frame) noexcept;

/** A flight's description from the record info answer. */
struct RecordDescription {
  BrokenDate date;
  BrokenTime start_time, end_time;
};

/**
 * Parses the text of a record info answer: "|"-separated fields (the
 * first one skipped when longer than 10 characters) with the date
 * "Y-M-D", the start "h:m:s", the duration "h:m:s" and at least one
 * further, non-empty field.  The text ends at a NUL byte.
 */
std::optional<RecordDescription>
ParseRecordDescription(std::span<const std::uint8_t> text) noexcept;

/** start + duration, wrapped at 24 hours. */
BrokenTime
AddDuration(BrokenTime start, unsigned hours, unsigned minutes,
            unsigned seconds) noexcept;

} // namespace FlarmBinary
