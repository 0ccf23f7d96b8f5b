#pragma once

#include "DataHandler.hpp"

#include <array>
#include <cstddef>

/** Receives text lines. */
class PortLineHandler {
public:
  virtual ~PortLineHandler() noexcept = default;

  /**
   * @param line a NUL-terminated line of at most 255 bytes, without its
   * line end; valid only during the call
   * @return true to ask for more lines, false to stop (the lines already
   * received wait for the next call of DataReceived())
   */
  virtual bool LineReceived(const char *line) noexcept = 0;
};

/**
 * Cuts the byte stream of a port into lines for its PortLineHandler
 * operation, which a subclass implements.
 *
 * A line feed ends a line; one carriage return before it is dropped.
 * Control characters inside a line become blanks (trailing blanks and
 * control characters stay as they are); a NUL ends the line early.  A line
 * longer than 255 bytes is cut: its first 256 bytes are discarded and the
 * rest arrives as a line of its own.
 *
 * Called on the port's receive thread only; no lock.
 */
class PortLineSplitter : public DataHandler, public PortLineHandler {
  static constexpr std::size_t SIZE = 256;

  /** The first byte that has not yet been delivered. */
  std::size_t start = 0;

  /** After the last byte received. */
  std::size_t end = 0;

  std::array<char, SIZE> buffer;

public:
  bool DataReceived(std::span<const std::byte> src) noexcept override;

private:
  /**
   * Hands every complete line in the buffer to LineReceived().
   *
   * @return false if the handler asked to stop
   */
  bool DeliverLines() noexcept;
};
