#pragma once

#include <cstddef>
#include <optional>

class OperationEnvironment;

/*
 * Queries that the device slot makes of two particular drivers beyond
 * the Device interface.  The driver classes implement them; the slot
 * finds them by the driver's name and a dynamic_cast of its driver
 * object.
 */

/** The "LX" driver. */
class LXDriverQueries {
public:
  virtual ~LXDriverQueries() noexcept = default;

  /** Whether this instance reads the baud rate of its GPS port before
      it passes the line through to the device behind it. */
  [[gnu::pure]] virtual bool UsesPassThroughBaudRate() const noexcept = 0;

  /**
   * Reads the baud rate of the GPS port (the "BRGPS" setting).
   *
   * @return nullopt on failure
   * @throws OperationCancelled
   */
  virtual std::optional<unsigned> ReadGPSPortBaudRate(OperationEnvironment &env) = 0;

  /** Whether the connected model has a management dialog. */
  [[gnu::pure]] virtual bool IsManageableModel() const noexcept = 0;
};

/** The "FLARM" driver. */
class FlarmDriverQueries {
public:
  virtual ~FlarmDriverQueries() noexcept = default;

  /**
   * Asks the unit for its device type ("DEVTYPE") and copies it into
   * @p buffer (cut to @p size).
   *
   * @return false on failure
   */
  virtual bool GetDeviceType(char *buffer, std::size_t size,
                             OperationEnvironment &env) = 0;
};
