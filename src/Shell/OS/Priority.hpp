#pragma once

/** Nice value of the UI thread: above normal. */
constexpr int UI_THREAD_NICE = -5;

/** Nice value of the merge and calculation threads: below normal. */
constexpr int WORKER_THREAD_NICE = 5;

/**
 * Sets the calling thread's nice value.  Without the right to raise it
 * (EPERM) one line is logged per process and the thread keeps its value.
 */
void
SetCurrentThreadNice(int nice) noexcept;
