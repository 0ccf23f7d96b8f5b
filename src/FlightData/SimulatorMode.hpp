#pragma once

#include "Foundation/Util/Hook.hpp"

/**
 * Is the program running as a simulator (set from the command line or
 * the start-up dialog)?
 *
 * Default: no.  The shell installs its flag at start-up.
 */
inline Hook<bool()> is_simulator_mode{[] { return false; }};
