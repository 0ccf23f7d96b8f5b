#pragma once

#include "Foundation/OS/Path.hpp"

class OperationEnvironment;

/** When a recorded flight began and ended. */
struct IgcFlightSummary {
  bool valid = false;
  bool has_takeoff = false, has_landing = false;

  /* time of day */
  unsigned start_hour = 0, start_minute = 0, start_second = 0;
  unsigned end_hour = 0, end_minute = 0, end_second = 0;

  /** seconds, never negative */
  unsigned duration = 0;
};

/**
 * Runs the valid fixes of an IGC file through the flight-phase detector:
 * take-off (else the first fix) to landing (else the last fix).  Fixes
 * after midnight move to the next day.
 *
 * @param env checked for a cancel every 256 lines; may be null
 * @throws std::system_error when the file cannot be read,
 * OperationCancelled when cancelled
 */
IgcFlightSummary
ReadIgcFlightSummary(Path path, const OperationEnvironment *env = nullptr);
