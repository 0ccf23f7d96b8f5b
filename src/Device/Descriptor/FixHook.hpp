#pragma once

#include "Foundation/Util/Hook.hpp"

struct NMEAInfo;

/**
 * A device slot completed a fix (its next one has begun, or a binary
 * record carried it whole): @p fix as the slot held it.  Called on the
 * receiving thread under the device blackboard's lock, for every fix, so
 * that a feed faster than the merge thread loses none.  Default: nothing.
 */
inline Hook<void(unsigned slot, const NMEAInfo &fix)> device_fix_completed{
  [](unsigned, const NMEAInfo &) {}};
