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

/**
 * The top-level files of @p data_path that have a target and whose
 * destination does not exist yet, in directory order.
 */
std::vector<MigrationEntry>
BuildMigrationPlan(Path data_path);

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
