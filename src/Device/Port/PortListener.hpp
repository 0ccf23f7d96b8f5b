#pragma once

/**
 * Learns about state changes and errors of a Port.  Called on the port's
 * receive thread or on the I/O thread.
 */
class PortListener {
public:
  virtual ~PortListener() noexcept = default;

  /** The port's state may have changed; ask Port::GetStatus(). */
  virtual void PortStatusChanged() noexcept = 0;

  /** The port failed; @p msg (UTF-8) says why. */
  virtual void PortError(const char *msg) noexcept = 0;

  /** An informational text (UTF-8) from the port. */
  virtual void PortMessage([[maybe_unused]] const char *text) noexcept {}
};
