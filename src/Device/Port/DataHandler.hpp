#pragma once

#include <cstddef>
#include <span>

/** Receives the bytes that a Port pushes while its receive thread runs. */
class DataHandler {
public:
  virtual ~DataHandler() noexcept = default;

  /**
   * Called on the port's receive thread (or the I/O thread).  @p src is
   * valid only during the call.
   *
   * @return true to ask for more (ports ignore the result)
   */
  virtual bool DataReceived(std::span<const std::byte> src) noexcept = 0;
};
