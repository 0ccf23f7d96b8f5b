#pragma once

#include <array>
#include <cstddef>
#include <string_view>

class Port;
class OperationEnvironment;
class ClockStamp;

/**
 * Reads checksummed NMEA answers from a port whose receive thread is
 * stopped.  Sentences with a wrong checksum, and a dollar sign followed by
 * 255 bytes or more without a complete checksum, are dropped silently.
 */
class PortNmeaReader {
  Port &port;
  OperationEnvironment &env;

  /** The unread part of #buffer. */
  std::size_t start = 0, end = 0;

  std::array<char, 256> buffer;

public:
  PortNmeaReader(Port &_port, OperationEnvironment &_env) noexcept
    :port(_port), env(_env) {}

  /** Discards the port's input and this buffer. */
  void Flush();

  /**
   * The next sentence with a valid checksum, without its dollar sign and
   * checksum; valid until the next call.
   *
   * @return nullptr when the buffer is full without a sentence
   * @throws DeviceTimeout "Port read timeout" after @p deadline,
   * OperationCancelled
   */
  const char *ReadLine(const ClockStamp &deadline);

  /**
   * Reads sentences until one begins with @p prefix.
   *
   * @return the text after the prefix, or nullptr (see ReadLine())
   */
  const char *ExpectLine(std::string_view prefix, const ClockStamp &deadline);

private:
  /** A complete sentence from the buffer, or nullptr. */
  const char *TakeSentence() noexcept;
};
