#pragma once

/*
 * SIGTERM and SIGINT end the program cleanly: they are blocked in every
 * thread (block them before the first thread starts, so that threads
 * inherit the mask), and one thread of ours waits for them.  It sets the
 * quit action (dropping a pending restart) and posts a forced shutdown
 * to the UI thread; a start-up in progress stops at its next step.
 */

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
