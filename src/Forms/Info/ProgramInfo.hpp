#pragma once

#include "Foundation/Util/Hook.hpp"

/** What the information dialogs say about the program itself. */
struct ProgramInfo {
  /** e.g. "Zeplor" */
  const char *name;
  /** the short version, e.g. "1.0" */
  const char *version;
  /** the source revision */
  const char *revision;
};

/**
 * The running program's name, version and revision.  The shell installs
 * its build's.  Default: "Zeplor", "1.0", "unknown".
 */
inline Hook<ProgramInfo()> get_program_info{[] {
  return ProgramInfo{"Zeplor", "1.0", "unknown"};
}};
