#pragma once

#include "Foundation/Util/Hook.hpp"

class PluggableOperationEnvironment;

/** The glide computer event raised before every automatic reopen. */
inline constexpr unsigned GCE_COMMPORT_RESTART = 3;

/**
 * Queues a glide computer event with the shell's input events.
 * Default: nothing happens.
 */
// Not installed yet: the input events will install it.
inline Hook<void(unsigned event)> queue_glide_computer_event{[](unsigned) {}};

/**
 * The program's shared background environment of automatic opens and
 * reopens; the shell plugs its own environment into it.  Without one
 * it is never cancelled and ignores every report.
 */
PluggableOperationEnvironment &
GetSharedBackgroundEnvironment() noexcept;
