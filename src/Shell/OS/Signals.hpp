#pragma once

/*
 * SIGTERM and SIGINT end the program cleanly: they are blocked in every
 * thread (block them before the first thread starts, so that threads
 * inherit the mask), and one thread of ours waits for them.  It sets the
 * quit action (dropping a pending restart) and posts a forced shutdown
 * to the UI thread; a start-up in progress stops at its next step.
 */

#include "Foundation/Util/Hook.hpp"

#include <chrono>

/** How long after a signal the program may still be held before the
    waiting thread ends it at once. */
constexpr std::chrono::milliseconds TERMINATION_GRACE{2000};

/**
 * Whether the UI thread is held where it cannot see the quit request
 * (a script stuck in one library call); the waiting thread asks it
 * from TERMINATION_GRACE after a signal on and then ends the program
 * at once (exit code 1).  Any thread.  Installed by InstallLua().
 * Default: never held.
 */
inline Hook<bool()> is_ui_thread_held{[] { return false; }};

/** Blocks SIGTERM and SIGINT in the calling thread (and its future
    threads).  Call before any thread starts. */
void
BlockTerminationSignals() noexcept;

/** Starts the waiting thread (once per process). */
void
StartTerminationSignalThread();

/** Stops and joins the waiting thread. */
void
StopTerminationSignalThread() noexcept;

/** Whether SIGTERM or SIGINT arrived. */
[[gnu::pure]] bool
IsTerminationRequested() noexcept;

/** What the waiting thread does on a signal (also for tests). */
void
OnTerminationSignal(int signo) noexcept;

/** Forgets a received signal (tests). */
void
ClearTerminationRequest() noexcept;
