#pragma once

#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/Path.hpp"

#include <vector>

/*
 * Moves data files from older places into the data directory's
 * subdirectory for their type, and makes every profile follow them.
 * Nothing is ever overwritten: a file whose new place is taken stays
 * where it is.
 */

/** The empty file in the data directory that records the top-level
    move as done. */
constexpr const char *DATA_LAYOUT_MARKER = ".zeplor-subdir-layout-v1";

struct MigrationEntry {
  AllocatedPath source, destination;

  /** the one type the name belongs to; UNKNOWN when not one */
  FileType type;
};

/**
 * The subdirectory (below the data directory, "/" between nested names)
 * that a file found directly in the data directory belongs in, or null
 * when it stays.  Names are compared ignoring case; other ".txt" files
 * are told apart by their first lines (airspace or waypoint details).
 */
const char *
GetMigrationTarget(Path path) noexcept;

struct MigrationPlan {
  /** in directory order */
  std::vector<MigrationEntry> moves;

  /** top-level files that have no target */
  unsigned unknown = 0;

  /** top-level files whose destination exists already */
  unsigned conflicts = 0;
};

/**
 * The top-level files of @p data_path that have a target and whose
 * destination does not exist yet, and the counts of those left where
 * they are.
 */
MigrationPlan
BuildMigrationPlan(Path data_path);

struct OrganizeCounts {
  unsigned organized = 0, failed = 0;
  /** a moved file was named by the profile */
  bool profile_changed = false;
};

/**
 * "Organize files": carries out the moves of @p plan without replacing
 * anything and makes the loaded profile follow each file that moved
 * (the caller saves it).
 */
OrganizeCounts
ApplyOrganizePlan(const MigrationPlan &plan) noexcept;

/**
 * After a data file moved: makes the loaded profile name the new place
 * (and the change flags of that kind of file go up); when the file was
 * the current profile file, the new one becomes current, so that the
 * next save goes there.  Returns whether anything changed.
 */
bool
RelocateProfilePaths(Path old_path, Path new_path) noexcept;

/**
 * Moves plane files from "profiles/planes" to "planes" and rewrites the
 * profiles, also for planes an earlier start moved.
 */
void
MovePlanesFromProfiles(Path data_path) noexcept;

/**
 * The plane move, then, unless the marker is there, the top-level move,
 * the profile update and the marker.  When every planned move fails,
 * the marker is left out so that the next start tries again.  Failures
 * are logged.
 */
void
MigrateDataLayout(Path data_path) noexcept;
