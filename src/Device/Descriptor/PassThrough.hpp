#pragma once

class Device;
class Port;
class OperationEnvironment;

/** The GPS-port baud rate of an LX device as last read. */
struct PassThroughBaudCache {
  unsigned baud_rate = 0;
  bool known = false;
};

/**
 * Puts a port back to the baud rate it had before a pass-through to the
 * device behind the driver changed it.
 */
class PassThroughBaudRestore {
  friend bool EnterSecondDevicePassThrough(Device &, Port &,
                                           OperationEnvironment &,
                                           PassThroughBaudRestore &,
                                           PassThroughBaudCache &);

  Port *port = nullptr;
  unsigned baud_rate = 0;
  bool active = false;

public:
  PassThroughBaudRestore() noexcept = default;
  PassThroughBaudRestore(const PassThroughBaudRestore &) = delete;
  PassThroughBaudRestore &operator=(const PassThroughBaudRestore &) = delete;

  /** When still active (an exception ended the operation early), sets
      the saved rate directly. */
  ~PassThroughBaudRestore() noexcept;

  /**
   * When the rate differs from the saved one: quiets the port and sets
   * the saved rate.  A step that fails is logged and ends the restore;
   * the record stays active then, so that its end tries once more.
   */
  void Restore(OperationEnvironment &env) noexcept;
};

/**
 * Switches the pass-through driver @p device on @p port to the device
 * behind it.  An LX driver that reads its GPS-port baud rate gets it
 * read (or taken from @p cache) and the port switched to it.
 *
 * @return true when the device behind is now reachable
 * @throws OperationCancelled, port errors
 */
bool
EnterSecondDevicePassThrough(Device &device, Port &port,
                             OperationEnvironment &env,
                             PassThroughBaudRestore &restore,
                             PassThroughBaudCache &cache);
