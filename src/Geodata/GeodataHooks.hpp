#pragma once

#include "Foundation/Util/Hook.hpp"

/*
 * Calls from the databases up into the shell and the dialogs.  The shell
 * installs the real functions at start-up; tests install fakes.
 */

/**
 * Stops map drawing and the calculation thread (waiting until it is
 * suspended) before the shared databases change.  Default: nothing (no
 * such threads run, as at start-up and in tests).
 */
inline Hook<void()> suspend_all_threads{[] {}};

/** Lets them run again.  Default: nothing. */
inline Hook<void()> resume_all_threads{[] {}};

/** Suspends all threads for a scope. */
class ScopeSuspendAllThreads {
public:
  ScopeSuspendAllThreads() {
    suspend_all_threads();
  }

  ~ScopeSuspendAllThreads() noexcept {
    try {
      resume_all_threads();
    } catch (...) {
    }
  }

  ScopeSuspendAllThreads(const ScopeSuspendAllThreads &) = delete;
  ScopeSuspendAllThreads &operator=(const ScopeSuspendAllThreads &) = delete;
};

/**
 * Moves a waypoint id to the front of the recently used waypoints.
 * Default: nothing (the dialogs keep that list).
 */
// Installed by InstallWaypointDialogs() (Dialogs/Waypoint/Install.cpp).
inline Hook<void(unsigned id)> last_used_waypoints_add{[](unsigned) {}};

/**
 * The data subdirectory for a file that is imported into the data
 * directory, by its name: the subdirectory of the file type whose
 * patterns match, "cache" for "notams.json", "repository" and names
 * beginning with "user_repository_"; null for none.
 */
const char *
GetDataDirectoryForName(const char *name) noexcept;
