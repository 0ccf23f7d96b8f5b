#pragma once

#include "FlarmColor.hpp"
#include "FlarmMessagingDatabase.hpp"
#include "FlarmNameDatabase.hpp"
#include "FlarmNetDatabase.hpp"
#include "FlightData/FLARM/FlarmId.hpp"
#include "Foundation/Util/Hook.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

class ProfileMap;

/**
 * The FLARM identification databases: the pilot's names and friend
 * colours, the FLARMnet file, what other aircraft broadcast (messaging)
 * and the team mate.
 *
 * Lookups come from the UI, merge and receive threads while the UI thread
 * changes names and colours: #mutex guards everything but the messaging
 * database, which has its own lock.
 */
struct FlarmDatabases {
  /** guards #colors, #names, #flarmnet and #team_mate */
  mutable std::shared_mutex mutex;

  std::map<FlarmId, FlarmColor> colors;

  FlarmNameDatabase names;

  FlarmNetDatabase flarmnet;

  /** The pilot's team mate; drawn green unless it has a colour. */
  FlarmId team_mate = FlarmId::Undefined();

  FlarmMessagingDatabase messaging;

  /** serialises the saves of the messaging file (several receive threads
      may trigger one) and guards #last_messaging_save */
  std::mutex messaging_save_mutex;

  /** Steady-clock time of the last save of the messaging file. */
  std::chrono::steady_clock::time_point last_messaging_save{};

  /**
   * The names file exists but could not be read completely: writing it
   * would lose the names not read, so SaveFlarmNames() refuses.
   */
  bool names_file_unreadable = false;
};

/**
 * Suspends the merge thread, whose traffic step reads the databases, and
 * waits until it is suspended; called on the UI thread before the
 * instance is replaced.  Default: nothing.  The shell installs it
 * (Shell/Hooks/InstallDeviceHooks.cpp).
 */
inline Hook<void()> suspend_merge_thread{[] {}};

/** Resumes the merge thread after a replacement.  Default: nothing. */
inline Hook<void()> resume_merge_thread{[] {}};

/**
 * The current instance, or null before the first load.  The caller keeps
 * the instance alive while it holds the pointer, also across a reload.
 * Any thread.
 */
std::shared_ptr<FlarmDatabases>
GetFlarmDatabases() noexcept;

/**
 * Builds databases from the data directory and the profile: the names
 * file "zeplor-flarm.txt", the messaging file "flarm-msg-data.csv" (marked
 * saved), the FLARMnet file of "FlarmFile" and the friend colours.  Read
 * errors are logged; nothing throws but memory exhaustion.
 */
std::shared_ptr<FlarmDatabases>
ReadFlarmDatabases(const ProfileMap &profile);

/**
 * Reads the databases afresh (ReadFlarmDatabases() with the process-wide
 * profile) and makes them current, with the merge thread suspended while
 * an old instance is replaced.  The friend colours and the team mate of
 * an old instance are carried over (they live in the profile only after
 * SaveFlarmColors()), and its unsaved messaging records are saved first.
 * UI thread.
 */
void
LoadFlarmDatabases();

/** LoadFlarmDatabases() unless an instance exists.  UI thread. */
void
EnsureFlarmDatabasesLoaded();

/**
 * Forgets the instance (end of a program run, so that the next run reads
 * its own data directory).  UI thread.
 */
void
UnloadFlarmDatabases() noexcept;

/** Writes "zeplor-flarm.txt" from the current names; errors are logged.
    Nothing happens without databases. */
void
SaveFlarmNames() noexcept;

/**
 * Merges one message into the messaging database, then saves it when it
 * changed and the last save is at least 300 s ago.  Called on the
 * receive threads; a message that arrives before the databases are
 * loaded is dropped.
 */
void
UpdateFlarmMessaging(const FlarmMessagingRecord &message) noexcept;

void
UpdateFlarmMessaging(FlarmDatabases &databases,
                     const FlarmMessagingRecord &message,
                     std::chrono::steady_clock::time_point now) noexcept;

/**
 * Saves the messaging file when it changed and at least 300 s have passed
 * since the last save.
 */
void
SaveFlarmMessagingIfChanged(FlarmDatabases &databases,
                            std::chrono::steady_clock::time_point now) noexcept;

/** At shutdown: writes the messaging file unconditionally, when the
    databases exist; errors are logged. */
void
SaveFlarmMessagingAtExit() noexcept;

/** Sets the team mate of the current databases, when they exist. */
void
SetFlarmTeamMate(FlarmId id) noexcept;
