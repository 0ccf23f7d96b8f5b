#pragma once

/**
 * The raw NMEA log of received lines.  The flight recorder implements
 * it (file name, on/off switch, opening on the first line); the device
 * slots only hand it lines.
 */
class NmeaLogger {
public:
  virtual ~NmeaLogger() noexcept = default;

  /**
   * Appends one received line (without its line end).  Called on the
   * receive threads of all slots at once; never throws.
   */
  virtual void Log(const char *line) noexcept = 0;
};
